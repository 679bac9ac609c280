#!/usr/bin/env bash
# The customer's past at the server: the past line's statement and the number
# history window's statement for 100 numbers on a large company database, with
# and without the indexes on ring (number) and sms (number), and the tally of
# today for an agent with 800 calls today. Times are the server's own
# (SHOW PROFILES), median / min / max of 100 statements (20 for the tally).
#
#   bench/run-past-bench.sh            seeds a throw-away sandbox (10,000,000 calls over
#                                      1,000 agents, 1,000,000 incoming calls and messages)
#   QUORVEL_BENCH_CALLS=1000000 ...    a smaller database
#   QUORVEL_BENCH_SANDBOX=DIR ...      an already seeded sandbox (kept afterwards)
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
REPO="$(pwd)"
BUILD_DIR="${QUORVEL_BUILD_DIR:-build-bench}"
CALLS="${QUORVEL_BENCH_CALLS:-10000000}"
INCOMING="${QUORVEL_BENCH_INCOMING:-$((CALLS / 10))}"
AGENTS=1000

bash scripts/setup-deps.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j2 --target past_statements
STATEMENTS="$BUILD_DIR/bench/past_statements"

if [ -n "${QUORVEL_BENCH_SANDBOX:-}" ]; then
    SANDBOX="$QUORVEL_BENCH_SANDBOX"
    SEED=0
else
    SANDBOX="$(mktemp -d /tmp/quorvel-past-bench.XXXXXX)"
    SEED=1
    cleanup() {
        bash "$REPO/scripts/mariadb-sandbox.sh" stop "$SANDBOX" || true
        rm -rf "$SANDBOX"
    }
    trap cleanup EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    bash scripts/mariadb-sandbox.sh start "$SANDBOX"
fi
# shellcheck source=/dev/null
source "$SANDBOX/env"
# Statements as the console sends them: code page 949 on an euckr connection.
sql() {
    mariadb --no-defaults --protocol=socket --socket="$QUORVEL_SANDBOX_COMPANY_SOCKET" -uroot \
        --default-character-set=euckr "$@"
}
# The seeding, written here in UTF-8.
sqlu() {
    mariadb --no-defaults --protocol=socket --socket="$QUORVEL_SANDBOX_COMPANY_SOCKET" -uroot \
        --default-character-set=utf8mb4 "$@"
}

# The customer number of call n: a quarter as many customers as calls, each
# called about four times; the same options give the same rows.
CUSTOMERS=$((CALLS / 4))
number_of() {
    echo "CONCAT('010', LPAD(MOD($1 * 2654435761, $CUSTOMERS) * 37 + 10000000, 8, '0'))"
}

if [ "$SEED" = 1 ]; then
    echo "run-past-bench: seeding $CALLS calls over $AGENTS agents, $INCOMING incoming calls and messages"
    sqlu -e "SET GLOBAL innodb_buffer_pool_size = 2048 * 1024 * 1024;" || true
    sqlu zarndata <<SQL
INSERT INTO result (Id, item) VALUES (1,'상담완료'),(2,'재통화예약'),(3,'관심없음'),(4,'가입완료'),(5,'결번'),(6,'부재');
ALTER TABLE called DROP KEY ix_called_number_id, DROP KEY ix_called_ucode_date;
ALTER TABLE ring DROP KEY ix_ring_ucode_date, DROP KEY ix_ring_number;
ALTER TABLE sms DROP KEY ix_sms_ucode_date, DROP KEY ix_sms_number;
SQL
    from=1
    while [ "$from" -le "$CALLS" ]; do
        to=$((from + 999999)); [ "$to" -le "$CALLS" ] || to="$CALLS"
        sqlu zarndata -e "
INSERT INTO called (Id, ucode, date, time, number, calltime, recfile, result, note)
SELECT s.seq, CONCAT('G', LPAD(1 + MOD(s.seq - 1, $AGENTS), 4, '0')),
       DATE_SUB(CURDATE(), INTERVAL 364 - FLOOR((s.seq - 1) * 365 / $CALLS) DAY),
       SEC_TO_TIME(32400 + MOD(s.seq * 7, 32400)), $(number_of s.seq), MOD(s.seq * 37, 600), '',
       1 + MOD(s.seq * 13, 7),
       ELT(1 + MOD(s.seq, 5), '', '부재중. 내일 오전 재통화 예정.', '요금제 변경 문의.\n5G 슬림 안내 완료.',
           '관심 없다고 하심.', '고객님 요청: 오후 3시 이후 다시 전화.')
