#!/usr/bin/env bash
# Runs an example of examples/semquill3/ with a built semquill3 in a fresh
# folder. Usage: run-example.sh NAME RUN_FOLDER [BUILD]
# NAME is an input of examples/semquill3/ or one of its folders (such as
# cinchel_gap_bulk), whose input has the folder's name and reads the
# folder's other files from the working directory. BUILD (default build/ of
# this tree) holds the program and its data files. RUN_FOLDER is emptied and
# gets the data files of the build (share/semquill3/: the definition files,
# the database and the NEGF tables), the input, and the files shipped beside
# it: those of its folder, or for an input of examples/semquill3/ itself
# every file and folder there that is neither an input nor an example's
# folder (column data, spectra). The program's exit status is the script's;
# a NAME that is no example ends it with status 2.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
examples="$root/examples/semquill3"
name="${1%/}"
run="$2"
build="${3:-$root/build}"
if [ -d "$examples/$name" ]; then
  input="$examples/$name/$(basename "$name").in"
else
  input="$examples/$name"
fi
if [ -z "$name" ] || [ ! -f "$input" ]; then
  echo "run-example.sh: '$name' is neither an input nor an example folder of examples/semquill3/" >&2
  exit 2
fi

rm -rf "$run"
mkdir -p "$run"
cp -R "$build/share/semquill3/." "$run/"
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
file="$(basename "$input")"
cp "$input" "$run/$file"
echo "Running examples/semquill3/$name in $run"
cd "$run"
exec "$build/semquill3/semquill3" -inputfile "$file"
