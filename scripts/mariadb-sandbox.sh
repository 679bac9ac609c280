#!/usr/bin/env bash
# Throw-away MariaDB servers for tests, benchmarks and the demo.
#
#   scripts/mariadb-sandbox.sh start DIR [--sample] [--tls] [--require-tls]
#   scripts/mariadb-sandbox.sh stop DIR
#
# "start" makes two private servers under DIR, both on 127.0.0.1 at free ports:
# the directory server (database zarn) and the company server (database
# zarndata), each with the account kestrova and its password. --sample also
# loads db/sample-data.sql. --tls makes a certificate authority and a server
# certificate for 127.0.0.1 and localhost in DIR/tls (scripts/make-test-cert.sh)
# and lets both servers offer TLS with it; --require-tls (implies --tls) makes
# them refuse every TCP session that is not encrypted
# (require_secure_transport). It then writes DIR/env, to be sourced:
#   QUORVEL_DIRECTORY_HOST, QUORVEL_DIRECTORY_PORT, QUORVEL_DB_PORT,
#   QUORVEL_SANDBOX_DIR, QUORVEL_SANDBOX_DIRECTORY_SOCKET, QUORVEL_SANDBOX_COMPANY_SOCKET,
#   and with --tls QUORVEL_SANDBOX_CA (the CA file to trust)
# (root has no password on the sockets, for admin work in tests).
# "stop" shuts both servers down; it is safe to run at any time, and DIR can be
# removed afterwards. No system-wide option file or server is used or touched.
set -euo pipefail

PATH="$PATH:/usr/sbin:/sbin"
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SERVERS=(directory company)
START_TIMEOUT=30 # seconds to wait for a server to accept connections
STOP_TIMEOUT=30  # seconds to wait for a server to exit
TOOL=mariadb-sandbox
CLIENT_TLS=() # options of the mariadb client for a TCP session (set with --tls)
# shellcheck source=scripts/mariadb-lib.sh
source "$REPO/scripts/mariadb-lib.sh"

die() {
    echo "mariadb-sandbox: $*" >&2
    exit 1
}

usage() {
    echo "usage: $0 start DIR [--sample] [--tls] [--require-tls] | stop DIR" >&2
    exit 2
}

abandon_start() {
    local n
    for n in "${SERVERS[@]}"; do
        stop_server "$SANDBOX_ROOT/$n" >/dev/null 2>&1 || true
    done
    remove_socket_dir "$SANDBOX_ROOT"
}

