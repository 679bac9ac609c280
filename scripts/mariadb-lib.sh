# shellcheck shell=bash
# Helpers shared by scripts/mariadb-sandbox.sh and scripts/galera-cluster.sh;
# sourced, not run. The sourcing script sets TOOL (the name in its messages),
# REPO, START_TIMEOUT and STOP_TIMEOUT, and defines die.
# A server lives in a folder: data/, tmp/, socket (the socket path), port,
# mariadbd.log and mariadbd.pid.

# Starts mariadbd for one server folder on a given port and waits until it
# answers on its socket. Returns 1 when the server exits early or never answers;
# returns 3 when it exited because the port was taken (the caller retries).
# Options after the port go to mariadbd after the sandbox's own.
launch() {
    local dir="$1" port="$2"
    shift 2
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
        --max-connections=200 "$@" >>"$log" 2>&1 &
    local pid=$!
    echo "$pid" >"$dir/launch.pid"
    local waited=0
    while [ "$waited" -lt $((START_TIMEOUT * 10)) ]; do
        if ! pid_alive "$pid"; then
            wait "$pid" 2>/dev/null || true
            if grep -qiE 'address already in use|do you already have another' "$log"; then
                return 3
            fi
            echo "$TOOL: mariadbd exited during start" >&2
            return 1
        fi
        if mariadb-admin --no-defaults --protocol=socket --socket="$sock" -uroot \
            --connect-timeout=1 ping >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    echo "$TOOL: no answer within ${START_TIMEOUT}s" >&2
    return 1
}

# Starts one server, picking another free port if the first one got taken in
# the meantime. Prints the port. Options after the folder go to mariadbd.
start_server() {
    local name="$1" dir="$2"
    shift 2
    local rc port
    for _ in 1 2 3 4 5 6 7 8; do
        port="$(free_port)"
        rc=0
        launch "$dir" "$port" "$@" || rc=$?
        if [ "$rc" -eq 0 ]; then
            echo "$port" >"$dir/port"
            echo "$port"
            return 0
        fi
        if [ "$rc" -ne 3 ]; then
            break
        fi
        echo "$TOOL: port $port of the $name server was taken, trying another" >&2
    done
    echo "$TOOL: the $name server did not start" >&2
    show_log_tail "$dir/mariadbd.log"
    stop_server "$dir" >/dev/null 2>&1 || true
    return 1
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
    # shellcheck disable=SC2153 # CLIENT_TLS is the sourcing script's (may be empty)
    if ! mariadb --no-defaults --protocol=tcp -h127.0.0.1 -P"$port" -ukestrova -p"$pw" \
        ${CLIENT_TLS[@]+"${CLIENT_TLS[@]}"} --connect-timeout=5 "$db" -N -B -e 'SELECT 1' >/dev/null; then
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
            echo "$TOOL: server $pid did not stop within ${STOP_TIMEOUT}s; killing it" >&2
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
