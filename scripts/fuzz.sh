#!/usr/bin/env bash
# Fuzzes the link message reader and the settings file reader with libFuzzer.
#   scripts/fuzz.sh [SECONDS]     time per target, default 60 (or $QUORVEL_FUZZ_SECONDS)
# Builds tests/fuzz with clang into build-fuzz (or $QUORVEL_FUZZ_BUILD_DIR),
# starts each target from its seed corpus in tests/fuzz/corpus and fails on
# any crash, sanitizer finding or broken round trip. The seed corpus in the
# repository is only read; new inputs go to a temporary folder.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
REPO="$(pwd)"
SECONDS_PER_TARGET="${1:-${QUORVEL_FUZZ_SECONDS:-60}}"
BUILD_DIR="${QUORVEL_FUZZ_BUILD_DIR:-build-fuzz}"

bash scripts/setup-deps.sh
LAUNCHER=()
if command -v ccache >/dev/null; then
    LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S tests/fuzz -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${LAUNCHER[@]}"
cmake --build "$BUILD_DIR" -j"$(nproc)"

WORK="$(mktemp -d "/tmp/quorvel-fuzz.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$REPO/tests/sanitize/lsan.supp:print_suppressions=0"
status=0
for target in link_reader:link settings_reader:settings; do
    name="fuzz_${target%%:*}"
    corpus="${target##*:}"
    mkdir -p "$WORK/$corpus" "$WORK/artifacts-$corpus"
    echo "fuzz: $name for ${SECONDS_PER_TARGET}s"
    if ! "$BUILD_DIR/$name" "$WORK/$corpus" "tests/fuzz/corpus/$corpus" \
        -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$WORK/artifacts-$corpus/" -print_final_stats=1 >"$WORK/$name.log" 2>&1; then
        tail -n 60 "$WORK/$name.log"
        for crash in "$WORK/artifacts-$corpus"/*; do
            [ -e "$crash" ] || continue
            echo "fuzz: $name failing input (base64): $(base64 -w0 "$crash")"
        done
        status=1
    else
        grep -E "^stat::number_of_executed_units|^Done" "$WORK/$name.log" || true
    fi
done
exit "$status"
