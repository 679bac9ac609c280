#!/usr/bin/env bash
# Throw-away MariaDB servers for tests, benchmarks and the demo.
#
#   scripts/mariadb-sandbox.sh start DIR [--sample]
#   scripts/mariadb-sandbox.sh stop DIR
#
# "start" makes two private servers under DIR, both on 127.0.0.1 at free ports:
# the directory server (database zarn) and the company server (database
# zarndata), each with the account kestrova and its password. --sample also
# loads db/sample-data.sql. It then writes DIR/env, to be sourced:
#   QUORVEL_DIRECTORY_HOST, QUORVEL_DIRECTORY_PORT, QUORVEL_DB_PORT,
#   QUORVEL_SANDBOX_DIR, QUORVEL_SANDBOX_DIRECTORY_SOCKET, QUORVEL_SANDBOX_COMPANY_SOCKET
# (root has no password on the sockets, for admin work in tests).
# "stop" shuts both servers down; it is safe to run at any time, and DIR can be
# removed afterwards. No system-wide option file or server is used or touched.
set -euo pipefail

PATH="$PATH:/usr/sbin:/sbin"
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SERVERS=(directory company)
START_TIMEOUT=30 # seconds to wait for a server to accept connections
STOP_TIMEOUT=30  # seconds to wait for a server to exit

die() {
    echo "mariadb-sandbox: $*" >&2
    exit 1
}

usage() {
    echo "usage: $0 start DIR [--sample] | stop DIR" >&2
    exit 2
}

# The account and password each server gives to kestrova.
password_of() {
    case "$1" in
    directory) printf '%s' 'qzt&vor%731046' ;;
    company) printf '%s' 'qzt731046' ;;
    esac
}

schema_of() {
    case "$1" in
    directory) echo "$REPO/db/directory.sql" ;;
    company) echo "$REPO/db/company.sql" ;;
    esac
}

database_of() {
    case "$1" in
    directory) echo zarn ;;
    company) echo zarndata ;;
    esac
}

# mariadbd refuses to run as root unless told so; --user is only allowed for root.
user_option() {
    if [ "$(id -u)" -eq 0 ]; then
        echo "--user=root"
    fi
}

