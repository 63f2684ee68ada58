#!/usr/bin/env bash
# Installs what is missing, builds the two programs with their data files
# (no tests, no benchmarks) and runs an example of examples/semquill3/ in a
# fresh folder, build/example-run/<example>/. NAME (default
# pn_junction_gaas_1d.in) is an input of examples/semquill3/ or one of its
# folders (such as cinchel_gap_bulk), whose input has the folder's name and
# reads the folder's other files from the working directory. The run folder
# gets the data files of the build (share/semquill3/: the definition files,
# the database and the NEGF tables), the input, and the files shipped beside
# it: those of its folder, or for an input of examples/semquill3/ itself
# every file and folder there that is neither an input nor an example's
# folder (column data, spectra). The program's exit status is the script's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
examples="$root/examples/semquill3"
name="${1:-pn_junction_gaas_1d.in}"
name="${name%/}"
if [ -d "$examples/$name" ]; then
  input="$examples/$name/$(basename "$name").in"
else
  input="$examples/$name"
fi
if [ ! -f "$input" ]; then
  echo "example.sh: '$name' is neither an input nor an example folder of examples/semquill3/" >&2
  exit 2
fi

bash "$root/scripts/build.sh" semquill3 semquill

file="$(basename "$input")"
run="$root/build/example-run/${file%.in}"
rm -rf "$run"
mkdir -p "$run"
cp -R "$root/build/share/semquill3/." "$run/"
folder="$(dirname "$input")"
if [ "$folder" = "$examples" ]; then
  for shipped in "$examples"/*; do
    case "$shipped" in *.in) continue ;; esac
    if [ -d "$shipped" ] && [ -f "$shipped/$(basename "$shipped").in" ]; then continue; fi
    cp -R "$shipped" "$run/"
  done
else
  cp -R "$folder/." "$run/"
fi
cp "$input" "$run/$file"
echo "Running examples/semquill3/$name in $run"
cd "$run"
exec "$root/build/semquill3/semquill3" -inputfile "$file"
