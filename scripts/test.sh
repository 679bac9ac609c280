#!/usr/bin/env bash
# Builds Quorvel and runs all tests against a throw-away MariaDB sandbox.
#   scripts/test.sh [ctest options]     e.g. scripts/test.sh -L unit
# Build folder: build (or $QUORVEL_BUILD_DIR, relative to the repository). Exits non-zero on any failure.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
REPO="$(pwd)"
BUILD_DIR="${QUORVEL_BUILD_DIR:-build}"

bash scripts/setup-deps.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j"$(nproc)"

SANDBOX="$(mktemp -d "/tmp/quorvel-test.XXXXXX")"
cleanup() {
    bash "$REPO/scripts/mariadb-sandbox.sh" stop "$SANDBOX" || true
    rm -rf "$SANDBOX"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bash scripts/mariadb-sandbox.sh start "$SANDBOX" --sample
# shellcheck source=/dev/null
source "$SANDBOX/env"
# Integration tests fail, rather than skip, if the endpoints go missing.
export QUORVEL_SANDBOX_REQUIRED=1

cd "$BUILD_DIR"
ctest --output-on-failure "$@"
