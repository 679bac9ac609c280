#!/usr/bin/env bash
# Fills a company database with a large call centre's year, for the load runs.
#
#   bench/seed-company.sh DIR [options]           DIR: a folder started by scripts/mariadb-sandbox.sh
#   bench/seed-company.sh --socket SOCK [options] any server holding db/company.sql, as root on SOCK
#
# Options (defaults in brackets):
#   --agents N               agents, user codes G0001.. [1000]
#   --calls N                rows of called, over the past year, the last ones today [10000000]
#   --incoming N             rows of ring and of sms each [1000000]
#   --contacts-per-agent N   rows of phone per agent (phone has no user code: the whole
#                            company shares one book of agents x N rows) [1000]
#   --directory-socket SOCK  also writes the agents' sign-ins into zarn on that server
#                            (with DIR: the sandbox's directory server)
#   --indexes on|off         only switches the secondary indexes of the history tables
#                            (on: as db/company.sql recommends; off: primary keys only)
#                            on a seeded database, and seeds nothing
#   --book shared|per-agent  only switches the contact book on a seeded database, and
#                            seeds nothing: per-agent adds phone.ucode with its index (as
#                            db/company.sql describes) and gives contact n to agent
#                            1 + (n - 1) mod agents; shared drops the column again
#
# Sign-ins: agentNNNN / pwNNNN (NNNN = 0001..), company S900, user code GNNNN.
# Everything is computed on the server from the row number (INSERT ... SELECT from
# the SEQUENCE engine's seq_A_to_B tables), so the same options give the same rows;
# dates count back from the day of seeding, so "today" always has calls. Text is
# written through a utf8mb4 connection into the euckr tables (Hangul notes, message
# contents, contact names and addresses). The history tables are emptied first.
# About 3 to 6 minutes for the defaults on two cores; it raises the server's buffer
# pool to QUORVEL_SEED_BUFFER_POOL_MB (default 2048) and its redo log to 1 GiB first.
# QUORVEL_SEED_UNREPLICATED=1 seeds a Galera cluster's founding node without
# replicating (scripts/galera-cluster.sh start DIR --seed does; the other nodes
# copy the files when they join).
set -euo pipefail

REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
AGENTS=1000
CALLS=10000000
INCOMING=1000000
CONTACTS=1000
SOCK=""
DIRSOCK=""
INDEXES=""
BOOK=""
CHUNK=1000000

die() {
    echo "seed-company: $*" >&2
    exit 1
}

usage() {
    sed -n '2,20p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

[ $# -ge 1 ] || usage
if [ "${1#--}" = "$1" ]; then
    [ -f "$1/env" ] || die "no sandbox in $1 (no $1/env)"
    # shellcheck source=/dev/null
    source "$1/env"
    SOCK="$QUORVEL_SANDBOX_COMPANY_SOCKET"
    DIRSOCK="$QUORVEL_SANDBOX_DIRECTORY_SOCKET"
    shift
fi
while [ $# -gt 0 ]; do
    case "$1" in
    --agents) AGENTS="$2" ;;
    --calls) CALLS="$2" ;;
    --incoming) INCOMING="$2" ;;
    --contacts-per-agent) CONTACTS="$2" ;;
    --socket) SOCK="$2" ;;
    --directory-socket) DIRSOCK="$2" ;;
    --indexes) INDEXES="$2" ;;
    --book) BOOK="$2" ;;
    *) usage ;;
    esac
    shift 2
done
[ -n "$SOCK" ] || usage
for n in "$AGENTS" "$CALLS" "$INCOMING" "$CONTACTS"; do
    [[ "$n" =~ ^[1-9][0-9]*$ ]] || die "not a positive number: $n"
done
[ "$AGENTS" -le 9999 ] || die "at most 9999 agents"

# A cluster's founding node, seeded before the others join (they copy its
# files): its writes need not be replicated one by one.
LOCAL=()
[ -z "${QUORVEL_SEED_UNREPLICATED:-}" ] || LOCAL=(--init-command="SET SESSION wsrep_on=OFF")

sql() {
    mariadb --no-defaults --protocol=socket --socket="$SOCK" -uroot --default-character-set=utf8mb4 "${LOCAL[@]}" "$@"
}

# The secondary indexes db/company.sql gives the history tables.
set_indexes() {
    case "$1" in
    on)
        sql zarndata <<'SQL'
ALTER TABLE called ADD KEY IF NOT EXISTS ix_called_number_id (number, Id),
                   ADD KEY IF NOT EXISTS ix_called_ucode_date (ucode, date);
