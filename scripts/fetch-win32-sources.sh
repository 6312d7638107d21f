#!/usr/bin/env bash
# Fetches the third-party sources the 32-bit Windows build compiles itself:
# those Debian ships no MinGW build of. They come from Debian's own source
# packages of this release, at the versions pinned below, through apt (whose
# signed indexes vouch for every file), never from anywhere else.
#
#   pugixml   the XML DOM of the channels (pugixml.cpp)
#   sqlite3   the embedded SQLite of hisdb, as the amalgamation sqlite3.c,
#             generated from the package's tree on this machine (tclsh)
#
# nlohmann/json is header-only: the installed nlohmann-json3-dev headers serve
# both builds. INI files, HTTP and GBK use the Windows API itself.
#
# Usage: scripts/fetch-win32-sources.sh [DEST]   (default build/debian-src)
# Prints nothing but errors; leaves DEST/<package> ready for CMake
# (-DPAX_WIN32_SOURCES=DEST, which the win32 preset sets).
set -euo pipefail
cd "$(dirname "$0")/.."
dest="${1:-build/debian-src}"

# package=version, as `apt-cache showsrc` lists them for Debian 12.
pinned=(
  pugixml=1.13-0.2
  sqlite3=3.40.1-2+deb12u2
)
# The SHA-256 of every file of those source packages, as Debian 12's
# Sources index lists them: a download that differs is refused, whatever
# mirror or index served it.
sums='
f0ef481b50b6d01b04269fe109a2cace8d9dad6f6eb089f1c9aac5a0913aa7c2  pugixml_1.13-0.2.dsc
5c5ad5d7caeb791420408042a7d88c2c6180781bf218feca259fd9d840a888e1  pugixml_1.13.orig.tar.gz
15ad5e40790d0155f6d4d55b7dd382974264d04e328de800a65e9fa5d5e8fb5d  pugixml_1.13-0.2.debian.tar.xz
ee3459ae9d00939741c7708fc1b8ce1bde12d8c3fb1dfa005bbbc8651d884e23  sqlite3_3.40.1-2+deb12u2.dsc
a5e95a18d1b59729278860559ded78751b9163ffb5bb906c5cd24c015f71d5fd  sqlite3_3.40.1.orig-www.tar.xz
aaa776260ab4dc976db34aa7891819484c8676b5b2783123ebc6301e2ca5d655  sqlite3_3.40.1.orig.tar.xz
0843bc12e4364076477935ce313a6d0796fd899a989ff18ebb6545540e10e4ca  sqlite3_3.40.1-2+deb12u2.debian.tar.xz
'

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# A deb-src entry for the release this machine runs, added once.
src_list=/etc/apt/sources.list.d/paxtide-deb-src.sources
if ! apt-cache showsrc pugixml 2>/dev/null | grep -q '^Package: pugixml'; then
  if [ ! -f "$src_list" ]; then
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    as_root tee "$src_list" >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  fi
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
fi

mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
for pv in "${pinned[@]}"; do
  pkg=${pv%%=*}
  ver=${pv#*=}
  stamp="$dest/$pkg/.debian-version"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$ver" ]; then continue; fi
  work=$(mktemp -d)
  (cd "$work" && apt-get source -qq --download-only "$pv" >/dev/null)
  # Every file downloaded must be one of the pinned files, with its hash.
  (cd "$work" && for f in *; do
    line=$(printf '%s\n' "$sums" | awk -v f="$f" '$2 == f')
    if [ -z "$line" ]; then echo "fetch-win32-sources: unexpected file $f" >&2; exit 1; fi
    printf '%s\n' "$line" | sha256sum --quiet -c - || {
      echo "fetch-win32-sources: $f does not match its pinned SHA-256" >&2; exit 1; }
  done)
  rm -rf "${dest:?}/$pkg"
  # Unpacks and applies Debian's own patches; checks the files against the
  # .dsc that apt verified.
  (cd "$work" && dpkg-source -q -x ./*.dsc "$dest/$pkg" >/dev/null)
  rm -rf "$work"
  if [ "$pkg" = sqlite3 ]; then
    # The amalgamation is generated from the tree (lemon, mkkeywordhash and
    # tclsh on the build machine), as upstream's own release does.
    (cd "$dest/$pkg" && mkdir -p amalgamation && cd amalgamation &&
      ../configure --disable-tcl -q >/dev/null && make -s sqlite3.c >/dev/null &&
      cp ../src/sqlite3ext.h .)
  fi
  echo "$ver" >"$stamp"
done
