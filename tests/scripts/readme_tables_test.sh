#!/usr/bin/env bash
# Checks the two tables of README.md against the code and the runs.
#
# 1. The flow-scheme table lists every number that the dispatch of
#    semquill3/main/flow_schemes.cpp takes ("case N:"), and no other.
# 2. Given the folder of the example runs (tests/examples of a build, which
#    the example tests fill), every row of the output-file table names a file
#    that its example writes, split at blanks and tabs as awk splits it: a file
#    without a header line starts with a line of numbers, a file whose row says
#    "a header" starts with a line of names. Every row gives the fields of its
#    example's file: "N columns" (at the start, or "; N columns for ..."), N
#    fields on every line after the header; or "the example's file: A lines of
#    B fields, then C lines of D ...", those blocks in that order and no other
#    line.
#
# Usage: readme_tables_test.sh [EXAMPLE_RUNS]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
readme="$root/README.md"
failures=0
fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# The rows of the table that follows the heading $1: the lines that begin
# with "|" after it, up to the next heading, without the rule line.
table_rows() {
  awk -v heading="$1" '
    $0 == heading { inside = 1; next }
    inside && /^## / { exit }
    inside && /^\|/ && !/^\|---/ { print }' "$readme"
}

documented="$(table_rows "## Flow schemes of semquill3" | awk -F '|' 'NR > 1 {
    n = split($2, numbers, ","); for (i = 1; i <= n; i++) { gsub(/ /, "", numbers[i]); print numbers[i] } }' |
  sort -n | uniq)"
dispatched="$(grep -oE '^[[:space:]]*case [0-9]+:' "$root/semquill3/main/flow_schemes.cpp" |
  grep -oE '[0-9]+' | sort -n | uniq)"
if [ -z "$dispatched" ]; then
  fail "no flow scheme found in semquill3/main/flow_schemes.cpp"
elif [ "$documented" != "$dispatched" ]; then
  fail "the flow-scheme table of README.md and the dispatch differ:
$(diff <(echo "$documented") <(echo "$dispatched") | grep '^[<>]' | sed 's/^</  only in README.md:/; s/^>/  only in the code:/')"
fi

runs="${1:-}"
if [ -n "$runs" ]; then
  rows=0
  while IFS='|' read -r _ file written columns _; do
    where='^ *(semquill3?) ([a-z0-9_]+): ([^ ]+) *$'
    [[ "$written" =~ $where ]] || continue
    rows=$((rows + 1))
    program="${BASH_REMATCH[1]}" example="${BASH_REMATCH[2]}" path="${BASH_REMATCH[3]}"
    run_file="$runs/$program/$example/$path"
    if [ ! -f "$run_file" ]; then
      fail "$file: $program $example writes no $path"
      continue
    fi
    header=0
    [[ "$columns" == *"a header"* ]] && header=1
    count="" blocks=""
    leading='^ *([0-9]+) columns' for_the_example='; ([0-9]+) columns for' lines_of="the example's file: (.*)"
    [[ "$columns" =~ $leading ]] && count="${BASH_REMATCH[1]}"
    [[ "$columns" =~ $for_the_example ]] && count="${BASH_REMATCH[1]}"
    # "A lines of B fields, then C lines of D" as "A:B,C:D".
    [[ "$columns" =~ $lines_of ]] &&
      blocks="$(grep -oE '[0-9]+ lines? of [0-9]+' <<<"${BASH_REMATCH[1]}" | sed -E 's/ lines? of /:/' | paste -sd, -)"
    if [ -z "$count" ] && [ -z "$blocks" ]; then
      fail "$file: the row gives no field count of its example's file"
      continue
    fi
    verdict="$(awk -v header="$header" -v count="$count" -v blocks="$blocks" '
      function fault(text) { print text; failed = 1; exit }
      BEGIN {
        n = split(blocks, block, ",")
        for (i = 1; i <= n; i++) { split(block[i], b, ":"); left[i] = b[1]; fields[i] = b[2] }
        at = 1
      }
      NF == 0 { next }
      !seen {
        seen = 1
        numeric = $1 ~ /^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([EeDd][-+]?[0-9]+)?$/
        if (header && numeric) fault("its first line holds no header of names")
        if (!header && !numeric) fault("its first line is a header: " $0)
        if (header) next
      }
      count != "" && NF != count { fault("line " NR " holds " NF " fields, not " count) }
      n > 0 {
        while (at <= n && left[at] == 0) at++
        if (at > n) fault("line " NR " lies beyond the lines the row gives")
        if (NF != fields[at]) fault("line " NR " holds " NF " fields, not " fields[at])
        left[at]--
      }
      END {
        if (failed) exit
        if (!seen) { print "it holds no line"; exit }
        for (i = 1; i <= n; i++)
          if (left[i] > 0) { print left[i] " lines of " fields[i] " fields are missing"; exit }
      }' "$run_file")"
    [ -n "$verdict" ] && fail "$file ($run_file): $verdict"
  done < <(table_rows "## What the output files hold")
  [ "$rows" -eq 0 ] && fail "the output-file table of README.md has no row naming an example"
fi

[ "$failures" -eq 0 ] && echo "readme_tables_test: the tables agree with the code${runs:+ and the runs}"
[ "$failures" -eq 0 ]
