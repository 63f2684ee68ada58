#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those that are missing.
# With the argument "32" also those of the 32-bit builds (scripts/build-32.sh):
# it adds the i386 architecture to the machine (for good) and installs the
# multilib compilers and the i386 numerical libraries beside the amd64 ones;
# apt may then upgrade amd64 packages (libc6 among them) to the versions of
# the i386 ones. SPARSKIT is not among them: its i386 package uses the same
# file paths as the amd64 one and would replace it, so scripts/build-32.sh
# unpacks it into a folder of its own instead (scripts/sparskit-i386.sh). No
# install may remove a package (--no-remove): the amd64 libraries stay whole.
#
# Root installs directly, any other user through sudo; without root and
# without sudo, a machine that lacks something stops with the commands that
# would install it. A machine that lacks nothing needs neither.
set -euo pipefail
packages=(g++ gfortran clang cmake make clang-format libgtest-dev libboost-dev libopenblas-dev libopenblas-openmp-dev liblapacke-dev libarpack2-dev libsparskit-dev)
i386_packages=(g++-multilib gfortran-multilib libopenblas-dev:i386 libopenblas-openmp-dev:i386 liblapacke-dev:i386 libarpack2-dev:i386)
with_i386=false
if [ "${1:-}" = 32 ]; then
  with_i386=true
  packages+=("${i386_packages[@]}")
fi
add_i386=false
if $with_i386 && ! dpkg --print-foreign-architectures | grep -qx i386; then
  add_i386=true
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! $add_i386 && [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

# sudo's env_reset drops the caller's environment: the frontend setting goes
# to apt-get through env behind sudo.
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    {
      echo "install-deps.sh: this machine lacks what the build needs, and installing it needs root"
      echo "(this user is not root, and there is no sudo). As root, run:"
      $add_i386 && echo "    dpkg --add-architecture i386"
      echo "    apt-get update"
      [ ${#missing[@]} -gt 0 ] && echo "    apt-get install --no-remove ${missing[*]}"
      echo "then run this command again."
    } >&2
    exit 1
  fi
  SUDO=(sudo)
fi
apt=("${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
if $add_i386; then
  echo "Adding the i386 architecture"
  "${SUDO[@]}" dpkg --add-architecture i386
fi
[ ${#missing[@]} -gt 0 ] && echo "Installing: ${missing[*]}"
"${apt[@]}" update -qq
if [ ${#missing[@]} -gt 0 ]; then
  "${apt[@]}" install -y -qq --no-remove "${missing[@]}"
fi
