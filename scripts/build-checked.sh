#!/usr/bin/env bash
# Configures and builds the programs and the tests in build-checked/ with
# every 1-based array access checked and with the address and
# undefined-behaviour sanitizers. The build type's flags are -Og with line
# tables only (full debug information would cost a fifth more compile time);
# the programs' code is compiled at -O2 on top of them, the tests stay at
# -O0 (tests/CMakeLists.txt). Under the sanitizers -Og runs the code about
# four times faster than -O0, and -O2 takes another third off the
# processor time of the checked build's tests, so that they end within the
# time of the other builds' tests. The benchmarks are left out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/launcher.sh"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-checked" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-Og -g1" -DSEMQUILL_CODE_OPTIMIZATION=-O2 -DSEMQUILL_BOUNDS_CHECK=ON -DSEMQUILL_SANITIZE=ON \
  -DSEMQUILL_BUILD_BENCH=OFF \
  "${launcher_args[@]}" >/dev/null
cmake --build "$root/build-checked" -j "${SEMQUILL_JOBS:-$(nproc)}"