ALTER TABLE ring ADD KEY IF NOT EXISTS ix_ring_ucode_date (ucode, date);
ALTER TABLE sms ADD KEY IF NOT EXISTS ix_sms_ucode_date (ucode, date);
SQL
        ;;
    off)
        sql zarndata <<'SQL'
ALTER TABLE called DROP KEY IF EXISTS ix_called_number_id, DROP KEY IF EXISTS ix_called_ucode_date;
ALTER TABLE ring DROP KEY IF EXISTS ix_ring_ucode_date;
ALTER TABLE sms DROP KEY IF EXISTS ix_sms_ucode_date;
SQL
        ;;
    *) die "--indexes takes on or off" ;;
    esac
}

if [ -n "$BOOK" ]; then
    case "$BOOK" in
    per-agent)
        sql zarndata <<SQL
ALTER TABLE phone ADD COLUMN IF NOT EXISTS ucode VARCHAR(20) NOT NULL DEFAULT '' AFTER Id,
                  ADD KEY IF NOT EXISTS ix_phone_ucode_id (ucode, Id);
UPDATE phone SET ucode = CONCAT('G', LPAD(1 + MOD(Id - 1, $AGENTS), 4, '0')) WHERE ucode = '';
SQL
        ;;
    shared) sql zarndata -e "ALTER TABLE phone DROP KEY IF EXISTS ix_phone_ucode_id, DROP COLUMN IF EXISTS ucode;" ;;
    *) die "--book takes shared or per-agent" ;;
    esac
    echo "seed-company: contact book $BOOK"
    exit 0
fi

if [ -n "$INDEXES" ]; then
    set_indexes "$INDEXES"
    echo "seed-company: secondary indexes $INDEXES"
    exit 0
fi

started=$(date +%s)
sql -e "SET GLOBAL innodb_buffer_pool_size = ${QUORVEL_SEED_BUFFER_POOL_MB:-2048} * 1024 * 1024;
        SET GLOBAL innodb_log_file_size = 1024 * 1024 * 1024;" ||
    echo "seed-company: could not grow the buffer pool or the redo log; going on" >&2

# Rows without their secondary indexes load in order; the indexes are then
# built once, sorted, which is several times faster than growing them row by row.
sql zarndata <<SQL
TRUNCATE called; TRUNCATE ring; TRUNCATE sms; TRUNCATE phone; TRUNCATE grPhone; TRUNCATE result;
INSERT INTO result (Id, item) VALUES
  (1, '상담완료'), (2, '재통화예약'), (3, '관심없음'), (4, '가입완료'), (5, '결번'), (6, '부재');
INSERT INTO grPhone (grname) VALUES
  ('기존고객'), ('신규상담'), ('VIP'), ('재통화'), ('법인'), ('해지방어'), ('가족'), ('협력사');
SQL
set_indexes off

# The customer number of call n: 2,500,000 customers, each called about four times.
number_of() {
    echo "CONCAT('010', LPAD(MOD($1 * 2654435761, 2500000) * 39 + 1000000, 8, '0'))"
}
# Day (0 = a year ago .. 364 = today) and time (09:00 to 18:00) of row n of total,
# in the order of n, so that a larger Id is a later row.
day_of() {
    echo "DATE_SUB(CURDATE(), INTERVAL 364 - FLOOR(($1 - 1) * 365 / $2) DAY)"
}
time_of() {
    echo "SEC_TO_TIME(32400 + FLOOR(MOD(($1 - 1) * 365, $2) * 32400 / $2))"
}
ucode_of() {
    echo "CONCAT('G', LPAD(1 + MOD($1 - 1, $AGENTS), 4, '0'))"
}

# Runs "INSERT ... SELECT ... FROM seq_A_to_B s" in chunks of a million rows;
# the statement refers to the row number as s.seq.
in_chunks() {
    local total="$1" what="$2" statement="$3" from to
    from=1
    while [ "$from" -le "$total" ]; do
        to=$((from + CHUNK - 1))
        [ "$to" -le "$total" ] || to="$total"
        sql zarndata -e "SET SESSION unique_checks = 0; ${statement//@SEQ@/seq_${from}_to_${to}}"
        echo "seed-company: $what $to / $total ($(($(date +%s) - started)) s)"
        from=$((to + 1))
    done
}

in_chunks "$CALLS" called "
INSERT INTO called (Id, ucode, date, time, number, calltime, recfile, result, note)
SELECT n, u, d, t, num, ct, IF(ct = 0, '', CONCAT(u, '_', DATE_FORMAT(d, '%Y%m%d'), '_', n, '.wav')),
       1 + MOD(n * 13, 6), note
