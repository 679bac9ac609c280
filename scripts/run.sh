#!/usr/bin/env bash
# Builds Quorvel and runs the console against a local demo setup.
#   scripts/run.sh                     the console on this display
#   scripts/run.sh --screenshot FILE   the console signs in by itself on a virtual
#                                      screen (Xvfb); a PNG screenshot goes to FILE
#     QUORVEL_SCREEN=1366x768            the virtual screen's size (default 1600x900)
#     QUORVEL_DEMO_COMPACT=1             the console switches to its compact size once shown
#     QUORVEL_DEMO_TLS=1                 everything encrypted: the sandbox's servers with a
#                                        certificate made at start (TLS only), the simulator
#                                        on wss://, and [security] in quorvel.ini to match
#     QUORVEL_DEMO_CHART=1               the console opens the day's chart once signed in
# The demo setup, stopped again when the console ends:
#   - a MariaDB sandbox with the sample day in ./run/sandbox, unless
#     QUORVEL_DIRECTORY_HOST is already set (then those servers are used);
#   - phone-sim on a free port (QUORVEL_LINK_PORT), unless QUORVEL_LINK_PORT is set,
#     with its window of buttons (headless for --screenshot);
#   - the working folder ./run/work with quorvel.ini remembering the demo
#     sign-in demo01 / demo1234, phone 01012345678.
set -euo pipefail

usage() {
    echo "usage: $0 [--screenshot FILE]" >&2
    exit "${1:-2}"
}

SCREENSHOT=""
while [ $# -gt 0 ]; do
    case "$1" in
    --screenshot)
        if [ $# -lt 2 ] || [ -z "$2" ]; then
            usage
        fi
        SCREENSHOT="$(realpath -m -- "$2")"
        shift 2
        ;;
    -h | --help) usage 0 ;;
    *) usage ;;
    esac
done

if [ -z "$SCREENSHOT" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<'TEXT'
콘솔 창을 띄울 화면이 없습니다 (DISPLAY가 설정되어 있지 않습니다).
데스크톱 화면에서 실행하거나, 가상 화면에서 스크린샷만 찍으려면 다음과 같이 실행하십시오:
    scripts/run.sh --screenshot quorvel.png

There is no display to show the console on (DISPLAY is not set).
Run this from a desktop session, or take a screenshot on a virtual screen with:
    scripts/run.sh --screenshot quorvel.png
TEXT
    exit 1
fi

cd "$(dirname "${BASH_SOURCE[0]}")/.."
REPO="$(pwd)"
BUILD_DIR="$REPO/${QUORVEL_BUILD_DIR:-build}"
RUN_DIR="$REPO/run"
SANDBOX_DIR="$RUN_DIR/sandbox"
WORK_DIR="$RUN_DIR/work"
SHOT_DELAY="${QUORVEL_SCREENSHOT_DELAY:-6}" # seconds from start to screenshot
SCREEN="${QUORVEL_SCREEN:-1600x900}"         # the virtual screen, WIDTHxHEIGHT
if ! [[ "$SCREEN" =~ ^[1-9][0-9]{2,4}x[1-9][0-9]{2,4}$ ]]; then
    echo "run: QUORVEL_SCREEN must read WIDTHxHEIGHT, e.g. 1366x768 (not '$SCREEN')" >&2
    exit 2
fi

bash scripts/setup-deps.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j"$(nproc)" --target quorvel phone-sim

SIM_PID=""
SANDBOX_STARTED=0
cleanup() {
    if [ -n "$SIM_PID" ]; then
        kill -TERM "$SIM_PID" 2>/dev/null || true
        wait "$SIM_PID" 2>/dev/null || true
    fi
    if [ "$SANDBOX_STARTED" = 1 ]; then
        bash "$REPO/scripts/mariadb-sandbox.sh" stop "$SANDBOX_DIR" || true
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$RUN_DIR" "$WORK_DIR"

if [ -z "${QUORVEL_DIRECTORY_HOST:-}" ]; then
    SANDBOX_STARTED=1
    # A sandbox left over by an interrupted run is stopped first.
    bash scripts/mariadb-sandbox.sh stop "$SANDBOX_DIR"
    SANDBOX_OPTIONS=(--sample)
    [ "${QUORVEL_DEMO_TLS:-0}" != 1 ] || SANDBOX_OPTIONS+=(--require-tls)
    bash scripts/mariadb-sandbox.sh start "$SANDBOX_DIR" "${SANDBOX_OPTIONS[@]}"
    # shellcheck source=/dev/null
    source "$SANDBOX_DIR/env"
else
    echo "run: using the directory server $QUORVEL_DIRECTORY_HOST (no sandbox)"
fi

if [ -z "${QUORVEL_LINK_PORT:-}" ]; then
    SIM_LOG="$RUN_DIR/phone-sim.log"
    # On a display the simulator shows its window of buttons (answer, hang up,
    # ring, text, ...); for a screenshot it runs headless. It writes the calls'
    # rows only into the demo sandbox, never into servers named from outside.
    SIM_ARGS=(--port 0 --ucode A1001 --name 김민지 --phone-login 1)
    if [ "$SANDBOX_STARTED" = 1 ]; then
        SIM_ARGS+=(--db-host 127.0.0.1 --db-port "$QUORVEL_DB_PORT")
    else
        SIM_ARGS+=(--db-port 0)
    fi
    [ -n "$SCREENSHOT" ] || SIM_ARGS+=(--window)
    if [ "${QUORVEL_DEMO_TLS:-0}" = 1 ] && [ "$SANDBOX_STARTED" = 1 ]; then
        SIM_ARGS+=(--tls-cert "$SANDBOX_DIR/tls/server-cert.pem" --tls-key "$SANDBOX_DIR/tls/server-key.pem"
            --db-ca "$SANDBOX_DIR/tls/ca.pem")
    fi
    # A script of simulator commands (push, ring, ...) for a screenshot of a scene.
    [ -z "${QUORVEL_SIM_SCRIPT:-}" ] || SIM_ARGS+=(--script "$(realpath -- "$QUORVEL_SIM_SCRIPT")")
    "$BUILD_DIR/tools/phone-sim/phone-sim" "${SIM_ARGS[@]}" >"$SIM_LOG" 2>&1 &
    SIM_PID=$!
    port=""
    for _ in $(seq 100); do
        port="$(sed -n 's/^phone-sim listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$SIM_LOG")"
        [ -z "$port" ] || break
        kill -0 "$SIM_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$port" ]; then
        echo "run: phone-sim did not start:" >&2
        cat "$SIM_LOG" >&2
        exit 1
    fi
    export QUORVEL_LINK_PORT="$port"
    echo "run: phone-sim on 127.0.0.1:$port (log: $SIM_LOG)"
