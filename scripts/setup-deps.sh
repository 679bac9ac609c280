#!/usr/bin/env bash
# Installs the Debian packages Quorvel needs to build, test and run its sandbox.
# (The Windows build's own packages are in scripts/setup-deps-windows.sh.)
# Idempotent: apt runs only when a package is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-mysql libbenchmark-dev
  libmariadb-dev mariadb-server mariadb-client
  libxlsxwriter-dev python3-openpyxl
  xvfb xauth x11-utils imagemagick fonts-noto-cjk
  libgl-dev libxkbcommon-dev
  g++-mingw-w64-x86-64
  clang libclang-rt-14-dev ccache
  qt6-translations-l10n
  qtkeychain-qt6-dev libsecret-1-0 openssl
  dbus-daemon dbus-bin gnome-keyring
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
# A packaged MariaDB may start a system-wide server; the sandbox never uses it.
