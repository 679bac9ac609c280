#!/usr/bin/env bash
# Builds Quorvel for 64-bit Windows on this machine (mingw-w64) and packs the
# folder an office unzips: dist/Quorvel-win64.zip.
#   scripts/windows-build.sh [STEP...]   steps, in order (default: all but qt-source)
#     deps     Qt for Windows, MariaDB Connector/C and libxlsxwriter, once, into the cache
#     build    the console, the phone simulator and the tests, cross-built into build-win/
#     zip      dist/Quorvel-win64/ and dist/Quorvel-win64.zip from a fixed list of files
#     prefix   the Wine prefix in the cache (made once; fonts for Hangul linked in)
# The cache folder (QUORVEL_WIN_CACHE, default ~/.cache/quorvel-win) lies outside
# the tree and survives a clean clone; delete it to start from nothing.
# Qt comes from qt6-base-6.4.2-mingw64.tar.xz in the shared windows folder
# (QUORVEL_WIN_SHARED, default ../shared/windows beside the repository) when it
# is there; otherwise it is built from Debian's qt6-base source (about 45 min on
# two cores) together with Qt WebSockets from the shared folder.
# Parallel jobs: QUORVEL_JOBS (default: the number of cores).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
REPO="$(pwd)"
CACHE="${QUORVEL_WIN_CACHE:-$HOME/.cache/quorvel-win}"
JOBS="${QUORVEL_JOBS:-$(nproc)}"
BUILD_DIR="$REPO/${QUORVEL_WIN_BUILD_DIR:-build-win}"
DIST="$REPO/dist"
QT_VERSION=6.4.2
TRIPLE=x86_64-w64-mingw32
QT="$CACHE/qt6-mingw64"
DEPS="$CACHE/deps" # Connector/C and libxlsxwriter: include/, lib/, bin/
SRC="$CACHE/src"

# The shared windows folder: beside this checkout, or beside the main checkout
# when this is a git worktree.
find_shared() {
    if [ -n "${QUORVEL_WIN_SHARED:-}" ]; then
        echo "$QUORVEL_WIN_SHARED"
        return
    fi
    local common
    common="$(git -C "$REPO" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)"
    for dir in "$REPO/../shared/windows" "${common:+$(dirname "$common")/../shared/windows}"; do
        if [ -n "$dir" ] && [ -d "$dir" ]; then
            realpath "$dir"
            return
        fi
    done
    echo "$REPO/../shared/windows"
}
SHARED="$(find_shared)"
QT_PREBUILT="$SHARED/qt6-base-$QT_VERSION-mingw64.tar.xz"
WEBSOCKETS_SRC="$SHARED/qtwebsockets-$QT_VERSION.tar.xz"

log() { echo "windows-build: $*"; }
die() {
    echo "windows-build: $*" >&2
    exit 1
}

# Seconds since the step began, for the closing line of each step.
step_start() {
    STEP_NAME="$1"
    STEP_T0=$SECONDS
    log "$STEP_NAME ..."
}
step_done() { log "$STEP_NAME done in $((SECONDS - STEP_T0)) s${1:+ ($1)}"; }

toolchain_file() {
    local file="$CACHE/mingw64-toolchain.cmake"
    mkdir -p "$CACHE"
    cat >"$file.new" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $TRIPLE-gcc-posix)
set(CMAKE_CXX_COMPILER $TRIPLE-g++-posix)
set(CMAKE_RC_COMPILER $TRIPLE-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$TRIPLE "$DEPS")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
    if ! cmp -s "$file.new" "$file"; then mv "$file.new" "$file"; else rm -f "$file.new"; fi
    echo "$file"
}

# Debian's source of a package, downloaded once into the cache.
fetch_source() {
    local package="$1" pattern="$2"
    mkdir -p "$SRC"
    if ! compgen -G "$SRC/$pattern" >/dev/null; then
        (cd "$SRC" && apt-get source --download-only "$package" >/dev/null) ||
            die "apt-get source $package failed (is there a deb-src line? scripts/setup-deps-windows.sh adds one)"
    fi
    compgen -G "$SRC/$pattern" | head -n 1
}

# --- Qt ----------------------------------------------------------------------

