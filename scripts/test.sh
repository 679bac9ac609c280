#!/usr/bin/env bash
# Builds Quorvel and runs all tests against a throw-away MariaDB sandbox.
#   scripts/test.sh [--sanitize] [ctest options]     e.g. scripts/test.sh -L unit
# Build folder: build (or $QUORVEL_BUILD_DIR, relative to the repository).
# --sanitize builds into build-asan (or $QUORVEL_ASAN_BUILD_DIR) with
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, and any
# finding fails the run. Exits non-zero on any failure.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
REPO="$(pwd)"
BUILD_DIR="${QUORVEL_BUILD_DIR:-build}"
CMAKE_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
    shift
    BUILD_DIR="${QUORVEL_ASAN_BUILD_DIR:-build-asan}"
    CMAKE_OPTIONS+=(-DQUORVEL_SANITIZE=ON)
    # Stop at the first finding with a stack, and let no leak pass. The
    # suppressions name only leaks inside system libraries (see the file).
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    export LSAN_OPTIONS="suppressions=$REPO/tests/sanitize/lsan.supp:print_suppressions=0"
fi
if command -v ccache >/dev/null; then
    CMAKE_OPTIONS+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths inside the repository count as relative, so another clone of the
    # same sources reuses the cache.
    export CCACHE_BASEDIR="$REPO"
fi

bash scripts/setup-deps.sh
cmake -S . -B "$BUILD_DIR" "${CMAKE_OPTIONS[@]}"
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
