#!/usr/bin/env bash
# N simulated agents against a large company database for MINUTES.
#
#   bench/run-agents-bench.sh N MINUTES [bench_agents options]   e.g. 200 2 --think-ms 2000
#
# Environment:
#   QUORVEL_BENCH_DIR     a sandbox already seeded by bench/seed-company.sh, reused and
#                         left running (default: a new one in /tmp, seeded first, which
#                         takes a few minutes, and removed at the end)
#   QUORVEL_BENCH_INDEXES on (default): the indexes db/company.sql recommends;
#                         off: primary keys only (the indexes are dropped for the run and
#                         built again afterwards)
#   QUORVEL_GALERA_DIR    a cluster started by scripts/galera-cluster.sh start DIR --seed:
#                         the agents spread over its three nodes (the sign-ins still go to
#                         the sandbox's directory server)
#   QUORVEL_KILL_NODE     with a cluster: SIGKILL this node (1..3) QUORVEL_KILL_AFTER
#                         seconds (default 30) into the run, and start it again at the end
#   QUORVEL_BENCH_BOOK    shared: phone without ucode (one book for the company);
#                         per-agent: phone with ucode and its index, each seeded contact
#                         given to one agent (default: the table as it is)
#   QUORVEL_BENCH_DURABLE 1 (default): the single server runs as a production server does,
#                         every commit flushed (innodb_flush_log_at_trx_commit=1) and the
#                         binary log on and synced (sync_binlog=1); it is restarted so when it
#                         is not. 0: the sandbox's lazy flushing, no binary log
#   QUORVEL_BENCH_COLD    1: the single server is restarted with its buffer pool empty (not
#                         loaded from the last dump) right before the run
#   QUORVEL_BUILD_DIR     build folder (default build-bench, Release); with
#   QUORVEL_BENCH_NO_BUILD=1 the driver already built there is used as it is
# bench_agents options: --warmup S (default 60) before the figures start, --think-ms,
# --book-every, --no-lookup-connection, --seed (bench_agents --help).
# At the end the rows the run wrote are counted in the database, table by table, on every
# server: every change the driver saw succeed is there once, none twice.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
[ $# -ge 2 ] || {
    sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}
AGENTS="$1"
MINUTES="$2"
shift 2
BUILD_DIR="${QUORVEL_BUILD_DIR:-build-bench}"
INDEXES="${QUORVEL_BENCH_INDEXES:-on}"
DURABLE="${QUORVEL_BENCH_DURABLE:-1}"
REPO="$PWD"
TOOL=run-agents-bench
START_TIMEOUT=300 # a server loading or recovering a large data set
STOP_TIMEOUT=300
die() {
    echo "$TOOL: $*" >&2
    exit 1
}
# shellcheck source=scripts/mariadb-lib.sh
source scripts/mariadb-lib.sh

if [ -z "${QUORVEL_BENCH_NO_BUILD:-}" ]; then
    bash scripts/setup-deps.sh
    cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON >/dev/null
    cmake --build "$BUILD_DIR" -j2 --target bench_agents
fi

SANDBOX="${QUORVEL_BENCH_DIR:-}"
OWN_SANDBOX=0
KILLER=""
COMPANY_SOCKET=""
cleanup() {
    [ -z "$KILLER" ] || kill "$KILLER" 2>/dev/null || true
    if [ "$INDEXES" = off ] && [ -n "$COMPANY_SOCKET" ]; then
        echo "run-agents-bench: building the indexes again"
        bash bench/seed-company.sh --socket "$COMPANY_SOCKET" --indexes on || true
    fi
    if [ "$OWN_SANDBOX" = 1 ]; then
        bash scripts/mariadb-sandbox.sh stop "$SANDBOX" || true
        rm -rf "$SANDBOX"
    fi
}
if [ -z "$SANDBOX" ]; then
    SANDBOX="$(mktemp -d /tmp/quorvel-agents.XXXXXX)"
    OWN_SANDBOX=1
fi
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if [ ! -f "$SANDBOX/env" ]; then
    bash scripts/mariadb-sandbox.sh start "$SANDBOX"
    nice bash bench/seed-company.sh "$SANDBOX"
