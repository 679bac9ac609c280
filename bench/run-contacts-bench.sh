#!/usr/bin/env bash
# Builds and runs the contact-book benchmark on a throw-away sandbox.
# Environment: QUORVEL_BUILD_DIR (default build-bench), QUORVEL_BENCH_ROWS
# (default 100000), QUORVEL_BENCH_REPS (paired runs, default 7).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
REPO="$(pwd)"
BUILD_DIR="${QUORVEL_BUILD_DIR:-build-bench}"

bash scripts/setup-deps.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j2 --target bench_contacts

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
cp bench/openpyxl_export.py "$BUILD_DIR/bench/"
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/bench/bench_contacts" "$@"
