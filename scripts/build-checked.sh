#!/usr/bin/env bash
# Configures and builds the programs and the tests in build-checked/ with
# every 1-based array access checked and with the address and
# undefined-behaviour sanitizers. The code is built at -Og with line tables
# only: that compiles as fast as -O0 and runs about four times faster under
# the sanitizers, so that the tests that time a run hold; full debug
# information would cost a fifth more compile time. The benchmarks are left
# out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/launcher.sh"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-checked" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-Og -g1" -DSEMQUILL_BOUNDS_CHECK=ON -DSEMQUILL_SANITIZE=ON -DSEMQUILL_BUILD_BENCH=OFF \
  "${launcher_args[@]}" >/dev/null
cmake --build "$root/build-checked" -j "${SEMQUILL_JOBS:-$(nproc)}"
