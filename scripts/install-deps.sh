#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, run and test Paxtide.
# Run as root, or as a user with sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config binutils
  libsqlite3-dev libpq-dev libcurl4-openssl-dev libinih-dev nlohmann-json3-dev
  libpugixml-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The Qt dialogs (src/ui/ui-qt) and a CJK font, without which every
  # Chinese caption is a row of boxes.
  qtbase5-dev fonts-wqy-microhei
  # Dialogs over a host window on X11, tested under a virtual X server.
  xvfb xauth libx11-dev
  # The fuzz targets (scripts/fuzz.sh): clang with its libFuzzer and
  # sanitizer runtimes.
  clang libclang-rt-14-dev
  # hisdb over ODBC (src/db/odbc): the driver manager, and the PostgreSQL
  # and SQLite drivers the odbc test suite connects through.
  unixodbc-dev odbc-postgresql libsqliteodbc
  # MD5 and DES of the signed channels (src/common/md5_digest, des_cipher).
  nettle-dev
  # Exchange folders on a network share (libsmbclient), and the private
  # Samba server their tests run against (scripts/smb-server.sh).
  libsmbclient-dev samba
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