FROM (SELECT s.seq n, $(ucode_of s.seq) u, $(day_of s.seq "$CALLS") d, $(time_of s.seq "$CALLS") t,
             $(number_of s.seq) num, IF(MOD(s.seq, 5) = 0, 0, MOD(s.seq * 37, 600)) ct,
             ELT(1 + MOD(s.seq * 7, 10), '', '', '부재중. 내일 오전 재통화 예정.',
                 '요금제 변경 문의. 5G 슬림으로 변경 안내 완료.', '관심 없다고 하심.',
                 CONCAT('인터넷+TV 결합상품 가입 완료.\n설치 희망일: 다음 주 화요일 오전\n',
                        '주소 확인: 서울 마포구 월드컵북로 12길 8, 302호'),
                 '청구서 이메일 발송 신청 처리.', '고객님 요청: ''오후 3시 이후''에 다시 전화.',
                 '번호 변경 예정, 새 번호로 연락 요청.', '상담 중 통화 끊김. 재통화 필요.') note
      FROM @SEQ@ s) x;"

# Incoming calls and messages: four in five from a number that was called.
incoming_number() {
    echo "IF(MOD($1, 5) <> 0, $(number_of "(1 + MOD($1 * 7919, $CALLS))"), CONCAT('0505', LPAD($1, 7, '0')))"
}
in_chunks "$INCOMING" ring "
INSERT INTO ring (Id, ucode, date, time, number)
SELECT s.seq, $(ucode_of s.seq), $(day_of s.seq "$INCOMING"), $(time_of s.seq "$INCOMING"),
       $(incoming_number s.seq)
FROM @SEQ@ s;"
in_chunks "$INCOMING" sms "
INSERT INTO sms (Id, ucode, date, time, number, content, done)
SELECT s.seq, $(ucode_of s.seq), $(day_of s.seq "$INCOMING"), $(time_of s.seq "$INCOMING"),
       $(incoming_number s.seq),
       ELT(1 + MOD(s.seq, 6), '네 알겠습니다.', '오후에 다시 연락 주세요.', '통화 가능 시간 문자 부탁드립니다.',
           '가입 관련 문의드립니다.', '해지 요청합니다. 연락 바랍니다.', '감사합니다.'),
       MOD(s.seq, 3) = 0
FROM @SEQ@ s;"
in_chunks "$((AGENTS * CONTACTS))" phone "
INSERT INTO phone (Id, number, name, grName, address, note)
SELECT s.seq, CONCAT('010', LPAD(MOD(s.seq * 40503, 90000000) + 10000000, 8, '0')),
       CONCAT(ELT(1 + MOD(s.seq, 10), '김', '이', '박', '최', '정', '강', '조', '윤', '장', '임'),
              ELT(1 + MOD(s.seq * 7, 8), '민준', '서연', '도윤', '하은', '지호', '수아', '예준', '지유')),
       ELT(1 + MOD(s.seq, 8), '기존고객', '신규상담', 'VIP', '재통화', '법인', '해지방어', '가족', '협력사'),
       CONCAT('서울 ', ELT(1 + MOD(s.seq, 5), '마포구', '강남구', '송파구', '노원구', '은평구'), ' ',
              1 + MOD(s.seq, 300), '길 ', 1 + MOD(s.seq, 40)),
       IF(MOD(s.seq, 4) = 0, '오전 통화 선호', '')
FROM @SEQ@ s;"

set_indexes on
sql zarndata -e "ANALYZE TABLE called, ring, sms, phone, grPhone, result;" >/dev/null
echo "seed-company: indexes built ($(($(date +%s) - started)) s)"

if [ -n "$DIRSOCK" ]; then
    mariadb --no-defaults --protocol=socket --socket="$DIRSOCK" -uroot --default-character-set=utf8mb4 zarn <<SQL
DELETE FROM manager WHERE scode = 'S900';
DELETE FROM server WHERE scode = 'S900';
INSERT INTO server (scode, ip, company) VALUES ('S900', '127.0.0.1', '(주)대규모 콜센터');
INSERT INTO manager (user, password, scode, name)
SELECT CONCAT('agent', LPAD(s.seq, 4, '0')), CONCAT('pw', LPAD(s.seq, 4, '0')), 'S900',
       CONCAT(ELT(1 + MOD(s.seq, 5), '김', '이', '박', '최', '정'), '상담', s.seq)
FROM seq_1_to_${AGENTS} s;
SQL
    echo "seed-company: $AGENTS sign-ins in the directory"
fi
echo "seed-company: done in $(($(date +%s) - started)) s"