fi
# shellcheck source=/dev/null
source "$SANDBOX/env"

root_sql() {
    mariadb --no-defaults --protocol=socket --socket="$1" -uroot --default-character-set=utf8mb4 "${@:2}"
}

if [ -n "${QUORVEL_GALERA_DIR:-}" ]; then
    # shellcheck source=/dev/null
    source "$QUORVEL_GALERA_DIR/env"
    IFS=, read -r -a ports <<<"$QUORVEL_GALERA_PORTS"
    IFS=, read -r -a sockets <<<"$QUORVEL_GALERA_SOCKETS"
    SERVERS=""
    PIDS=""
    for i in "${!ports[@]}"; do
        SERVERS+="${SERVERS:+,}127.0.0.1:${ports[$i]}"
        PIDS+="${PIDS:+,}$(tr -dc '0-9' <"$QUORVEL_GALERA_DIR/node$((i + 1))/mariadbd.pid")"
    done
    COMPANY_SOCKET="${sockets[0]}"
    SPREAD=(--spread)
    ALL_SOCKETS=("${sockets[@]}")
else
    SERVERS="127.0.0.1:$QUORVEL_DB_PORT"
    PIDS="$(tr -dc '0-9' <"$QUORVEL_SANDBOX_DIR/company/mariadbd.pid")"
    COMPANY_SOCKET="$QUORVEL_SANDBOX_COMPANY_SOCKET"
    SPREAD=()
    ALL_SOCKETS=("$COMPANY_SOCKET")
fi

# The single server restarted with the run's settings: durable commits, a
# buffer pool that holds the data set, and (cold) nothing loaded into it.
if [ -z "${QUORVEL_GALERA_DIR:-}" ]; then
    flushing="$(root_sql "$COMPANY_SOCKET" -N -B -e "SELECT CONCAT(@@innodb_flush_log_at_trx_commit, IF(@@log_bin, 1, 0));")"
    want=02
    [ "$DURABLE" = 1 ] && want=11
    if [ "$flushing" != "$want" ] || [ "${QUORVEL_BENCH_COLD:-0}" = 1 ]; then
        options=(--innodb-buffer-pool-size=2G --innodb-log-file-size=1G --max-connections=$((AGENTS * 2 + 200)))
        if [ "$DURABLE" = 1 ]; then
            options+=(--innodb-flush-log-at-trx-commit=1 --log-bin=company-bin --server-id=1 --sync-binlog=1)
        fi
        [ "${QUORVEL_BENCH_COLD:-0}" = 1 ] && options+=(--innodb-buffer-pool-load-at-startup=OFF)
        echo "$TOOL: restarting the company server: ${options[*]}"
        stop_server "$QUORVEL_SANDBOX_DIR/company"
        launch "$QUORVEL_SANDBOX_DIR/company" "$QUORVEL_DB_PORT" "${options[@]}" || die "the company server did not start again"
        PIDS="$(tr -dc '0-9' <"$QUORVEL_SANDBOX_DIR/company/mariadbd.pid")"
    fi
fi
for s in "${ALL_SOCKETS[@]}"; do
    root_sql "$s" -e "SET GLOBAL max_connections = $((AGENTS * 2 + 200));"
done
bash bench/seed-company.sh --socket "$COMPANY_SOCKET" --indexes "$INDEXES"
[ -z "${QUORVEL_BENCH_BOOK:-}" ] || bash bench/seed-company.sh --socket "$COMPANY_SOCKET" --book "$QUORVEL_BENCH_BOOK"
echo "$TOOL: server: $(root_sql "$COMPANY_SOCKET" -N -B -e "SELECT CONCAT('flush at commit ', @@innodb_flush_log_at_trx_commit,
    ', binary log ', IF(@@log_bin, CONCAT('on, sync_binlog ', @@sync_binlog), 'off'), ', buffer pool ',
    @@innodb_buffer_pool_size DIV 1048576, ' MiB, ', (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS
    WHERE VARIABLE_NAME = 'INNODB_BUFFER_POOL_PAGES_DATA'), ' pages in it, phone ',
    IF((SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = 'zarndata' AND TABLE_NAME = 'phone'
        AND COLUMN_NAME = 'ucode'), 'with ucode (a book per agent)', 'without ucode (one shared book)'));")"