fi

# The remembered sign-in; the file holds a password, so only its owner reads it.
# Other sections of an existing file (the console's own settings) are kept;
# lines end in CR LF, as the console writes them.
INI="$WORK_DIR/quorvel.ini"
(
    umask 077
    {
        printf '[login]\r\nsave=1\r\nuser=demo01\r\npassword=demo1234\r\nphone=01012345678\r\n\r\n'
        if [ "${QUORVEL_DEMO_TLS:-0}" = 1 ] && [ "$SANDBOX_STARTED" = 1 ]; then
            printf '[security]\r\ndb_tls=1\r\ndb_ca=%s\r\nlink_tls=1\r\nlink_ca=%s\r\n\r\n' \
                "$SANDBOX_DIR/tls/ca.pem" "$SANDBOX_DIR/tls/ca.pem"
        fi
        if [ -f "$INI" ]; then
            awk 'NR == 1 { sub(/^\xef\xbb\xbf/, "") }
                 /^\[/ { skip = ($0 ~ /^\[(login|security)\][[:space:]]*$/) }
                 !skip' "$INI"
        fi
    } >"$INI.tmp"
)
mv -f "$INI.tmp" "$INI"
chmod 600 "$INI"

export LANG="${LANG:-C.UTF-8}"
CONSOLE="$BUILD_DIR/src/quorvel"
cd "$WORK_DIR"

if [ -z "$SCREENSHOT" ]; then
    rc=0
    "$CONSOLE" || rc=$?
    exit "$rc"
fi

# On the virtual screen: start the console, wait, shoot, then close it.
# shellcheck disable=SC2016 # expanded by the inner shell
SHOOT='
console="$1" file="$2" delay="$3"
"$console" &
pid=$!
sleep "$delay"
rc=0
if kill -0 "$pid" 2>/dev/null; then
    import -window root "$file" || rc=$?
else
    echo "run: the console ended before the screenshot" >&2
    rc=1
fi
kill -TERM "$pid" 2>/dev/null || true
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -KILL "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
exit "$rc"
'
mkdir -p "$(dirname "$SCREENSHOT")"
QUORVEL_AUTO_SIGNIN=1 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 ${SCREEN}x24" bash -c "$SHOOT" shoot "$CONSOLE" "$SCREENSHOT" "$SHOT_DELAY"
echo "run: screenshot written to $SCREENSHOT"
