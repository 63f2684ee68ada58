#!/usr/bin/env bash
# Installs what is missing, checks the formatting and the source rules,
# builds both programs (with semquill3_x64, the OpenMP build, and its
# threaded tests) and runs every test in build/, once with the BLAS kernels
# the machine picks and once with the oldest ones (all but the longest
# example); builds the tree with the
# second compiler in build-alt/ (semquill3_alt) and runs
# its tests, which compare its results with build/'s; builds the 32-bit
# programs in build-32/ and runs the tests of build/ that compare their
# results with those of the 64-bit programs (label build32); builds everything
# again in build-checked/ with the bounds checks and the address and
# undefined-behaviour sanitizers and runs every test there too.
#
# The longest example, the double-gate CBR run, starts as soon as build/ is
# built and runs beside both passes of the tests there, which leave it out
# (its output in build/long_example.log, shown when it ends). The second
# compiler's build and its tests run beside the second pass of the tests in
# build/ (their output in build-alt/alt.log, shown when they end).
# The checked build and then its tests run beside the normal build and its
# tests, their output in build-checked/build.log and build-checked/test.log
# (the test log is shown at the end, the build log when the build fails), so
# that each fills the cores the other leaves idle. The 32-bit build runs
# beside both at a lower priority (its output in build-32/build.log), on the
# cores they leave idle; its comparison runs at the end. ccache serves the
# builds when it is installed; SEMQUILL_CCACHE=off builds without it.
# SEMQUILL_JOBS sets the number of parallel jobs (default: every core).
#
# The 32-bit build needs the i386 architecture on the machine, the multilib
# compilers and the i386 libraries (scripts/install-deps.sh 32 adds what is
# missing). SEMQUILL_32BIT=off leaves them out: everything else is built and
# run, no 32-bit build is made, and the end says that the 32-bit comparisons
# were skipped. SEMQUILL_32BIT=on (the default) includes them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
case "${SEMQUILL_32BIT:-on}" in
on) with32=true ;;
off) with32=false ;;
*)
  echo "test.sh: SEMQUILL_32BIT must be on or off, not '${SEMQUILL_32BIT}'" >&2
  exit 1
  ;;
esac
if $with32; then
  bash "$root/scripts/install-deps.sh" 32
else
  bash "$root/scripts/install-deps.sh"
fi
bash "$root/scripts/check-format.sh"
bash "$root/scripts/check-sources.sh"

mkdir -p "$root/build-checked"
log="$root/build-checked/build.log"
test_log="$root/build-checked/test.log"
rm -f "$test_log"
# Any sanitizer report, a leak included, ends the program with status 86, so
# that no test that expects an ordinary fatal stop (status 1) passes over it.
checked_tests() {
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:exitcode=86
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86
  export LSAN_OPTIONS=exitcode=86
  bash "$root/scripts/build-checked.sh" >"$log" 2>&1 || return 2
  cd "$root/build-checked" && ctest --output-on-failure -j "${SEMQUILL_JOBS:-$(nproc)}" --timeout 600 >"$test_log" 2>&1
}
set -m # the checked build gets a process group of its own, to be ended with the script
checked_tests &
checked=$!
set +m
build32=""
if $with32; then
  mkdir -p "$root/build-32"
  build32_log="$root/build-32/build.log"
  set -m
  nice -n 10 bash "$root/scripts/build-32.sh" >"$build32_log" 2>&1 &
  build32=$!
  set +m
fi
alt=""
long=""
trap 'kill -- -"$checked" 2>/dev/null || true; [ -z "$build32" ] || kill -- -"$build32" 2>/dev/null || true
[ -z "$alt" ] || kill -- -"$alt" 2>/dev/null || true; [ -z "$long" ] || kill -- -"$long" 2>/dev/null || true' EXIT