qt_from_prebuilt() {
    rm -rf "$QT" "$CACHE/qt-unpack"
    mkdir -p "$CACHE/qt-unpack"
    tar -xJf "$QT_PREBUILT" -C "$CACHE/qt-unpack"
    mv "$CACHE/qt-unpack/qt6-mingw64" "$QT"
    rmdir "$CACHE/qt-unpack"
}

qt_from_source() {
    local tc orig work="$CACHE/qt-build"
    tc="$(toolchain_file)"
    orig="$(fetch_source qt6-base 'qt6-base_*.orig.tar.xz')"
    rm -rf "$work" "$QT"
    mkdir -p "$work"
    tar -xJf "$orig" -C "$work"
    # Windows tablet support needs a header Debian's source leaves out; OpenGL
    # stays on because the Windows platform plugin does not compile without it.
    cmake -S "$work/qtbase-everywhere-src-$QT_VERSION" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$tc" -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_INSTALL_PREFIX="$QT" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DINPUT_openssl=no -DFEATURE_schannel=ON \
        -DFEATURE_testlib=ON -DFEATURE_concurrent=ON -DFEATURE_tabletevent=OFF >"$work/configure.log"
    cmake --build "$work/build" --parallel "$JOBS"
    cmake --install "$work/build" >/dev/null
    cp "$tc" "$QT/lib/cmake/Qt6/mingw64-toolchain.cmake"
    [ -f "$WEBSOCKETS_SRC" ] || die "$WEBSOCKETS_SRC is missing (Qt WebSockets $QT_VERSION source)"
    tar -xJf "$WEBSOCKETS_SRC" -C "$work"
    local ws
    ws="$(find "$work" -maxdepth 1 -type d -name 'qtwebsockets*' | head -n 1)"
    "$QT/bin/qt-configure-module" "$ws" -- -B "$work/ws-build" -G Ninja >"$work/ws-configure.log" ||
        (cd "$work" && mkdir -p ws-build && cd ws-build && "$QT/bin/qt-configure-module" "$ws" >"$work/ws-configure.log")
    cmake --build "$work/ws-build" --parallel "$JOBS"
    cmake --install "$work/ws-build" >/dev/null
    rm -rf "$work"
}

step_qt() {
    if [ -f "$QT/.quorvel-ready" ]; then
        return
    fi
    if [ -f "$QT_PREBUILT" ]; then
        step_start "Qt $QT_VERSION for Windows (prebuilt, $QT_PREBUILT)"
        qt_from_prebuilt
    else
        step_start "Qt $QT_VERSION for Windows from Debian's source (no prebuilt Qt in $SHARED)"
        qt_from_source
    fi
    [ -f "$QT/lib/cmake/Qt6WebSockets/Qt6WebSocketsConfig.cmake" ] || die "Qt for Windows has no Qt WebSockets"
    touch "$QT/.quorvel-ready"
    step_done
}

# --- MariaDB Connector/C and libxlsxwriter -------------------------------------

# A pkg-config file, so that the project's own pkg_check_modules finds the
# Windows builds when PKG_CONFIG_LIBDIR points at the cache.
write_pc() {
    local name="$1" desc="$2" version="$3" lib="$4" requires="${5:-}"
    mkdir -p "$DEPS/lib/pkgconfig"
    cat >"$DEPS/lib/pkgconfig/$name.pc" <<EOF
prefix=$DEPS
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: $name
Description: $desc (Windows build)
Version: $version
Requires.private: $requires
Cflags: -I\${includedir}$( [ "$name" = libmariadb ] && echo ' -I${includedir}/mariadb')
Libs: -L\${libdir} -l$lib
EOF
}

