#!/usr/bin/env bash
# Builds and runs the window-latency and first-screen benchmark on a throw-away sandbox.
#   bench/run-window-bench.sh
#   bench/run-window-bench.sh bench_lookup   the past line while a million-row view reloads
#                                            (QUORVEL_BENCH_ROWS, QUORVEL_BENCH_REPS as below)
# Environment:
#   QUORVEL_BUILD_DIR     build folder (default build-bench, relative to the repository)
#   QUORVEL_BENCH_ROWS    rows of the outgoing-calls view (default 1000000)
#   QUORVEL_BENCH_REPS    pairs of each measurement (default 3)
#   QUORVEL_BENCH_PAUSE   seconds the server is paused (default 25)
#   QUORVEL_BENCH_PARTS   measurements to run: view,change,export,popup,pause,screen (default all six)
#   QUORVEL_BENCH_SEED    0 reuses the rows of `called` a previous run left
# The sandbox gets a 1 GiB buffer pool so that a million calls stay in memory,
# and is stopped again at the end.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
REPO="$(pwd)"
BUILD_DIR="${QUORVEL_BUILD_DIR:-build-bench}"

bash scripts/setup-deps.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON >/dev/null
BENCH="${1:-bench_window}"
cmake --build "$BUILD_DIR" -j"$(nproc)" --target "$BENCH"

SANDBOX="$(mktemp -d /tmp/quorvel-bench.XXXXXX)"
cleanup() {
    bash "$REPO/scripts/mariadb-sandbox.sh" stop "$SANDBOX" || true
    rm -rf "$SANDBOX"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bash scripts/mariadb-sandbox.sh start "$SANDBOX"
# shellcheck source=/dev/null
source "$SANDBOX/env"
mariadb --no-defaults --protocol=socket --socket="$QUORVEL_SANDBOX_COMPANY_SOCKET" -uroot \
    -e "SET GLOBAL innodb_buffer_pool_size = 1024 * 1024 * 1024;"

cp bench/openpyxl_history_export.py "$BUILD_DIR/bench/"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/$BENCH"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
