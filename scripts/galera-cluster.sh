#!/usr/bin/env bash
# A throw-away three-node MariaDB Galera cluster holding the company database,
# for the load runs (not used by the tests).
#
#   scripts/galera-cluster.sh start DIR [--sample | --seed [seed options]]
#   scripts/galera-cluster.sh stop DIR
#   scripts/galera-cluster.sh kill-node DIR N     SIGKILL node N (1..3): a node lost
#   scripts/galera-cluster.sh start-node DIR N    node N joins again (state transfer)
#
# "start" installs Debian's galera-4 and rsync when they are missing, then starts
# three mariadbd under DIR/node1..3, all on 127.0.0.1 with their own client,
# replication (gcomm), incremental and snapshot transfer ports. Node 1 founds the
# cluster and gets db/company.sql and the account kestrova as in
# scripts/mariadb-sandbox.sh (--sample: also db/sample-data.sql; --seed: the large
# company of bench/seed-company.sh, options passed on); nodes 2 and 3 then join
# and copy node 1's data by rsync. It writes DIR/env, to be sourced:
#   QUORVEL_DB_PORT (node 1), QUORVEL_GALERA_PORTS (all three, comma-separated),
#   QUORVEL_GALERA_SOCKETS (root, no password), QUORVEL_GALERA_DIR.
# "stop" shuts the nodes down and is safe to run at any time.
set -euo pipefail

PATH="$PATH:/usr/sbin:/sbin"
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
NODES=(node1 node2 node3)
START_TIMEOUT=600 # a joining node copies the whole data set first
STOP_TIMEOUT=60
TOOL=galera-cluster
PROVIDER=/usr/lib/galera/libgalera_smm.so
# shellcheck source=scripts/mariadb-lib.sh
source "$REPO/scripts/mariadb-lib.sh"

die() {
    echo "$TOOL: $*" >&2
    exit 1
}

usage() {
    sed -n '4,8p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

# The cluster's packages; only this command needs them.
install_galera() {
    [ -f "$PROVIDER" ] && command -v rsync >/dev/null && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y --no-install-recommends galera-4 rsync >/dev/null ||
        die "could not install galera-4 and rsync"
}

# mariadbd options of node $1 (1..3) in folder $2; the folder's gcomm, ist and
# sst files hold its ports, chosen once at "start".
wsrep_options() {
    local i="$1" dir="$2" root="$3"
    local peers="" n
    for n in "${NODES[@]}"; do
        peers+="${peers:+,}127.0.0.1:$(cat "$root/$n/gcomm")"
    done
    local gcomm ist sst
    gcomm="$(cat "$dir/gcomm")"
    ist="$(cat "$dir/ist")"
    sst="$(cat "$dir/sst")"
    echo "--wsrep-on=ON --wsrep-provider=$PROVIDER --wsrep-cluster-name=quorvel"
    echo "--wsrep-cluster-address=gcomm://$peers --wsrep-node-name=node$i"
    echo "--wsrep-node-address=127.0.0.1:$gcomm --wsrep-node-incoming-address=127.0.0.1"
    echo "--wsrep-provider-options=gmcast.listen_addr=tcp://127.0.0.1:$gcomm;ist.recv_addr=127.0.0.1:$ist;gcache.size=512M"
    echo "--wsrep-sst-method=rsync --wsrep-sst-receive-address=127.0.0.1:$sst"
    echo "--binlog-format=ROW --innodb-autoinc-lock-mode=2 --wsrep-slave-threads=2"
    echo "--innodb-buffer-pool-size=${QUORVEL_GALERA_BUFFER_POOL_MB:-1024}M --max-connections=1200"
}

# Waits until node folder $1 reports itself part of the cluster and in sync.
wait_synced() {
    local sock waited=0 state=""
    sock="$(socket_of "$1")"
    while [ "$waited" -lt "$START_TIMEOUT" ]; do
        state="$(root_sql "$sock" -N -B -e "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null |
            cut -f2)" || true
        [ "$state" = "Synced" ] && return 0
        sleep 1
        waited=$((waited + 1))
    done
    die "$1 is not in sync after ${START_TIMEOUT}s (state: ${state:-none})"
}

# Starts node $1 (1..3) of cluster folder $2; "new" founds the cluster.
start_node() {
    local i="$1" root="$2" how="${3:-join}" dir
    dir="$root/node$i"
    local -a opts
    # shellcheck disable=SC2207
    opts=($(wsrep_options "$i" "$dir" "$root"))
    [ "$how" = new ] && opts+=(--wsrep-new-cluster)
    start_server "node$i" "$dir" "${opts[@]}" >/dev/null || die "node $i did not start"
    wait_synced "$dir"
}

abandon_start() {
    cmd_stop "$CLUSTER_ROOT" >/dev/null 2>&1 || true
}