step_connector() {
    [ -f "$DEPS/.connector-ready" ] && return
    step_start "MariaDB Connector/C for Windows (Schannel, non-blocking API)"
    local tc orig work="$CACHE/connector-build" top
    tc="$(toolchain_file)"
    orig="$(fetch_source mariadb 'mariadb_*.orig.tar.gz')"
    rm -rf "$work"
    mkdir -p "$work"
    tar -xzf "$orig" -C "$work" --wildcards '*/libmariadb/*'
    top="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    cmake -S "$top/libmariadb" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" \
        -DCMAKE_BUILD_TYPE=Release -DWITH_SSL=SCHANNEL -DWITH_UNIT_TESTS=OFF -DWITH_CURL=OFF \
        -DCLIENT_PLUGIN_DIALOG=STATIC >"$work/configure.log"
    cmake --build "$work/build" --parallel "$JOBS" --target libmariadb >"$work/build.log" ||
        { tail -n 30 "$work/build.log"; die "Connector/C did not build"; }
    mkdir -p "$DEPS/include/mariadb" "$DEPS/lib" "$DEPS/bin"
    cp -r "$top/libmariadb/include/." "$DEPS/include/mariadb/"
    cp -r "$work/build/include/." "$DEPS/include/mariadb/"
    find "$DEPS/include/mariadb" -name '*.in' -delete
    cp "$work/build/libmariadb/libmariadb.dll" "$DEPS/bin/"
    cp "$work/build/libmariadb/liblibmariadb.dll.a" "$DEPS/lib/libmariadb.dll.a" 2>/dev/null ||
        cp "$(find "$work/build/libmariadb" -name '*.dll.a' | head -n 1)" "$DEPS/lib/libmariadb.dll.a"
    local version
    version="$(sed -n 's/.*MARIADB_PACKAGE_VERSION "\([^"]*\)".*/\1/p' "$DEPS/include/mariadb/mariadb_version.h" | head -n 1)"
    write_pc libmariadb "MariaDB Connector/C" "${version:-3}" mariadb
    rm -rf "$work"
    touch "$DEPS/.connector-ready"
    step_done
}

step_xlsxwriter() {
    [ -f "$DEPS/.xlsxwriter-ready" ] && return
    step_start "libxlsxwriter for Windows"
    local tc orig work="$CACHE/xlsxwriter-build" top
    tc="$(toolchain_file)"
    orig="$(fetch_source libxlsxwriter 'libxlsxwriter_*.orig.tar.gz')"
    rm -rf "$work"
    mkdir -p "$work"
    tar -xzf "$orig" -C "$work"
    top="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    # Built with mingw, the library opens files through the narrow C calls,
    # which read a UTF-8 name in the system's ANSI code page, so a workbook
    # named in Hangul is written under a garbled name. The Windows file calls
    # it uses with Visual C++ (UTF-8 turned into a wide name) are taken instead.
    sed -i '/^#ifdef __MINGW32__$/{N;N;/#undef _WIN32/d}' "$top/src/packager.c" "$top/src/utility.c"
    perl -0pi -e 's/if\(MSVC\)(\s*list\(APPEND LXW_SOURCES third_party\/minizip\/iowin32\.c\))/if(WIN32)$1/' \
        "$top/CMakeLists.txt"
    cmake -S "$top" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$tc" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
        -DCMAKE_INSTALL_PREFIX="$work/install" >"$work/configure.log"
    cmake --build "$work/build" --parallel "$JOBS" >"$work/build.log" ||
        { tail -n 30 "$work/build.log"; die "libxlsxwriter did not build"; }
    cmake --install "$work/build" >/dev/null
    mkdir -p "$DEPS/include" "$DEPS/lib" "$DEPS/bin"
    cp -r "$work/install/include/." "$DEPS/include/"
    cp "$(find "$work/install" "$work/build" -name 'libxlsxwriter.dll' | head -n 1)" "$DEPS/bin/"
    cp "$(find "$work/install" "$work/build" -name 'libxlsxwriter.dll.a' | head -n 1)" "$DEPS/lib/"
    local version
    version="$(sed -n 's/.*LXW_VERSION "\([^"]*\)".*/\1/p' "$DEPS/include/xlsxwriter.h" | head -n 1)"
    write_pc xlsxwriter "libxlsxwriter" "${version:-1}" xlsxwriter
    rm -rf "$work"
    touch "$DEPS/.xlsxwriter-ready"
    step_done
}

step_deps() {
    bash "$REPO/scripts/setup-deps-windows.sh"
    step_qt
    step_connector
    step_xlsxwriter
}

# --- the console, the phone simulator and the tests -----------------------------

# The tests that run under Wine: the unit tests and the Windows-only code
# (close request, owner-only files, paths with "\", a workbook under a Hangul
# name). Tests that start the Linux sandbox or Linux programs run natively
# only; test_xlsx_export reads its workbooks back with Linux's Python.
WINE_TESTS=(
    test_develop test_link_codec test_text_codec test_ini_file test_statements test_call_rules
    test_link_client test_desktop_rules test_text_message test_local_files test_contact_rules
    test_connection_rules test_link_log test_number_past test_server_addresses
    test_notice_queue test_records_store test_windows_platform
)

step_build() {
    [ -f "$QT/.quorvel-ready" ] && [ -f "$DEPS/.connector-ready" ] && [ -f "$DEPS/.xlsxwriter-ready" ] ||
        die "the dependencies are not built yet (run: $0 deps)"
    step_start "cross-build of the console, the phone simulator and the tests"
    # The toolchain of the dependencies: its search roots hold the cache's
    # libraries, which the one Qt carries does not know.
    # Precompiled Qt headers instead of ccache: most of a file's compile time
    # is Qt's headers, and CI starts with an empty cache anyway.
    PKG_CONFIG_LIBDIR="$DEPS/lib/pkgconfig" PKG_CONFIG_PATH="" \
        "$QT/bin/qt-cmake" -S "$REPO" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$(toolchain_file)" \
        -DQUORVEL_BENCH=OFF -DQUORVEL_PCH=ON >"$CACHE/configure-console.log" ||
        { tail -n 30 "$CACHE/configure-console.log"; die "configure failed"; }
    cmake --build "$BUILD_DIR" --parallel "$JOBS" \
        --target quorvel phone-sim close-request "${WINE_TESTS[@]}"
    step_done
}

# --- the zip -----------------------------------------------------------------------

MINGW_RUNTIME=(libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
QT_DLLS=(Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll Qt6WebSockets.dll)
QT_PLUGINS=(platforms/qwindows.dll styles/qwindowsvistastyle.dll tls/qschannelbackend.dll)

# Where a mingw runtime DLL lies on this machine.
runtime_dll() {
    local name="$1" dir
    for dir in /usr/lib/gcc/$TRIPLE/*-posix /usr/$TRIPLE/lib /usr/$TRIPLE/bin; do
        if [ -f "$dir/$name" ]; then
            echo "$dir/$name"
            return
        fi
    done
    die "$name not found (g++-mingw-w64-x86-64-posix installs it)"
}

# The fixed list of files in the zip, relative to its folder.
zip_files() {
    printf '%s\n' Quorvel.exe "${QT_DLLS[@]}" "${MINGW_RUNTIME[@]}" libmariadb.dll libxlsxwriter.dll \
        zlib1.dll "${QT_PLUGINS[@]}" translations/qtbase_ko.qm README-Windows.txt | sort
}

# Every DLL a file in the folder imports is in the folder or is part of Windows.
check_imports() {
    local folder="$1" system32="$2" missing=0 file dll
    while IFS= read -r file; do
        while IFS= read -r dll; do
            [ -f "$folder/$dll" ] && continue
            [ -n "$(find "$folder" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
            [ -n "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
            case "${dll,,}" in api-ms-win-*) continue ;; esac
            echo "windows-build: $file needs $dll, which is neither in the zip nor part of Windows" >&2
            missing=1
        done < <($TRIPLE-objdump -p "$folder/$file" | sed -n 's/^\s*DLL Name: //p')
    done < <(cd "$folder" && find . -iname '*.dll' -o -iname '*.exe' | sed 's|^\./||')
    return $missing
}

step_zip() {
    step_start "dist/Quorvel-win64.zip"
    local out="$DIST/Quorvel-win64" f
    rm -rf "$out" "$DIST/Quorvel-win64.zip"
    mkdir -p "$out/platforms" "$out/styles" "$out/tls" "$out/translations"
    cp "$BUILD_DIR/src/quorvel.exe" "$out/Quorvel.exe"
    for f in "${QT_DLLS[@]}"; do cp "$QT/bin/$f" "$out/"; done
    for f in "${QT_PLUGINS[@]}"; do cp "$QT/plugins/$f" "$out/$f"; done
    for f in "${MINGW_RUNTIME[@]}"; do cp "$(runtime_dll "$f")" "$out/"; done
    cp "$DEPS/bin/libmariadb.dll" "$DEPS/bin/libxlsxwriter.dll" "$out/"
    cp "/usr/$TRIPLE/bin/zlib1.dll" "$out/" 2>/dev/null || cp "$(runtime_dll zlib1.dll)" "$out/"
    cp /usr/share/qt6/translations/qtbase_ko.qm "$out/translations/"
    # Notepad's form: a byte-order mark and CR LF.
    { printf '\xef\xbb\xbf'; sed 's/$/\r/' "$REPO/scripts/windows/README-Windows.txt"; } >"$out/README-Windows.txt"
    $TRIPLE-strip --strip-unneeded "$out/Quorvel.exe"
    # The folder holds exactly the list, and nothing in it needs a DLL it lacks.
    if ! diff <(zip_files) <(cd "$out" && find . -type f | sed 's|^\./||' | sort); then
        die "the folder differs from the list of files above"
    fi
    check_imports "$out" "$(wine_prefix_system32)" || die "a DLL is missing from the zip"
    (cd "$DIST" && rm -f Quorvel-win64.zip && zip -qr9 Quorvel-win64.zip Quorvel-win64)
    step_done "$(du -k "$DIST/Quorvel-win64.zip" | cut -f1) KiB zipped, $(du -sk "$out" | cut -f1) KiB unpacked"
}

# --- Wine -----------------------------------------------------------------------

export WINEPREFIX="${WINEPREFIX:-$CACHE/wine-prefix}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installers: nothing here needs .NET or a browser engine.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

wine_prefix_system32() { echo "$WINEPREFIX/drive_c/windows/system32"; }

step_prefix() {
    if [ ! -f "$WINEPREFIX/.quorvel-ready" ]; then
        step_start "Wine prefix $WINEPREFIX"
        rm -rf "$WINEPREFIX"
        wineboot --init >"$CACHE/wineboot.log" 2>&1 || { tail -n 20 "$CACHE/wineboot.log"; die "wineboot failed"; }
        wineserver -w
        touch "$WINEPREFIX/.quorvel-ready"
        step_done
    fi
    # Hangul for the windows: Noto Sans CJK from fonts-noto-cjk, where Wine
    # looks for fonts of its own (the prefix has no Korean font).
    local fonts="$WINEPREFIX/drive_c/windows/Fonts" font
    for font in /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc; do
        [ -f "$font" ] && [ ! -e "$fonts/$(basename "$font")" ] && ln -s "$font" "$fonts/"
    done
    return 0
}

# Lets Windows programs of the build folder find Qt's and the libraries' DLLs
# and Qt's plugins in the cache (the zip's folder carries its own and needs
# none of this).
wine_dll_path() {
    local winpath dir
    winpath="$(winepath -w "$QT/bin");$(winepath -w "$DEPS/bin");$(winepath -w /usr/$TRIPLE/bin)"
    for dir in /usr/lib/gcc/$TRIPLE/*-posix /usr/$TRIPLE/lib; do winpath+=";$(winepath -w "$dir")"; done
    export WINEPATH="$winpath"
    export QT_PLUGIN_PATH
    QT_PLUGIN_PATH="$(winepath -w "$QT/plugins")"
}

# A virtual screen for the runs under Wine, stopped when the script ends.
XVFB_PID=""
start_xvfb() {
    [ -n "$XVFB_PID" ] && return
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
    done
    Xvfb ":$n" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && return
        sleep 0.1
    done
    die "Xvfb did not start on :$n"
}
stop_xvfb() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    fi
}

# The unit tests and the Windows-only tests under Wine, on a virtual screen
# (the close request needs real windows; the others run offscreen).
step_wine_tests() {
    step_prefix
    step_start "tests under Wine"
    start_xvfb
    local passed=0 failed=0 failures=() name exe log="$BUILD_DIR/wine-tests"
    rm -rf "$log"
    mkdir -p "$log"
    wine_dll_path
    wineserver -p 60 2>/dev/null || true # one server for all the runs (one may run already)
    for name in "${WINE_TESTS[@]}"; do
        exe="$(find "$BUILD_DIR/tests" -name "$name.exe" | head -n 1)"
        [ -n "$exe" ] || die "$name.exe was not built"
        if (cd "$(dirname "$exe")" && QT_QPA_PLATFORM=offscreen QUORVEL_SOURCE_DIR="$REPO" \
            timeout 300 wine "$exe" -o "$log/$name.txt,txt" >"$log/$name.log" 2>&1); then
            passed=$((passed + 1))
        else
            failed=$((failed + 1))
            failures+=("$name")
            grep -E '^(FAIL!|   Loc|   Actual|   Expected)' "$log/$name.txt" 2>/dev/null | head -n 20 >&2 ||
                tail -n 20 "$log/$name.log" >&2
        fi
        log "  $name: $(grep -E '^Totals:' "$log/$name.txt" 2>/dev/null || echo "no totals (see $log/$name.log)")"
    done
    wineserver -k 2>/dev/null || true
    log "under Wine: $passed passed, $failed failed${failures:+ (${failures[*]})}; logs in $log"
    step_done
    [ "$failed" -eq 0 ]
}

# The console from the zip's folder under Wine, on a virtual screen of
# 1366 x 768, against a MariaDB sandbox and the phone simulator (both native,
# on 127.0.0.1): it signs in with the remembered account, runs its first view,
# answers the simulator's WebSocket ping, is photographed
# (dist/Quorvel-wine.png), and closes on the close request with its settings
# written.
SMOKE_SANDBOX=""
SMOKE_SIM_PID=""
SMOKE_CONSOLE_PID=""
stop_smoke() {
    [ -z "$SMOKE_CONSOLE_PID" ] || kill "$SMOKE_CONSOLE_PID" 2>/dev/null || true
    if [ -n "$SMOKE_SIM_PID" ]; then
        kill -TERM "$SMOKE_SIM_PID" 2>/dev/null || true
        wait "$SMOKE_SIM_PID" 2>/dev/null || true
    fi
    [ -z "$SMOKE_SANDBOX" ] || bash "$REPO/scripts/mariadb-sandbox.sh" stop "$SMOKE_SANDBOX" >/dev/null 2>&1 || true
    SMOKE_CONSOLE_PID="" SMOKE_SIM_PID="" SMOKE_SANDBOX=""
}

# Waits up to $1 seconds for a line matching $3 in file $2.
wait_for() {
    local seconds="$1" file="$2" pattern="$3" i
    for i in $(seq $((seconds * 10))); do
        grep -qE "$pattern" "$file" 2>/dev/null && return 0
        if [ -n "$SMOKE_CONSOLE_PID" ] && ! kill -0 "$SMOKE_CONSOLE_PID" 2>/dev/null; then
            return 1
        fi
        sleep 0.1
    done
    return 1
}

smoke_fail() {
    echo "windows-build: smoke run: $*" >&2
    for f in console.log phone-sim.log; do
        echo "--- $f" >&2
        tail -n 25 "$SMOKE_DIR/$f" >&2 || true
    done
    stop_smoke
    exit 1
}

step_smoke() {
    step_prefix
    step_start "the console under Wine (sign-in, a view, the link, the close request)"
    local app="$DIST/Quorvel-win64" linux_build="$REPO/${QUORVEL_BUILD_DIR:-build}" port="" rc=0
    SMOKE_DIR="$BUILD_DIR/smoke"
    [ -f "$app/Quorvel.exe" ] || die "no $app/Quorvel.exe (run: $0 zip)"
    if [ ! -x "$linux_build/tools/phone-sim/phone-sim" ]; then
        cmake -S "$REPO" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
        cmake --build "$linux_build" --parallel "$JOBS" --target phone-sim >/dev/null
    fi
    start_xvfb
    trap 'stop_smoke; stop_xvfb' EXIT
    rm -rf "$SMOKE_DIR"
    mkdir -p "$SMOKE_DIR/work"
    SMOKE_SANDBOX="$SMOKE_DIR/sandbox"
    bash "$REPO/scripts/mariadb-sandbox.sh" start "$SMOKE_SANDBOX" --sample >/dev/null
    # shellcheck source=/dev/null
    source "$SMOKE_SANDBOX/env"
    # Every statement the company server receives, to see the console's view.
    mariadb --socket="$QUORVEL_SANDBOX_COMPANY_SOCKET" -uroot -e \
        "SET GLOBAL general_log_file='$SMOKE_DIR/company-statements.log'; SET GLOBAL general_log=ON;"

    mkfifo "$SMOKE_DIR/sim-commands"
    "$linux_build/tools/phone-sim/phone-sim" --port 0 --ucode A1001 --name 김민지 --phone-login 1 \
        --db-port 0 --script - <"$SMOKE_DIR/sim-commands" >"$SMOKE_DIR/phone-sim.log" 2>&1 &
    SMOKE_SIM_PID=$!
    exec 7>"$SMOKE_DIR/sim-commands" # held open: the simulator reads commands from it
    wait_for 20 "$SMOKE_DIR/phone-sim.log" '^phone-sim listening' || smoke_fail "the phone simulator did not start"
    port="$(sed -n 's/^phone-sim listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$SMOKE_DIR/phone-sim.log")"

    # The remembered sign-in, as the sign-in window writes it.
    printf '[login]\r\nsave=1\r\nuser=demo01\r\npassword=demo1234\r\nphone=01012345678\r\n' \
        >"$SMOKE_DIR/work/Quorvel.ini"
    # The zip's folder alone: no DLL path or plugin path from the cache.
    (cd "$SMOKE_DIR/work" && unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM &&
        QUORVEL_AUTO_SIGNIN=1 QUORVEL_LINK_PORT="$port" exec wine "$app/Quorvel.exe") \
        >"$SMOKE_DIR/console.log" 2>&1 &
    SMOKE_CONSOLE_PID=$!

    wait_for 120 "$SMOKE_DIR/phone-sim.log" '^console connected' || smoke_fail "the console did not connect its link"
    wait_for 60 "$SMOKE_DIR/phone-sim.log" '"cmd":"pcresult"' || smoke_fail "the console did not sign in on the link"
    log "  signed in; the link is up"
    # The outgoing calls view, the main window's first.
    wait_for 60 "$SMOKE_DIR/company-statements.log" 'Query.SELECT \*,.*resultStr FROM called C WHERE' ||
        smoke_fail "the console ran no view on the company database"
    log "  a view ran: $(grep -cE 'Query.*SELECT' "$SMOKE_DIR/company-statements.log") SELECT statements on the company database"
    echo ping >&7
    wait_for 30 "$SMOKE_DIR/phone-sim.log" 'pong from a console' || smoke_fail "the console did not answer the ping"
    log "  the console answered the link ping"
    sleep 5 # the view's rows drawn
    import -display "$DISPLAY" -window root "$DIST/Quorvel-wine.png" || smoke_fail "no screenshot"
    log "  screenshot: $DIST/Quorvel-wine.png"

    (wine_dll_path && wine "$BUILD_DIR/tools/close-request/close-request.exe" Quorvel.exe) >"$SMOKE_DIR/close-request.log" 2>&1 ||
        smoke_fail "the close request found no window ($(cat "$SMOKE_DIR/close-request.log"))"
    for _ in $(seq 300); do
        kill -0 "$SMOKE_CONSOLE_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$SMOKE_CONSOLE_PID" 2>/dev/null && smoke_fail "the console still runs 30 s after the close request"
    wait "$SMOKE_CONSOLE_PID" || rc=$?
    SMOKE_CONSOLE_PID=""
    [ "$rc" -eq 0 ] || smoke_fail "the console ended with $rc"
    grep -q '^\[RightWin\]' "$SMOKE_DIR/work/Quorvel.ini" || smoke_fail "the settings were not written at the close"
    log "  closed on the close request with exit code 0; settings written"
    exec 7>&-
    stop_smoke
    trap stop_xvfb EXIT
    step_done
}

# --- main ----------------------------------------------------------------------

trap stop_xvfb EXIT
STEPS=("$@")
[ ${#STEPS[@]} -gt 0 ] || STEPS=(deps build prefix zip wine-tests smoke)
for step in "${STEPS[@]}"; do
    case "$step" in
    deps) step_deps ;;
    build) step_build ;;
    zip) step_zip ;;
    prefix) step_prefix ;;
    wine-tests) step_wine_tests ;;
    smoke) step_smoke ;;
    *) die "unknown step '$step' (deps, build, prefix, zip, wine-tests, smoke)" ;;
    esac
done