cmd_start() {
    local root="$1" sample="$2" tls="$3" require_tls="$4"
    command -v mariadbd >/dev/null || die "mariadbd not found: run scripts/setup-deps.sh"
    command -v mariadb-install-db >/dev/null || die "mariadb-install-db not found: run scripts/setup-deps.sh"

    mkdir -p "$root"
    root="$(cd "$root" && pwd)"
    local name
    for name in "${SERVERS[@]}"; do
        if [ -n "$(server_pid "$root/$name")" ]; then
            die "a sandbox is already running in $root; run: $0 stop $root"
        fi
    done
    case "$root" in
    *[[:space:]]*) die "the folder must not contain blanks (mariadb-install-db cannot handle them): $root" ;;
    esac
    remove_socket_dir "$root"
    rm -rf "${SERVERS[@]/#/$root/}" "$root/env" "$root/tls"
    # Whatever ends the start early (an error, Ctrl-C) stops what it started.
    SANDBOX_ROOT="$root"
    trap 'abandon_start' EXIT
    trap 'exit 130' INT TERM
    # A Unix socket path must fit in 107 bytes: under a deep DIR the sockets go
    # to a short private folder in /tmp, removed again by "stop".
    local sockroot="$root"
    if [ "${#root}" -gt 80 ]; then
        sockroot="$(mktemp -d /tmp/quorvel-sock.XXXXXX)"
        echo "$sockroot" >"$root/socket-dir"
    fi
    for name in "${SERVERS[@]}"; do
        mkdir -p "$root/$name/tmp"
        if [ "$sockroot" = "$root" ]; then
            echo "$root/$name/mariadbd.sock" >"$root/$name/socket"
        else
            echo "$sockroot/$name.sock" >"$root/$name/socket"
        fi
    done

    # One system-table install, copied: the two servers start from identical data.
    local log="$root/directory/install.log"
    # shellcheck disable=SC2046
    if ! mariadb-install-db --no-defaults $(user_option) --datadir="$root/directory/data" \
        --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve \
        >"$log" 2>&1; then
        echo "mariadb-sandbox: mariadb-install-db failed" >&2
        show_log_tail "$log"
        exit 1
    fi
    cp -a "$root/directory/data" "$root/company/data"

    local server_options=()
    if [ "$tls" = 1 ]; then
        bash "$REPO/scripts/make-test-cert.sh" "$root/tls"
        server_options+=(--ssl-ca="$root/tls/ca.pem" --ssl-cert="$root/tls/server-cert.pem"
            --ssl-key="$root/tls/server-key.pem")
        [ "$require_tls" = 0 ] || server_options+=(--require-secure-transport=ON)
        CLIENT_TLS=(--ssl --ssl-ca="$root/tls/ca.pem" --ssl-verify-server-cert)
    fi

    declare -A port
    for name in "${SERVERS[@]}"; do
        port[$name]="$(start_server "$name" "$root/$name" "${server_options[@]}")"
    done
    for name in "${SERVERS[@]}"; do
        prepare_server "$name" "$root/$name"
    done
    if [ "$sample" = 1 ]; then
        for name in "${SERVERS[@]}"; do
            root_sql "$(socket_of "$root/$name")" --default-character-set=utf8mb4 \
                <"$REPO/db/sample-data.sql"
        done
    fi
    for name in "${SERVERS[@]}"; do
        check_account "$name" "${port[$name]}"
    done
    trap - EXIT INT TERM

    # Paths are shell-quoted only when they need it (a blank, a quote).
    {
        echo "export QUORVEL_DIRECTORY_HOST=127.0.0.1"
        echo "export QUORVEL_DIRECTORY_PORT=${port[directory]}"
        echo "export QUORVEL_DB_PORT=${port[company]}"
        printf 'export QUORVEL_SANDBOX_DIR=%q\n' "$root"
        printf 'export QUORVEL_SANDBOX_DIRECTORY_SOCKET=%q\n' "$(socket_of "$root/directory")"
        printf 'export QUORVEL_SANDBOX_COMPANY_SOCKET=%q\n' "$(socket_of "$root/company")"
        [ "$tls" = 0 ] || printf 'export QUORVEL_SANDBOX_CA=%q\n' "$root/tls/ca.pem"
    } >"$root/env"
    echo "mariadb-sandbox: directory server on 127.0.0.1:${port[directory]}, company server on 127.0.0.1:${port[company]}"
    echo "mariadb-sandbox: source $root/env"
}

remove_socket_dir() {
    local root="$1" dir
    [ -f "$root/socket-dir" ] || return 0
    dir="$(cat "$root/socket-dir")"
    case "$dir" in
    /tmp/quorvel-sock.*) rm -rf "$dir" ;;
    esac
    rm -f "$root/socket-dir"
}

cmd_stop() {
    local root="$1"
    [ -d "$root" ] || return 0
    root="$(cd "$root" && pwd)"
    local name
    for name in "${SERVERS[@]}"; do
        [ -d "$root/$name" ] && request_stop "$root/$name"
    done
    for name in "${SERVERS[@]}"; do
        [ -d "$root/$name" ] && wait_stopped "$root/$name"
    done
    remove_socket_dir "$root"
    return 0
}

[ $# -ge 2 ] || usage
case "$1" in
start)
    sample=0 tls=0 require_tls=0
    for option in "${@:3}"; do
        case "$option" in
        --sample) sample=1 ;;
        --tls) tls=1 ;;
        --require-tls) tls=1 require_tls=1 ;;
        *) usage ;;
        esac
    done
    cmd_start "$2" "$sample" "$tls" "$require_tls"
    ;;
stop)
    [ $# -eq 2 ] || usage
    cmd_stop "$2"
    ;;
*) usage ;;
esac