FROM seq_${from}_to_${to} s;"
        echo "run-past-bench: called $to / $CALLS"
        from=$((to + 1))
    done
    for table in ring sms; do
        extra=""; values=""
        if [ "$table" = sms ]; then extra=", content, done"; values=", '오후에 다시 연락 주세요.', 0"; fi
        sqlu zarndata -e "
INSERT INTO $table (Id, ucode, date, time, number$extra)
SELECT s.seq, CONCAT('G', LPAD(1 + MOD(s.seq - 1, $AGENTS), 4, '0')),
       DATE_SUB(CURDATE(), INTERVAL 364 - FLOOR((s.seq - 1) * 365 / $INCOMING) DAY),
       SEC_TO_TIME(32400 + MOD(s.seq * 11, 32400)), $(number_of "(1 + MOD(s.seq * 7919, $CALLS))")$values
FROM seq_1_to_${INCOMING} s;"
        echo "run-past-bench: $table $INCOMING"
    done
    # One agent with 800 calls today, after everything else (the largest Ids).
    sqlu zarndata -e "
INSERT INTO called (ucode, date, time, number, calltime, recfile, result, note)
SELECT 'B0800', CURDATE(), SEC_TO_TIME(32400 + s.seq * 30), $(number_of s.seq), MOD(s.seq * 37, 600), '',
       1 + MOD(s.seq, 6), '' FROM seq_1_to_800 s;
ALTER TABLE called ADD KEY ix_called_number_id (number, Id), ADD KEY ix_called_ucode_date (ucode, date);
ALTER TABLE ring ADD KEY ix_ring_ucode_date (ucode, date), ADD KEY ix_ring_number (number);
ALTER TABLE sms ADD KEY ix_sms_ucode_date (ucode, date), ADD KEY ix_sms_number (number);
ANALYZE TABLE called, ring, sms;" >/dev/null
fi

# 100 numbers that were called, spread over the table.
numbers=$(sql -N zarndata -e "
SELECT number FROM called WHERE Id IN (SELECT 1 + MOD(s.seq * 99991, $CALLS) FROM seq_1_to_100 s);" | head -100)

# Runs the statements on stdin (sent in code page 949, as the console sends
# them) with the server's profiler; prints
# "median min max" in milliseconds of their server-side durations.
profile() {
    { echo "SET profiling = 1; SET profiling_history_size = 100;"
      while IFS= read -r statement; do echo "$statement"; done
      echo "SELECT 'profiles follow';"
      echo "SHOW PROFILES;"; } |
        iconv -f UTF-8 -t CP949 | sql -N zarndata |
        awk -F'\t' '$0 == "profiles follow" { on = 1; next }
                    on && NF == 3 && $3 !~ /^SET / && $3 !~ /profiles follow/ { print $2 * 1000 }' |
        sort -n | awk '{ v[NR] = $1 } END { printf "%.3f %.3f %.3f %d\n", v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}

report() {
    read -r median min max n <<<"$2"
    printf '%-44s %9s %9s %9s %5s\n' "$1" "$median" "$min" "$max" "$n"
}

echo
echo "Server time in ms (SHOW PROFILES): median, min, max, statements"
printf '%-44s %9s %9s %9s %5s\n' "" median min max n
# shellcheck disable=SC2086
report "past line, all indexes" "$("$STATEMENTS" line $numbers | profile)"
# shellcheck disable=SC2086
report "history window, all indexes" "$("$STATEMENTS" history $numbers | profile)"
report "tally, 800 calls today" "$(for _ in $(seq 20); do "$STATEMENTS" tally B0800; done | profile)"
sql zarndata -e "ALTER TABLE ring DROP KEY ix_ring_number; ALTER TABLE sms DROP KEY ix_sms_number;"
# shellcheck disable=SC2086
report "past line, no ring/sms number index" "$("$STATEMENTS" line $numbers | profile)"
# shellcheck disable=SC2086
report "history window, no ring/sms number index" "$("$STATEMENTS" history $numbers | profile)"
sql zarndata -e "ALTER TABLE ring ADD KEY ix_ring_number (number); ALTER TABLE sms ADD KEY ix_sms_number (number);"
echo "rows: called $(sql -N zarndata -e 'SELECT COUNT(*) FROM called'), ring $(sql -N zarndata -e 'SELECT COUNT(*) FROM ring'), sms $(sql -N zarndata -e 'SELECT COUNT(*) FROM sms')"