# The incoming rows carry no tag: the run's rows are those above the largest Id before it.
read -r RING_BEFORE SMS_BEFORE < <(root_sql "$COMPANY_SOCKET" -N -B zarndata -e \
    "SELECT (SELECT COALESCE(MAX(Id), 0) FROM ring), (SELECT COALESCE(MAX(Id), 0) FROM sms);")

TAG="ld$(date +%s)"
if [ -n "${QUORVEL_KILL_NODE:-}" ]; then
    [ -n "${QUORVEL_GALERA_DIR:-}" ] || {
        echo "run-agents-bench: QUORVEL_KILL_NODE needs QUORVEL_GALERA_DIR" >&2
        exit 2
    }
    (
        sleep "${QUORVEL_KILL_AFTER:-30}"
        echo "run-agents-bench: killing node $QUORVEL_KILL_NODE at $(date +%T)" >&2
        bash scripts/galera-cluster.sh kill-node "$QUORVEL_GALERA_DIR" "$QUORVEL_KILL_NODE" >&2
    ) &
    KILLER=$!
fi

echo "run-agents-bench: $AGENTS agents, $MINUTES min, indexes $INDEXES, servers $SERVERS, run $TAG"
echo "run-agents-bench: load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
rc=0
OUT="$(mktemp /tmp/quorvel-agents-out.XXXXXX)"
"$BUILD_DIR/bench/bench_agents" --agents "$AGENTS" --seconds "$(awk -v m="$MINUTES" 'BEGIN { print m * 60 }')" --servers "$SERVERS" \
    "${SPREAD[@]}" --server-pid "$PIDS" --run-tag "$TAG" "$@" | tee "$OUT" || rc=$?
echo "run-agents-bench: load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
KILLER=""

# Every change is in the database once: the rows this run wrote, table by table,
# against the changes the driver saw succeed (and fail), and any row twice.
check_sql="SELECT 'called', COUNT(*), COUNT(*) - COUNT(DISTINCT recfile) FROM called WHERE recfile LIKE '${TAG}\\_%'
  UNION ALL SELECT 'ring', COUNT(*), COUNT(*) - COUNT(DISTINCT number) FROM ring WHERE Id > $RING_BEFORE
  UNION ALL SELECT 'sms', COUNT(*), COUNT(*) - COUNT(DISTINCT number) FROM sms WHERE Id > $SMS_BEFORE
     AND content LIKE '${TAG} %'
  UNION ALL SELECT 'phone', COUNT(*), COUNT(*) - COUNT(DISTINCT note) FROM phone WHERE note LIKE '${TAG}\\_%';"
seen="$(grep '^rows:' "$OUT" | tail -1)"
rm -f "$OUT"
for s in "${ALL_SOCKETS[@]}"; do
    if ! root_sql "$s" -N -B zarndata -e "$check_sql" >/tmp/quorvel-agents-check.$$ 2>/dev/null; then
        echo "run-agents-bench: row check ($s): the server did not answer"
        rc=1
        continue
    fi
    while read -r table stored twice; do
        ok="$(awk -v t="$table" '{ for (i = 2; i < NF; i += 3) if ($i == t) print $(i + 1) }' <<<"$seen")"
        failed="$(awk -v t="$table" '{ for (i = 2; i < NF; i += 3) if ($i == t) print $(i + 2) }' <<<"$seen")"
        verdict=ok
        if [ "$twice" != 0 ] || [ "$stored" -lt "${ok:-0}" ] || [ "$stored" -gt $((${ok:-0} + ${failed:-0})) ]; then
            verdict=WRONG
            rc=1
        fi
        echo "run-agents-bench: row check ($s): $table: ${ok:-?} changes succeeded, ${failed:-?} failed;" \
            "$stored rows in the database, $twice twice: $verdict"
    done </tmp/quorvel-agents-check.$$
done
rm -f /tmp/quorvel-agents-check.$$

if [ -n "${QUORVEL_KILL_NODE:-}" ]; then
    bash scripts/galera-cluster.sh start-node "$QUORVEL_GALERA_DIR" "$QUORVEL_KILL_NODE" || rc=1
fi
exit "$rc"
