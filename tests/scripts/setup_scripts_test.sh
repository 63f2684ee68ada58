#!/usr/bin/env bash
# Runs the set-up scripts against stand-ins of the machine's tools, so that
# nothing on the machine changes: scripts/install-deps.sh (as root, through
# sudo, and as a user without sudo), scripts/sparskit-i386.sh (fetched once,
# then reused) and scripts/test.sh with SEMQUILL_32BIT on, off and wrong,
# and with a failing build or test run beside its passes.
# Every stand-in writes what it was asked into one log.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
failed() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The tools the scripts may use as they are; sudo is not among them.
real="$work/real"
mkdir -p "$real"
for tool in bash sh cat grep env mkdir mktemp mv rm dirname basename nice nproc touch sleep; do
  ln -s "$(command -v "$tool")" "$real/$tool"
done
fake="$work/fake"
mkdir -p "$fake"
log="$work/log"
stand_in() {
  printf '#!%s\n%s\n' "$(command -v bash)" "$2" >"$fake/$1"
  chmod +x "$fake/$1"
}
stand_in id 'echo "${FAKE_UID:-1000}"'
stand_in dpkg 'case "$1" in
--print-foreign-architectures) [ -n "${FAKE_FOREIGN:-}" ] && echo "$FAKE_FOREIGN" ;;
*) echo "dpkg $*" >>"$FAKE_LOG" ;;
esac
exit 0'
stand_in dpkg-query 'for p in ${FAKE_MISSING:-}; do [ "$p" = "${!#}" ] && exit 1; done
echo "queried ${!#}" >>"$FAKE_LOG"
printf "install ok installed"'
stand_in apt-get 'echo "apt-get $* [DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-unset}]" >>"$FAKE_LOG"
if [ "$1" = download ]; then
  for p in "$@"; do case "$p" in *:i386) touch "${p%:i386}.deb" ;; esac; done
fi'
stand_in dpkg-deb 'echo "dpkg-deb $*" >>"$FAKE_LOG"; mkdir -p "$3/usr/lib"; touch "$3/usr/lib/libskit.a"'
# ctest fails (status 8) where one of its words is FAKE_CTEST_FAILS.
stand_in ctest 'echo "ctest in $(basename "$PWD")${OPENBLAS_CORETYPE:+ under $OPENBLAS_CORETYPE}: $*" >>"$FAKE_LOG"
for word in "$@"; do [ "$word" = "${FAKE_CTEST_FAILS:-}" ] && exit 8; done
exit 0'
sudo_dir="$work/sudo"
mkdir -p "$sudo_dir"
# sudo's env_reset: the command gets a fresh environment.
printf '#!%s\necho "sudo $*" >>"$FAKE_LOG"\nexec env -i PATH="$PATH" FAKE_LOG="$FAKE_LOG" "$@"\n' \
  "$(command -v bash)" >"$sudo_dir/sudo"
chmod +x "$sudo_dir/sudo"

# run NAME PATH-DIRS VAR=VALUE... -- COMMAND...: runs the command in an empty
# environment with only these tools; its output in $work/NAME.out.
run() {
  local name="$1" dirs="$2"
  shift 2
  local vars=()
  while [ "$1" != -- ]; do
    vars+=("$1")
    shift
  done
  shift
  : >"$log"
  env -i PATH="$dirs" HOME="$work/home" FAKE_LOG="$log" "${vars[@]}" "$@" >"$work/$name.out" 2>&1
  echo $? >"$work/$name.status"
}
expect_status() { [ "$(cat "$work/$1.status")" = "$2" ] || failed "$1: status $(cat "$work/$1.status"), not $2: $(cat "$work/$1.out")"; }
expect_log() { grep -qF -- "$2" "$log" || failed "$1: no '$2' in the log: $(cat "$log")"; }
expect_no_log() { ! grep -qF -- "$2" "$log" || failed "$1: '$2' in the log: $(cat "$log")"; }
expect_out() { grep -qF -- "$2" "$work/$1.out" || failed "$1: no '$2' in the output: $(cat "$work/$1.out")"; }
expect_no_out() { ! grep -qF -- "$2" "$work/$1.out" || failed "$1: '$2' in the output: $(cat "$work/$1.out")"; }

