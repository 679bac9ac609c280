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
#   QUORVEL_BUILD_DIR     build folder (default build-bench, Release); with
#   QUORVEL_BENCH_NO_BUILD=1 the driver already built there is used as it is
# At the end the rows the run wrote are counted in the database: every change the
# driver saw succeed is there once, none twice.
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

for s in "${ALL_SOCKETS[@]}"; do
    root_sql "$s" -e "SET GLOBAL max_connections = $((AGENTS + 200));"
done
bash bench/seed-company.sh --socket "$COMPANY_SOCKET" --indexes "$INDEXES"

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
"$BUILD_DIR/bench/bench_agents" --agents "$AGENTS" --seconds "$(awk -v m="$MINUTES" 'BEGIN { print m * 60 }')" --servers "$SERVERS" \
    "${SPREAD[@]}" --server-pid "$PIDS" --run-tag "$TAG" "$@" || rc=$?
echo "run-agents-bench: load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
KILLER=""

# Every change is in the database once: rows written by this run, and any twice.
check_sql="SELECT 'called rows', COUNT(*) FROM called WHERE recfile LIKE '${TAG}\\_%'
  UNION ALL SELECT 'called twice', COUNT(*) FROM (SELECT recfile FROM called WHERE recfile LIKE '${TAG}\\_%'
                                                 GROUP BY recfile HAVING COUNT(*) > 1) d
  UNION ALL SELECT 'phone rows', COUNT(*) FROM phone WHERE note LIKE '${TAG}\\_%'
  UNION ALL SELECT 'phone twice', COUNT(*) FROM (SELECT note FROM phone WHERE note LIKE '${TAG}\\_%'
                                                GROUP BY note HAVING COUNT(*) > 1) d;"
for s in "${ALL_SOCKETS[@]}"; do
    if root_sql "$s" -N -B zarndata -e "$check_sql" >/tmp/quorvel-agents-check.$$ 2>/dev/null; then
        echo "run-agents-bench: in the database ($s): $(tr '\t\n' ': ' </tmp/quorvel-agents-check.$$)"
    fi
done
rm -f /tmp/quorvel-agents-check.$$

if [ -n "${QUORVEL_KILL_NODE:-}" ]; then
    bash scripts/galera-cluster.sh start-node "$QUORVEL_GALERA_DIR" "$QUORVEL_KILL_NODE" || rc=1
fi
exit "$rc"
