#!/usr/bin/env bash
# Configures and builds the second-compiler build with Debian's clang (the
# one Fortran file keeps gfortran) in build-alt/, or in the folder given as
# the first argument: semquill3_alt, semquill_intel64, their tests and the
# benchmarks unless SEMQUILL_ALT_BENCH=OFF (scripts/bench-compare.sh times
# them beside the main build's).
# Release unless BUILD_TYPE says otherwise; ccache serves the build when it
# is installed (SEMQUILL_CCACHE=off builds without it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/launcher.sh"
bash "$root/scripts/install-deps.sh"
dir="${1:-$root/build-alt}"
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DSEMQUILL_ALT_BUILD=ON -DSEMQUILL_BUILD_X64=OFF \
  -DSEMQUILL_BUILD_BENCH="${SEMQUILL_ALT_BENCH:-ON}" "${launcher_args[@]}" >/dev/null
cmake --build "$dir" -j "${SEMQUILL_JOBS:-$(nproc)}"
