#!/usr/bin/env bash
# Runs scripts/run-example.sh with the program of the build given as the
# first argument on examples that read files shipped beside them, in a
# folder below a scratch folder, and checks each run's exit status, the
# files its folder got, that no line says a file could not be opened or
# begins with "Error", and that nothing is written below examples/.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
touch "$work/start"

# example | expected status | files the run folder must hold (blank-separated)
cases=(
  'import_potential_qw_1d.in|0|import_potential_qw_1d.dat keywords.in input_files/NEGF/map.dat output'
  'solar_cell_si_1d.in|0|solar_flat_spectrum.dat si_absorption_step.dat output'
  'cinchel_gap_bulk|0|gap_cinchel.in gap_k_vectors.in states.in cinchel_gap_bulk.in output'
  'lacewright_gaas_1d/lacewright_gaas_1d.in|0|GaAs.dat parse.in kvectors.in states.in output'
  'no_such_example.in|2|'
)

failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r name expected files <<<"$row"
  run="$work/run"
  mkdir -p "$run"
  touch "$run/left_over.dat"
  out="$(bash "$root/scripts/run-example.sh" "$name" "$run" "$build" 2>&1)"
  status=$?
  problem=""
  if [ "$status" -ne "$expected" ]; then
    problem="exit status $status, not $expected"
  elif [ "$expected" -eq 2 ]; then
    [[ "$out" == *"'$name' is neither an input nor an example folder"* ]] || problem="no message naming it"
    [ -e "$run/left_over.dat" ] || problem="the run folder was emptied"
  else
    [ -e "$run/left_over.dat" ] && problem="the run folder was not emptied first"
    for f in $files; do
      [ -e "$run/$f" ] || problem="$problem no $f;"
    done
    if grep -q -e '^ *Error' -e 'Cannot OPEN' -e 'Could not open' <<<"$out"; then
      problem="$problem a file was missing: $(grep -m1 -e '^ *Error' -e 'Cannot OPEN' -e 'Could not open' <<<"$out");"
    fi
  fi
  if [ -n "$problem" ]; then
    echo "FAILED: $name: $problem"
    echo "$out" | tail -n 5
    failures=$((failures + 1))
  fi
  rm -rf "$run"
done
written="$(find "$root/examples" -newer "$work/start" -print)"
if [ -n "$written" ]; then
  echo "FAILED: the runs wrote below examples/: $written"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "run-example.sh: ${#cases[@]} cases as expected"
exit $((failures > 0))