cmd_start() {
    local root="$1" load="$2"
    shift 2
    command -v mariadbd >/dev/null || die "mariadbd not found: run scripts/setup-deps.sh"
    install_galera
    mkdir -p "$root"
    root="$(cd "$root" && pwd)"
    [ "${#root}" -le 80 ] || die "the folder path is too long for the nodes' sockets: $root"
    case "$root" in
    *[[:space:]]*) die "the folder must not contain blanks: $root" ;;
    esac
    local n
    for n in "${NODES[@]}"; do
        [ -z "$(server_pid "$root/$n")" ] || die "a cluster is already running in $root; run: $0 stop $root"
    done
    rm -rf "${NODES[@]/#/$root/}" "$root/env"
    CLUSTER_ROOT="$root"
    trap 'abandon_start' EXIT
    trap 'exit 130' INT TERM
    for n in "${NODES[@]}"; do
        mkdir -p "$root/$n/tmp"
        echo "$root/$n/mariadbd.sock" >"$root/$n/socket"
        free_port >"$root/$n/gcomm"
        free_port >"$root/$n/ist"
        free_port >"$root/$n/sst"
    done
    # shellcheck disable=SC2046
    mariadb-install-db --no-defaults $(user_option) --datadir="$root/node1/data" \
        --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve \
        >"$root/node1/install.log" 2>&1 || die "mariadb-install-db failed"
    # The joiners start empty and receive node 1's files. wsrep_sst_rsync's
    # daemon runs as "nobody" when started by root, so the folder is theirs.
    for n in node2 node3; do
        mkdir -p "$root/$n/data"
        [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$root/$n/data"
    done

    start_node 1 "$root" new
    prepare_server company "$root/node1"
    case "$load" in
    sample) root_sql "$(socket_of "$root/node1")" --default-character-set=utf8mb4 <"$REPO/db/sample-data.sql" ;;
    seed) QUORVEL_SEED_UNREPLICATED=1 bash "$REPO/bench/seed-company.sh" --socket "$(socket_of "$root/node1")" "$@" ;;
    esac
    start_node 2 "$root"
    start_node 3 "$root"
    local ports="" socks=""
    for n in "${NODES[@]}"; do
        check_account company "$(cat "$root/$n/port")"
        ports+="${ports:+,}$(cat "$root/$n/port")"
        socks+="${socks:+,}$(socket_of "$root/$n")"
    done
    trap - EXIT INT TERM
    {
        echo "export QUORVEL_DB_PORT=$(cat "$root/node1/port")"
        echo "export QUORVEL_GALERA_PORTS=$ports"
        echo "export QUORVEL_GALERA_SOCKETS=$socks"
        echo "export QUORVEL_GALERA_DIR=$root"
    } >"$root/env"
    echo "$TOOL: three nodes in sync on 127.0.0.1 ports $ports"
    echo "$TOOL: source $root/env"
}

cmd_stop() {
    local root="$1" n
    [ -d "$root" ] || return 0
    root="$(cd "$root" && pwd)"
    # The last node to leave is the one to found the cluster again; stopping
    # them one after another keeps the shutdown orderly.
    for n in node3 node2 node1; do
        [ -d "$root/$n" ] && stop_server "$root/$n"
    done
    return 0
}

node_dir() {
    [[ "$2" =~ ^[123]$ ]] || usage
    [ -d "$1/node$2" ] || die "no node $2 in $1"
    echo "$(cd "$1" && pwd)/node$2"
}

[ $# -ge 2 ] || usage
case "$1" in
start)
    root="$2"
    shift 2
    load=none
    if [ "${1:-}" = --sample ]; then
        load=sample
        shift
    elif [ "${1:-}" = --seed ]; then
        load=seed
        shift
    fi
    [ "$load" = seed ] || [ $# -eq 0 ] || usage
    cmd_start "$root" "$load" "$@"
    ;;
stop)
    [ $# -eq 2 ] || usage
    cmd_stop "$2"
    ;;
kill-node)
    [ $# -eq 3 ] || usage
    dir="$(node_dir "$2" "$3")"
    pid="$(server_pid "$dir")"
    [ -n "$pid" ] || die "node $3 is not running"
    kill -KILL "$pid"
    echo "$TOOL: node $3 (pid $pid) killed"
    ;;
start-node)
    [ $# -eq 3 ] || usage
    dir="$(node_dir "$2" "$3")"
    [ -z "$(server_pid "$dir")" ] || die "node $3 is running"
    root="$(dirname "$dir")"
    opts=()
    # shellcheck disable=SC2207
    opts=($(wsrep_options "$3" "$dir" "$root"))
    # A killed node does not know how far it got; asking InnoDB first (as
    # mysqld_safe does) lets it catch up from the others' write-set cache
    # instead of copying everything again.
    # shellcheck disable=SC2046
    mariadbd --no-defaults $(user_option) --datadir="$dir/data" --tmpdir="$dir/tmp" \
        --log-error="$dir/recover.log" --skip-networking --innodb-buffer-pool-size=128M \
        "${opts[@]}" --wsrep-recover >/dev/null 2>&1 || true
    position="$(sed -n 's/.*WSREP: Recovered position: *//p' "$dir/recover.log" | tail -n 1)"
    [ -z "$position" ] || opts+=("--wsrep-start-position=$position")
    # Should a full copy be needed after all, rsync's daemon runs as "nobody".
    [ "$(id -u)" -ne 0 ] || chown -R nobody:nogroup "$dir/data"
    launch "$dir" "$(cat "$dir/port")" "${opts[@]}" || die "node $3 did not start"
    wait_synced "$dir"
    echo "$TOOL: node $3 is back in sync"
    ;;
*) usage ;;
esac
