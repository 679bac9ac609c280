#!/usr/bin/env bash
# Builds and runs the history-view benchmarks on a throw-away sandbox.
#   bench/run-history-bench.sh [benchmark options]   e.g. --benchmark_filter=called/
# Environment:
#   QUORVEL_BUILD_DIR     build folder (default build-bench, relative to the repository)
#   QUORVEL_BENCH_SIZES   rows of called to measure, ascending (default 10000,100000,1000000)
#   QUORVEL_BENCH_REPS    repetitions of each measurement (default 5, 3 for the largest size)
# The sandbox gets a 1 GiB buffer pool so that a million calls stay in memory,
# and is stopped again at the end.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
REPO="$(pwd)"
BUILD_DIR="${QUORVEL_BUILD_DIR:-build-bench}"

bash scripts/setup-deps.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target bench_history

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

QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/bench_history" --benchmark_color=false "$@"
