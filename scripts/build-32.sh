#!/usr/bin/env bash
# Configures and builds the 32-bit programs in build-32/, or in the folder
# given as the first argument: semquill3 and semquill32 with GCC in gcc/,
# semquill3_alt and semquill_intel32 with clang in clang/ (the one Fortran
# file keeps gfortran). Only the programs are built, no tests: the tests of
# build/ compare their results with those of the 64-bit programs there.
#
# Floating-point arithmetic uses SSE2, as on x86-64 (-msse2 -mfpmath=sse),
# not the x87 unit with its 80-bit registers, so that the results follow
# those of the 64-bit programs closely.
#
# The i386 SPARSKIT package cannot be installed beside the amd64 one (it
# uses the same file paths), so its static library is linked from the one
# unpacked copy that scripts/sparskit-i386.sh keeps outside the build
# folders (fetched by the first build only).
# Release unless BUILD_TYPE says otherwise; ccache serves the build when it
# is installed (SEMQUILL_CCACHE=off builds without it).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/launcher.sh"
bash "$root/scripts/install-deps.sh" 32
dir="${1:-$root/build-32}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"

sparskit="$(bash "$root/scripts/sparskit-i386.sh")"

libs=/usr/lib/i386-linux-gnu
flags="-m32 -msse2 -mfpmath=sse"
configure() {
  local folder="$1"
  shift
  cmake -S "$root" -B "$folder" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_Fortran_FLAGS="$flags" -DCMAKE_Fortran_COMPILER=gfortran \
    -DCMAKE_LIBRARY_PATH="$libs" -DOPENBLAS_OPENMP_LIB="$libs/openblas-openmp/libopenblas.so" \
    -DLAPACKE_LIB="$libs/liblapacke.so" -DARPACK_LIB="$libs/libarpack.so" \
    -DSPARSKIT_LIB="$sparskit/usr/lib/libskit.a" -DSEMQUILL_BUILD_X64=OFF -DSEMQUILL_BUILD_TESTS=OFF \
    -DSEMQUILL_BUILD_BENCH=OFF "${launcher_args[@]}" "$@" >/dev/null
}
configure "$dir/gcc" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
# clang leaves the 8-byte atomic loads and stores of i386 to libatomic.
configure "$dir/clang" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSEMQUILL_ALT_BUILD=ON \
  -DCMAKE_CXX_STANDARD_LIBRARIES=-latomic
jobs="${SEMQUILL_JOBS:-$(nproc)}"
cmake --build "$dir/gcc" -j "$jobs" --target semquill3 semquill
cmake --build "$dir/clang" -j "$jobs" --target semquill3 semquill