deps="$root/scripts/install-deps.sh"
tools="$fake:$real"

# A machine that lacks nothing needs neither root nor sudo.
run complete "$tools" -- bash "$deps"
expect_status complete 0
expect_no_log complete "apt-get"

# A user without sudo is told what to install; nothing is run.
run no_sudo "$tools" FAKE_MISSING="libgtest-dev cmake" -- bash "$deps"
expect_status no_sudo 1
expect_out no_sudo "apt-get install --no-remove cmake libgtest-dev"
expect_out no_sudo "As root, run:"
expect_no_out no_sudo "command not found"
expect_no_log no_sudo "apt-get"
run no_sudo_32 "$tools" FAKE_MISSING="g++-multilib" -- bash "$deps" 32
expect_status no_sudo_32 1
expect_out no_sudo_32 "dpkg --add-architecture i386"
expect_out no_sudo_32 "apt-get install --no-remove g++-multilib"
expect_no_log no_sudo_32 "dpkg --add-architecture"

# Through sudo, the frontend setting reaches apt-get.
run with_sudo "$tools:$sudo_dir" FAKE_MISSING="libgtest-dev" -- bash "$deps"
expect_status with_sudo 0
expect_log with_sudo "sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq"
expect_log with_sudo "apt-get install -y -qq --no-remove libgtest-dev [DEBIAN_FRONTEND=noninteractive]"
expect_no_log with_sudo "[DEBIAN_FRONTEND=unset]"

# Root needs no sudo; the 32-bit packages add the i386 architecture, the
# others leave it alone and ask for no i386 package.
run as_root "$tools" FAKE_UID=0 FAKE_MISSING="libarpack2-dev:i386" -- bash "$deps" 32
expect_status as_root 0
expect_log as_root "dpkg --add-architecture i386"
expect_log as_root "apt-get install -y -qq --no-remove libarpack2-dev:i386 [DEBIAN_FRONTEND=noninteractive]"
expect_no_log as_root "sudo"
run as_root_64 "$tools" FAKE_UID=0 FAKE_MISSING="libgtest-dev" -- bash "$deps"
expect_status as_root_64 0
expect_no_log as_root_64 "dpkg --add-architecture"
expect_no_log as_root_64 ":i386"
expect_log as_root_64 "apt-get install -y -qq --no-remove libgtest-dev [DEBIAN_FRONTEND=noninteractive]"

# The i386 SPARSKIT is fetched once into the cache folder, then reused.
cache="$work/home/.cache/semquill/sparskit-i386"
run sparskit_first "$tools" -- bash "$root/scripts/sparskit-i386.sh"
expect_status sparskit_first 0
[ "$(cat "$work/sparskit_first.out")" = "$cache" ] || failed "sparskit: printed $(cat "$work/sparskit_first.out"), not $cache"
[ -f "$cache/usr/lib/libskit.a" ] || failed "sparskit: no $cache/usr/lib/libskit.a"
expect_log sparskit_first "apt-get download -qq libsparskit-dev:i386 libsparskit2.0:i386"
run sparskit_again "$tools" -- bash "$root/scripts/sparskit-i386.sh"
expect_status sparskit_again 0
[ "$(cat "$work/sparskit_again.out")" = "$cache" ] || failed "sparskit again: printed $(cat "$work/sparskit_again.out")"
expect_no_log sparskit_again "apt-get"
[ -z "$(find "$(dirname "$cache")" -maxdepth 1 -name 'sparskit-i386.*')" ] || failed "sparskit: a work folder is left"

# scripts/test.sh in a tree whose other scripts only say that they ran.
tree="$work/tree"
mkdir -p "$tree/scripts"
cp "$root/scripts/test.sh" "$tree/scripts/test.sh"
for s in install-deps check-format check-sources build build-alt build-checked build-32; do
  printf 'echo "%s $*" >>"$FAKE_LOG"\n' "$s" >"$tree/scripts/$s.sh"
