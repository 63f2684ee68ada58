#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those that are missing.
# With the argument "32" also those of the 32-bit builds (scripts/build-32.sh):
# the multilib compilers and the i386 numerical libraries, installed beside the
# amd64 ones. SPARSKIT is not among them: its i386 package uses the same file
# paths as the amd64 one and would replace it, so scripts/build-32.sh unpacks
# it into its own build folder instead. No install may remove a package
# (--no-remove): the amd64 libraries stay whole.
set -euo pipefail
packages=(g++ gfortran clang cmake make clang-format libgtest-dev libboost-dev libopenblas-dev libopenblas-openmp-dev liblapacke-dev libarpack2-dev libsparskit-dev)
i386_packages=(g++-multilib gfortran-multilib libopenblas-dev:i386 libopenblas-openmp-dev:i386 liblapacke-dev:i386 libarpack2-dev:i386)
with_i386=false
if [ "${1:-}" = 32 ]; then
  with_i386=true
  packages+=("${i386_packages[@]}")
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
update=false
if $with_i386 && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "Adding the i386 architecture"
  $SUDO dpkg --add-architecture i386
  update=true
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  update=true
fi
if $update; then
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-remove "${missing[@]}"
fi
