#!/usr/bin/env bash
# Installs what the Windows cross-build and its runs under Wine need, on top of
# scripts/setup-deps.sh: the mingw-w64 compilers (posix threads), Wine, zlib for
# mingw, and a deb-src entry so that `apt-get source` can fetch the MariaDB
# (Connector/C) and libxlsxwriter sources. Idempotent: apt runs only when
# something is missing.
set -euo pipefail

PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64
  libz-mingw-w64-dev
  ninja-build cmake dpkg-dev xz-utils zip unzip
  qt6-base-dev qt6-base-dev-tools
  xvfb xauth imagemagick fonts-noto-cjk
)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
need_update=0

# Source packages come from the same suites as the binary ones.
SRC_LIST=/etc/apt/sources.list.d/quorvel-deb-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ \
   && ! grep -qs '^deb-src ' /etc/apt/sources.list; then
  echo "setup-deps-windows: adding $SRC_LIST"
  $SUDO tee "$SRC_LIST" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi
# A list added before but never fetched (no Sources index yet) needs an update too.
if ! ls /var/lib/apt/lists/*_source_Sources* >/dev/null 2>&1; then
  need_update=1
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "$need_update" -eq 1 ] || [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-deps-windows: installing ${missing[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
