#!/usr/bin/env bash
# Configures and builds the programs and the tests in build-checked/ with
# every 1-based array access checked and with the address and
# undefined-behaviour sanitizers, unoptimised (a sanitized -O1 build takes
# twice as long to compile). The benchmarks are left out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/launcher.sh"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-checked" -DCMAKE_BUILD_TYPE=Debug -DSEMQUILL_BOUNDS_CHECK=ON \
  -DSEMQUILL_SANITIZE=ON -DSEMQUILL_BUILD_BENCH=OFF "${launcher_args[@]}" >/dev/null
cmake --build "$root/build-checked" -j "$(nproc)"
