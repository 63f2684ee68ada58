#!/usr/bin/env bash
# Runs tests/scripts/run_example.cmake, the runner of the tests of the label
# "examples", on small example folders with a stand-in program, and checks
# that it passes or fails each as it should.
#
# The stand-in is named semquill3 (the runner then passes -inputfile NAME) or
# semquill (NAME alone, and -p NAME for a parse-only input). It prints the
# input's lines that begin with "LOG " without that word (with -p those that
# begin with "PLOG "), fails with "Error: missing F" when a file named by a
# line "NEED F" is not in its working directory, and ends with the status of
# the line "STATUS N" (with -p "PSTATUS N"), else 0.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
runner="$root/tests/scripts/run_example.cmake"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin"
cat >"$work/bin/stand-in" <<'EOF'
#!/usr/bin/env bash
file="${!#}"
log=LOG status=STATUS
if [ "$1" = -p ]; then log=PLOG status=PSTATUS; fi
sed -n "s/^$log //p" "$file"
for need in $(sed -n 's/^NEED //p' "$file"); do
  [ -e "$need" ] || { echo "Error: missing $need"; exit 1; }
done
exit "$(sed -n "s/^$status //p" "$file" | head -1 | grep . || echo 0)"
EOF
chmod +x "$work/bin/stand-in"
ln -s stand-in "$work/bin/semquill3"
ln -s stand-in "$work/bin/semquill"

# expected result | program | input file (relative to the examples) | its text (\n between lines)
cases=(
  'pass|semquill3|a/ok.in|! A run that ends well.\nLOG  main: done.\nLOG  Warning: none.'
  'fail|semquill3|a/stops.in|! A stop.\nLOG STOP something\nSTATUS 1'
  'pass|semquill|a/parse.in|# Parse-only: a full run stops.\n# Exit status: 255\n# Error lines: the full run ends with its ERROR line.\nLOG   ERROR: Grid is degenerate\nSTATUS 255'
  'pass|semquill3|a/semicolon.in|! A header line; with a semicolon.\n! Exit status: 3\nSTATUS 3'
  'fail|semquill|a/other_status.in|# Exit status: 255\n# Error lines: the full run ends with its ERROR line.\nLOG ERROR: x\nSTATUS 1'
  'fail|semquill|a/parse_fails.in|# Parse-only: a full run stops.\n# Exit status: 255\n# Error lines: the full run ends with its ERROR line.\nPLOG ERROR: Syntax\nPSTATUS 255\nSTATUS 255'
  'fail|semquill3|a/error_line.in|! An Error line that the header does not explain.\nLOG  Error LAPACK_solver: INFO 453'
  'fail|semquill3|a/error_tab.in|! At the start after a tab.\nLOG \tError x'
  'pass|semquill3|a/explained.in|! Error lines: the mode prints one by design and goes on.\nLOG  Error mode: not built; going on.'
  'fail|semquill3|a/late.in|! Lines of the header only count.\nx = 1\n! Error lines: too late.\nLOG  Error x'
  'pass|semquill3|a/inside.in|! A line that holds the word further on.\nLOG  The Error count is 0; Error x is a name.\nLOG  Å Error x'
  'pass|semquill3|a/imports.in|! The .dat files beside the input are copied, the inputs not.\nNEED table.dat\nNEED imports.in'
  'fail|semquill3|a/wants_input.in|! Another input beside it is not copied.\nNEED ok.in'
  'pass|semquill3|d/d.in|! A folder example: the whole folder is copied.\nNEED states.in\nNEED output/control.dat'
  'pass|semquill3|a/data.in|! The data folder is copied.\nNEED keywords.in\nNEED input_files/NEGF/map.dat'
)

examples="$work/examples"
mkdir -p "$examples/a" "$examples/d/output" "$work/data/input_files/NEGF"
echo 1 >"$examples/a/table.dat"
echo 1 >"$examples/d/states.in"
echo 1 >"$examples/d/output/control.dat"
echo 1 >"$work/data/keywords.in"
echo 1 >"$work/data/input_files/NEGF/map.dat"
for row in "${cases[@]}"; do
  IFS='|' read -r _ _ file text <<<"$row"
  printf '%b\n' "$text" >"$examples/$file"
done

failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r expected program file _ <<<"$row"
  data=""
  [ "$program" = semquill3 ] && data="$work/data"
  if out="$("${CMAKE:-cmake}" -DPROGRAM="$work/bin/$program" -DINPUT="$examples/$file" -DDATA="$data" \
    -DWORK="$work/run/$file" -DTIMEOUT=60 -P "$runner" 2>&1)"; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAILED: $file should $expected, did $got:"
    echo "$out"
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] && echo "run_example_test: every case as expected"
[ "$failures" -eq 0 ]
