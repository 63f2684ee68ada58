#!/usr/bin/env bash
# Prints the folder that holds the unpacked i386 SPARSKIT packages (its
# static library is usr/lib/libskit.a there), fetching and unpacking them
# first when that folder does not hold them yet. The i386 package cannot be
# installed beside the amd64 one (it uses the same file paths), so it is
# kept in one place outside every build folder, and every 32-bit build
# links the same copy: only the first needs the network.
#
# The folder is $SEMQUILL_SPARSKIT_I386 when that is set, else
# ${XDG_CACHE_HOME:-$HOME/.cache}/semquill/sparskit-i386.
set -euo pipefail
dir="${SEMQUILL_SPARSKIT_I386:-${XDG_CACHE_HOME:-$HOME/.cache}/semquill/sparskit-i386}"
if [ ! -f "$dir/usr/lib/libskit.a" ]; then
  mkdir -p "$(dirname "$dir")"
  # Fetched and unpacked beside the folder, then moved into place whole, so
  # that a broken fetch leaves no half folder behind for the next build.
  work="$(mktemp -d "$dir.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  mkdir "$work/debs" "$work/tree"
  (cd "$work/debs" && apt-get download -qq libsparskit-dev:i386 libsparskit2.0:i386) >&2
  for deb in "$work/debs"/*.deb; do
    dpkg-deb -x "$deb" "$work/tree"
  done
  if [ ! -f "$work/tree/usr/lib/libskit.a" ]; then
    echo "sparskit-i386.sh: the i386 SPARSKIT packages hold no usr/lib/libskit.a" >&2
    exit 1
  fi
  rm -rf "$dir"
  mv "$work/tree" "$dir"
fi
echo "$dir"
