#!/usr/bin/env bash
# Configures and builds in build/ (Release unless BUILD_TYPE says otherwise):
# everything, or only the targets named as arguments (with what they need).
# ccache serves the build when it is installed; SEMQUILL_CCACHE=off builds without it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/launcher.sh"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" "${launcher_args[@]}" >/dev/null
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$root/build" -j "${SEMQUILL_JOBS:-$(nproc)}" "${targets[@]}"
