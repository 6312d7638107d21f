#!/usr/bin/env bash
# The 32-bit Windows libraries, built and tested on this Debian machine:
# installs the MinGW-w64 i686 cross compiler, Wine (wine32, with the i386
# architecture added) and a virtual X server, fetches the third-party
# sources Debian ships no MinGW build of (scripts/fetch-win32-sources.sh),
# then builds the preset win32 and runs its tests under Wine.
#
# Not part of scripts/test.sh or CI: it compiles SQLite and downloads the
# Debian source packages, which takes minutes on a small machine.
#
# Usage: scripts/win32.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

packages=(
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386 xvfb xauth
  # The SQLite amalgamation is generated from Debian's source tree.
  tcl dpkg-dev
  cmake ninja-build nlohmann-json3-dev
)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}"
fi

scripts/fetch-win32-sources.sh build/debian-src
cmake --preset win32
cmake --build --preset win32
ctest --preset win32 "$@"
