#!/usr/bin/env bash
# Compiles the sources for Windows, syntax only, with mingw-w64 against the
# installed Qt and MariaDB headers. Nothing is linked (there is no Windows Qt
# here), so this catches what the compiler sees: misspelt Windows API names,
# wrong types and signatures, missing includes, and POSIX-only calls in code
# meant to be portable. The Windows-only files (*_win.cpp) are compiled with
# the project's warnings as errors.
#   scripts/check-windows-sources.sh          Windows-only files and every portable source
#   scripts/check-windows-sources.sh FILE...  only these files
# Exits non-zero when any file does not compile.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

CXX=x86_64-w64-mingw32-g++-posix
if ! command -v "$CXX" >/dev/null; then
    echo "check-windows-sources: $CXX is missing (run scripts/setup-deps.sh)" >&2
    exit 1
fi
QT="$(pkg-config --variable=includedir Qt6Core)"
MARIADB="$(pkg-config --cflags-only-I libmariadb | sed -e 's/^ *-I//' -e 's/ *$//')"
# libxlsxwriter's headers sit directly in the system include folder, which must
# not be searched whole (its C library headers are Linux's): offer just them.
XLSX="$(mktemp -d "/tmp/quorvel-xlsx-include.XXXXXX")"
trap 'rm -rf "$XLSX"' EXIT
XLSX_DIR="$(pkg-config --variable=includedir xlsxwriter)"
ln -s "$XLSX_DIR/xlsxwriter.h" "$XLSX_DIR/xlsxwriter" "$XLSX/"

# What a Windows build of Qt puts on every target, plus the project's own
# warnings and defines (see CMakeLists.txt). Qt's headers are system headers
# so that only our own code is judged.
FLAGS=(-std=c++20 -fsyntax-only
       -DUNICODE -D_UNICODE -DWIN32 -D_WIN32_WINNT=0x0A00 -DWINVER=0x0A00
       -DQT_NO_CAST_FROM_ASCII -DQT_NO_CAST_TO_ASCII -DQT_NO_NARROWING_CONVERSIONS_IN_CONNECT
       -DQT_NO_FOREACH -DQT_NO_URL_CAST_FROM_STRING
       -Wall -Wextra -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Wshadow=local
       -Isrc -isystem "$MARIADB" -isystem "$XLSX" -isystem "$QT")
for module in QtCore QtGui QtWidgets QtNetwork QtWebSockets QtCharts QtOpenGL QtOpenGLWidgets; do
    FLAGS+=(-isystem "$QT/$module")
done

check() {
    local file="$1"
    shift
    if ! "$CXX" "${FLAGS[@]}" "$@" "$file"; then
        echo "check-windows-sources: $file does not compile for Windows" >&2
        return 1
    fi
}

# One file, for the parallel run below.
if [ "${1:-}" = "--one" ]; then
    case "$2" in
    *_win.cpp) check "$2" -Werror ;;
    *) check "$2" ;;
    esac
    exit
fi

if [ $# -gt 0 ]; then
    for f in "$@"; do
        check "$f" -Werror
    done
    exit 0
fi

mapfile -t WINDOWS_ONLY < <(find src -name '*_win.cpp' | sort)
mapfile -t PORTABLE < <(find src -name '*.cpp' ! -name '*_win.cpp' ! -name '*_unix.cpp' | sort)
printf '%s\n' "${WINDOWS_ONLY[@]}" "${PORTABLE[@]}" |
    xargs -P "$(nproc)" -n 1 bash "${BASH_SOURCE[0]}" --one
echo "check-windows-sources: ${#WINDOWS_ONLY[@]} Windows-only and ${#PORTABLE[@]} portable sources compile for Windows"
