#!/usr/bin/env bash
# Installs what is missing, builds the two programs with their data files
# (no tests, no benchmarks) and runs an example of examples/semquill3/ in a
# fresh folder, build/example-run/<example>/ (scripts/run-example.sh says
# what goes there). NAME, the first argument, is an input of
# examples/semquill3/ or one of its folders; the default is
# pn_junction_gaas_1d.in. The program's exit status is the script's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
name="${1:-pn_junction_gaas_1d.in}"
name="${name%/}"
examples="$root/examples/semquill3"
if [ ! -d "$examples/$name" ] && [ ! -f "$examples/$name" ]; then
  echo "example.sh: '$name' is neither an input nor an example folder of examples/semquill3/" >&2
  exit 2
fi
bash "$root/scripts/build.sh" semquill3 semquill
base="$(basename "$name")"
exec bash "$root/scripts/run-example.sh" "$name" "$root/build/example-run/${base%.in}"