done
for s in build build-alt; do
  printf 'mkdir -p "$(dirname "$0")/../%s"\n' "$s" >>"$tree/scripts/$s.sh"
done
long='^(examples|ExampleHeaders[.]NamesEveryWarningKind)/semquill3/cbr_dgfet_2d$'
long_setup='^examples/semquill3/cbr_dgfet_2d$'
for setting in on off; do
  rm -rf "$tree/build" "$tree/build-alt" "$tree/build-checked" "$tree/build-32"
  run "test_$setting" "$tools" SEMQUILL_32BIT="$setting" SEMQUILL_JOBS=2 -- bash "$tree/scripts/test.sh"
  expect_status "test_$setting" 0
  # Both passes leave the double-gate example and its row out; a ctest of its own runs them once.
  expect_log "test_$setting" "ctest in build: --output-on-failure -j 2 --timeout 600 -LE build32 -E $long -FS $long_setup"
  expect_log "test_$setting" \
    "ctest in build under Prescott: --output-on-failure -j 2 --timeout 600 -LE build32 -E $long -FS $long_setup"
  expect_log "test_$setting" "ctest in build: --output-on-failure --timeout 600 -R $long"
  expect_out "test_$setting" "Waiting for the double-gate CBR example in build/ ..."
  expect_log "test_$setting" "ctest in build-alt:"
  expect_log "test_$setting" "ctest in build-checked:"
  if [ "$setting" = on ]; then
    expect_log test_on "install-deps 32"
    expect_log test_on "build-32"
    expect_log test_on "ctest in build: --output-on-failure -j 2 --timeout 600 -L build32"
    expect_no_out test_on "skipped"
  else
    expect_log test_off "install-deps "
    expect_no_log test_off "install-deps 32"
    expect_no_log test_off "build-32"
    expect_no_log test_off "-L build32"
    [ ! -e "$tree/build-32" ] || failed "test_off: build-32/ was made"
    expect_out test_off "the tests of label build32) were skipped."
  fi
done
# The second compiler's build runs beside the second pass: its failure fails the script, after that pass.
cp "$tree/scripts/build-alt.sh" "$work/build-alt.sh"
printf 'echo "build-alt $*" >>"$FAKE_LOG"\nexit 3\n' >"$tree/scripts/build-alt.sh"
rm -rf "$tree/build" "$tree/build-alt" "$tree/build-checked" "$tree/build-32"
run test_alt_fails "$tools" SEMQUILL_32BIT=off SEMQUILL_JOBS=2 -- bash "$tree/scripts/test.sh"
expect_status test_alt_fails 1
expect_log test_alt_fails "ctest in build under Prescott:"
expect_no_log test_alt_fails "ctest in build-alt:"
expect_out test_alt_fails "The second compiler's build or its tests failed"
cp "$work/build-alt.sh" "$tree/scripts/build-alt.sh"
# The double-gate example runs beside both passes: its failure fails the script, after the second pass.
rm -rf "$tree/build" "$tree/build-alt" "$tree/build-checked" "$tree/build-32"
run test_long_fails "$tools" SEMQUILL_32BIT=off SEMQUILL_JOBS=2 FAKE_CTEST_FAILS=-R -- bash "$tree/scripts/test.sh"
expect_status test_long_fails 1
expect_log test_long_fails "ctest in build under Prescott:"
expect_no_out test_long_fails "Waiting for the second compiler's build"
expect_out test_long_fails "The double-gate CBR example or the row that reads its logs failed"
run test_wrong "$tools" SEMQUILL_32BIT=yes -- bash "$tree/scripts/test.sh"
expect_status test_wrong 1
expect_out test_wrong "SEMQUILL_32BIT must be on or off, not 'yes'"
expect_no_log test_wrong "install-deps"

[ "$failures" -eq 0 ] && echo "setup_scripts_test: every case as expected"
[ "$failures" -eq 0 ]