# A random port below the kernel's ephemeral range that nobody listens on.
# Another process may still take it before mariadbd binds; start_server then
# tries another.
free_port() {
    local port
    for _ in $(seq 50); do
        port=$((20000 + (RANDOM * 32768 + RANDOM) % 12000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    die "no free port found on 127.0.0.1"
}

# Root client on a server's socket; never reads an option file.
root_sql() {
    local sock="$1"
    shift
    mariadb --no-defaults --protocol=socket --socket="$sock" -uroot "$@"
}

# The socket path a server folder was started with.
socket_of() {
    cat "$1/socket"
}

pid_alive() {
    [ -n "$1" ] && kill -0 "$1" 2>/dev/null
}

pid_from_file() {
    if [ -f "$1" ]; then
        tr -dc '0-9' <"$1"
    fi
}

show_log_tail() {
    local log="$1"
    if [ -f "$log" ]; then
        echo "--- last lines of $log ---" >&2
        tail -n 25 "$log" >&2
        echo "---" >&2
    fi
}

# Starts mariadbd for one server folder on a given port and waits until it
# answers on its socket. Returns 1 when the server exits early or never answers;
# returns 3 when it exited because the port was taken (the caller retries).
launch() {
    local dir="$1" port="$2"
    local log="$dir/mariadbd.log" sock pidfile="$dir/mariadbd.pid"
    sock="$(socket_of "$dir")"
    : >"$log"
    # Throw-away data: no binary log and lazy log flushing, for fast bulk loads.
    # shellcheck disable=SC2046
    mariadbd --no-defaults $(user_option) \
        --datadir="$dir/data" --socket="$sock" --pid-file="$pidfile" --log-error="$log" \
        --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
        --tmpdir="$dir/tmp" --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
        --innodb-buffer-pool-size=128M --innodb-log-file-size=64M \
        --innodb-flush-log-at-trx-commit=2 --skip-log-bin \
        --max-connections=200 >>"$log" 2>&1 &
    local pid=$!
    echo "$pid" >"$dir/launch.pid"
    local waited=0
    while [ "$waited" -lt $((START_TIMEOUT * 10)) ]; do
        if ! pid_alive "$pid"; then
            wait "$pid" 2>/dev/null || true
            if grep -qiE 'address already in use|do you already have another' "$log"; then
                return 3
            fi
            echo "mariadb-sandbox: mariadbd exited during start" >&2
            return 1
        fi
        if mariadb-admin --no-defaults --protocol=socket --socket="$sock" -uroot \
            --connect-timeout=1 ping >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    echo "mariadb-sandbox: no answer within ${START_TIMEOUT}s" >&2
    return 1
}

# Starts one server, picking another free port if the first one got taken in
# the meantime. Prints the port.
start_server() {
    local name="$1" dir="$2"
    local rc port
    for _ in 1 2 3 4 5 6 7 8; do
        port="$(free_port)"
        rc=0
        launch "$dir" "$port" || rc=$?
        if [ "$rc" -eq 0 ]; then
            echo "$port" >"$dir/port"
            echo "$port"
            return 0
        fi
        if [ "$rc" -ne 3 ]; then
            break
        fi
        echo "mariadb-sandbox: port $port of the $name server was taken, trying another" >&2
    done
    echo "mariadb-sandbox: the $name server did not start" >&2
    show_log_tail "$dir/mariadbd.log"
    stop_server "$dir" >/dev/null 2>&1 || true
    return 1
}

# Removes the anonymous accounts (they shadow kestrova@'%' for some hosts),
# creates kestrova and loads the schema.
prepare_server() {
    local name="$1" dir="$2"
    local sock db pw
    sock="$(socket_of "$dir")"
    db="$(database_of "$name")"
    pw="$(password_of "$name")"
    root_sql "$sock" --default-character-set=utf8mb4 <"$(schema_of "$name")"
    local anon
    anon="$(root_sql "$sock" -N -B -e "SELECT CONCAT(QUOTE(User),'@',QUOTE(Host)) FROM mysql.user WHERE User=''")"
    local statements=""
    local a
    for a in $anon; do
        statements+="DROP USER $a;"
    done
    root_sql "$sock" <<SQL
$statements
CREATE USER 'kestrova'@'%' IDENTIFIED BY '$pw';
CREATE USER 'kestrova'@'localhost' IDENTIFIED BY '$pw';
GRANT ALL PRIVILEGES ON \`$db\`.* TO 'kestrova'@'%';
GRANT ALL PRIVILEGES ON \`$db\`.* TO 'kestrova'@'localhost';
FLUSH PRIVILEGES;
SQL
}

# Checks that kestrova reaches its database over TCP, as the console does.
check_account() {
    local name="$1" port="$2"
    local pw db
    pw="$(password_of "$name")"
    db="$(database_of "$name")"
    if ! mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P"$port" -ukestrova -p"$pw" \
        --connect-timeout=5 "$db" -N -B -e 'SELECT 1' >/dev/null; then
        die "kestrova cannot sign in to the $name server on 127.0.0.1:$port"
    fi
}

# The pid of a folder's running server, or nothing. Only a process that really
# is the mariadbd of this folder counts, so a stale pid file never hits another.
server_pid() {
    local dir="$1" pid
    pid="$(pid_from_file "$dir/mariadbd.pid")"
    [ -n "$pid" ] || pid="$(pid_from_file "$dir/launch.pid")"
    if pid_alive "$pid" &&
        tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "--datadir=$dir/data "; then
        echo "$pid"
    fi
}

# Asks a folder's server to shut down (SIGTERM is mariadbd's normal shutdown);
# does not wait.
request_stop() {
    local pid
    pid="$(server_pid "$1")"
    [ -z "$pid" ] || kill -TERM "$pid" 2>/dev/null || true
}

# Waits for a folder's server to exit, killing it after the bounded wait.
wait_stopped() {
    local dir="$1" pid waited=0
    pid="$(server_pid "$dir")"
    if [ -n "$pid" ]; then
        while pid_alive "$pid" && [ "$waited" -lt $((STOP_TIMEOUT * 10)) ]; do
            sleep 0.1
            waited=$((waited + 1))
        done
        if pid_alive "$pid"; then
            echo "mariadb-sandbox: server $pid did not stop within ${STOP_TIMEOUT}s; killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
            sleep 0.2
        fi
    fi
    rm -f "$dir/mariadbd.pid" "$dir/launch.pid"
}

stop_server() {
    request_stop "$1"
    wait_stopped "$1"
}

abandon_start() {
    local n
    for n in "${SERVERS[@]}"; do
        stop_server "$SANDBOX_ROOT/$n" >/dev/null 2>&1 || true
    done
    remove_socket_dir "$SANDBOX_ROOT"
}

cmd_start() {
    local root="$1" sample="$2"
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
    rm -rf "${SERVERS[@]/#/$root/}" "$root/env"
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

    declare -A port
    for name in "${SERVERS[@]}"; do
        port[$name]="$(start_server "$name" "$root/$name")"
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
    sample=0
    if [ $# -eq 3 ] && [ "$3" = "--sample" ]; then
        sample=1
    elif [ $# -ne 2 ]; then
        usage
    fi
    cmd_start "$2" "$sample"
    ;;
stop)
    [ $# -eq 2 ] || usage
    cmd_stop "$2"
    ;;
*) usage ;;
esac
