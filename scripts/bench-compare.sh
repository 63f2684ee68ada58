#!/usr/bin/env bash
# Runs every benchmark program that both builds hold, one after the other
# (never two at once), first the main build's, then the second-compiler
# build's, each in a scratch folder of its own with its default arguments,
# and prints a table of their wall times in seconds with the one-minute load
# average before each run. The benchmarks' own output goes into OUT
# (default: bench-compare/ beside the builds), one file per run.
# Usage: scripts/bench-compare.sh [MAIN_BUILD [ALT_BUILD [OUT]]]
# (defaults build/ and build-alt/; both built with their benchmarks).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
main="${1:-$root/build}"
alt="${2:-$root/build-alt}"
out="${3:-$root/bench-compare}"
for dir in "$main" "$alt"; do
  if [ ! -d "$dir/bench" ]; then
    echo "bench-compare: no benchmarks in $dir/bench (build it with SEMQUILL_BUILD_BENCH=ON)" >&2
    exit 1
  fi
done
mkdir -p "$out"
main="$(cd "$main" && pwd)" alt="$(cd "$alt" && pwd)" out="$(cd "$out" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Runs $2 in a fresh folder; prints "seconds status" and leaves its output in $3.
timed_run() {
  local name="$1" exe="$2" log="$3" start end status
  rm -rf "${scratch:?}/$name" && mkdir -p "$scratch/$name"
  start=$(date +%s.%N)
  status=0
  (cd "$scratch/$name" && "$exe") >"$log" 2>&1 || status=$?
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" -v s="$status" 'BEGIN { printf "%.2f %d\n", b - a, s }'
}

load() { cut -d' ' -f1 /proc/loadavg; }

printf '| %-40s | %9s | %5s | %9s | %5s | %6s |\n' benchmark "gcc s" load "clang s" load ratio
printf '|%s|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..42})" ----------- ------- ----------- ------- --------
failed=0
for exe in "$main"/bench/bench_*; do
  [ -x "$exe" ] && [ -f "$exe" ] || continue
  name="$(basename "$exe")"
  [ -x "$alt/bench/$name" ] || continue
  load_main=$(load)
  read -r t_main s_main < <(timed_run "$name" "$exe" "$out/$name.gcc.log")
  load_alt=$(load)
  read -r t_alt s_alt < <(timed_run "$name" "$alt/bench/$name" "$out/$name.clang.log")
  ratio=$(awk -v a="$t_alt" -v m="$t_main" 'BEGIN { if (m > 0) printf "%.2f", a / m; else print "-" }')
  note=""
  if [ "$s_main" -ne 0 ] || [ "$s_alt" -ne 0 ]; then
    note=" (exit $s_main/$s_alt)"
    failed=1
  fi
  printf '| %-40s | %9s | %5s | %9s | %5s | %6s |%s\n' "$name" "$t_main" "$load_main" "$t_alt" "$load_alt" \
    "$ratio" "$note"
done
exit "$failed"