bash "$root/scripts/build.sh"
# The longest test of build/, the double-gate CBR example (the first pass
# waited for it alone when it ran there), and the row that reads its logs run
# on their own from here, beside both passes below; neither pass runs them, so
# that no two runs of the example write its work folder at once.
long_example='^(examples|ExampleHeaders[.]NamesEveryWarningKind)/semquill3/cbr_dgfet_2d$'
long_fixture='^examples/semquill3/cbr_dgfet_2d$'
long_log="$root/build/long_example.log"
set -m
(cd "$root/build" && ctest --output-on-failure --timeout 600 -R "$long_example") >"$long_log" 2>&1 &
long=$!
set +m
(cd "$root/build" && ctest --output-on-failure -j "${SEMQUILL_JOBS:-$(nproc)}" --timeout 600 -LE build32 \
  -E "$long_example" -FS "$long_fixture")
# The second compiler's build and its tests run beside the second pass below,
# which leaves cores idle while its longest tests end; their output is in
# build-alt/alt.log, shown when they are done.
mkdir -p "$root/build-alt"
alt_log="$root/build-alt/alt.log"
alt_tests() {
  SEMQUILL_ALT_BENCH=OFF bash "$root/scripts/build-alt.sh" || return 2
  cd "$root/build-alt" && ctest --output-on-failure -j "${SEMQUILL_JOBS:-$(nproc)}" --timeout 600
}
set -m
alt_tests >"$alt_log" 2>&1 &
alt=$!
set +m
# The same tests under OpenBLAS's Prescott kernels (SSE3, which every x86-64
# processor runs): a test that holds only with the rounding of the kernels the
# machine picks by itself fails here on any machine. The double-gate CBR
# example is left out of this pass too: its five CBR solves took 838 s of
# processor time with the machine's kernels and 1133 s with these, side by
# side on a loaded machine, which would make it the longest step of the
# whole script; its run with the machine's kernels, started after the build,
# goes on beside this pass.
(cd "$root/build" && OPENBLAS_CORETYPE=Prescott ctest --output-on-failure -j "${SEMQUILL_JOBS:-$(nproc)}" \
  --timeout 600 -LE build32 -E "$long_example" -FS "$long_fixture")
echo "Waiting for the double-gate CBR example in build/ ..."
long_status=0
wait "$long" || long_status=$?
long=""
cat "$long_log"
if [ "$long_status" -ne 0 ]; then
  echo "The double-gate CBR example or the row that reads its logs failed; their output is above and in $long_log" >&2
  exit 1
fi
echo "Waiting for the second compiler's build and tests in build-alt/ ..."
alt_status=0
wait "$alt" || alt_status=$?
alt=""
cat "$alt_log"
if [ "$alt_status" -ne 0 ]; then
  echo "The second compiler's build or its tests failed; their output is above and in $alt_log" >&2
  exit 1
fi

if $with32; then
  echo "Waiting for the 32-bit build in build-32/ ..."
  if ! wait "$build32"; then
    cat "$build32_log"
    echo "The 32-bit build failed; its output is above and in $build32_log" >&2
    exit 1
  fi
  (cd "$root/build" && SEMQUILL_REQUIRE_32BIT=1 ctest --output-on-failure -j "${SEMQUILL_JOBS:-$(nproc)}" --timeout 600 -L build32)
fi

echo "Waiting for the checked build and its tests in build-checked/ ..."
status=0
wait "$checked" || status=$?
if [ "$status" -eq 2 ] && [ ! -e "$test_log" ]; then
  cat "$log"
  echo "The checked build failed; its output is above and in $log" >&2
  exit 1
fi
cat "$test_log"
if [ "$status" -ne 0 ]; then
  echo "Tests of the checked build failed; their output is above and in $test_log" >&2
  exit 1
fi
if ! $with32; then
  echo "SEMQUILL_32BIT=off: no 32-bit build was made, and the comparisons of the 32-bit programs with the"
  echo "64-bit ones (the tests of label build32) were skipped."
fi
