#!/usr/bin/env bash
# Installs what is missing, builds both programs and runs a small example in
# build/example-run/. The program's exit status is the script's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
mkdir -p "$root/build/example-run"
cd "$root/build/example-run"
cp "$root"/data/semquill3/*.in . 2>/dev/null || true
exec "$root/build/semquill3/semquill3" -inputfile "$root/examples/semquill3/${1:-pn_junction_gaas_1d.in}"
