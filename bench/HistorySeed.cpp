/*
 * Seeds and reshapes the benchmark history tables through SQL run on one Connection. reset clears
 * called, ring and sms and rewrites the result names. growCalled then appends generated outgoing
 * calls in chunks taken from MariaDB sequence tables. seedIncoming replaces ring and sms with rows
 * whose numbers mostly come from the same customer-number formula, so incoming numbers match
 * earlier calls. setNumberIndex toggles one index of called, so that plans with and without it can
 * be compared. Every function stops at the first failing statement and reports it through run.
 */
#include "HistorySeed.h"

#include "records/Connection.h"
#include "records/RecordSet.h"

using namespace Qt::StringLiterals;

namespace {

// 250 000 customer numbers, each called about four times in a million calls.
const QString kCustomerNumber = u"CONCAT('010', LPAD(((%1) MOD 250000) * 397 MOD 100000000, 8, '0'))"_s;

// Executes one statement. On failure it fills error, when one is given, with the connection's
// message and the first 300 characters of the statement, so long generated inserts stay readable.
bool run(Connection& db, const QString& sql, QString* error) {
    if (db.execute(sql))
        return true;
    if (error)
        *error = db.lastError() + u"\n"_s + sql.left(300);
    return false;
}

} // namespace

namespace HistorySeed {

bool reset(Connection& db, QString* error) {
    // Statements run in order and the loop returns at the first failure, so tables deleted before
    // that failure stay empty. The result rows get fixed Ids 1 to 6, the same range as the
    // generated result values in growCalled.
    for (const QString& sql :
         {u"DELETE FROM called;"_s, u"DELETE FROM ring;"_s, u"DELETE FROM sms;"_s, u"DELETE FROM result;"_s,
          u"INSERT INTO result (Id,item) VALUES (1,'상담완료'),(2,'재통화예약'),(3,'관심없음'),"
          "(4,'가입완료'),(5,'결번'),(6,'부재');"_s}) {
        if (!run(db, sql, error))
            return false;
    }
    return true;
}

int calledRows(Connection& db) {
    RecordSet count(db);
    count.setSql(u"SELECT COUNT(*) FROM called;"_s);
    // Returns -1 when the count query cannot be opened; growCalled treats that as a failure.
    return count.open() ? static_cast<int>(count.intValue(0, 0)) : -1;
}

bool growCalled(Connection& db, int rows, QString* error) {
    const int have = calledRows(db);
    // The count failed, so a trivial query on called is run to put the connection's message into
    // error.
    if (have < 0)
        return run(db, u"SELECT 1 FROM called LIMIT 0;"_s, error);
    // Chunks of 100 000 keep each statement's undo log small.
    for (int first = have + 1; first <= rows; first += 100000) {
        // Example: with 250000 rows present and rows = 1000000, the chunks are 250001–350000,
        // 350001–450000 and so on, and the last one ends at exactly 1000000. seq_N_to_M is
        // MariaDB's sequence table of N..M.
        const int last = qMin(rows, first + 99999);
        // Each seq value sets the fields: the date goes back seq mod 365 days, the time falls
        // between 09:00:00 and 17:59:59, the result is 1 + seq mod 6, and the call time is 0 for
        // two seq values in six. Example seq = 4: result 5 and call time 0, so recfile and note
        // are empty. For seq = 1: result 2, call time 33 s, a recording name, and note ELT(2).
        const QString sql = u"INSERT INTO called (ucode,date,time,number,calltime,recfile,result,note) "
                            "SELECT '"_s +
                            kAgent +
                            u"', d, t, num, ct, IF(ct > 0, CONCAT(DATE_FORMAT(d, '%Y%m%d'), '_', "
                            u"TIME_FORMAT(t, '%H%i%s'), '_', "
                            "num, '.mp3'), ''), r, IF(r >= 5, '', ELT(1 + seq MOD 8, "
                            "'요금제 변경 문의. 5G 슬림으로 변경 안내 완료.', "
                            "'상품 설명 후 문자로 안내서 발송.', "
                            "'통화 중 끊김. 재통화 필요.', "
                            "'인터넷+TV 결합상품 가입 완료.\\n설치 희망일: 다음 주 화요일 오전', "
                            "'가입 의사 있음, 서류 준비 중.', "
                            "'해지 방어: 3개월 요금 할인 제안.', "
                            "'똠양꿍 식당 사장님. 매장 전화 요금제 상담.', "
                            "'고객님 요청: ''오후 3시 이후''에 다시 전화.')) "
                            "FROM (SELECT seq, CURDATE() - INTERVAL (seq MOD 365) DAY d, "
                            "SEC_TO_TIME(32400 + (seq * 37) MOD 32400) t, "_s +
                            kCustomerNumber.arg(u"seq"_s) +
                            u" num, IF(seq MOD 6 >= 4, 0, 20 + (seq * 13) MOD 600) ct, 1 + seq MOD 6 r "
                            "FROM seq_%1_to_%2) s;"_s.arg(first)
                                .arg(last);
        if (!run(db, sql, error))
            return false;
    }
    return true;
}

bool seedIncoming(Connection& db, QString* error) {
    // The first kIncomingToday seq values fall on today; the rest are spread over the 364 days
    // before it.
    const QString day =
        u"IF(seq <= %1, CURDATE(), CURDATE() - INTERVAL (1 + seq MOD 364) DAY)"_s.arg(kIncomingToday);
    // Every fifth seq gets a 0199 number built from seq, which never equals a customer number,
    // since those start with 010. The others use the customer formula at seq * 7717.
    const QString number = u"IF(seq MOD 5 = 0, CONCAT('0199', LPAD(seq, 7, '0')), "_s +
                           kCustomerNumber.arg(u"seq * 7717"_s) + u')';
    const QString rows = u" FROM seq_1_to_%1;"_s.arg(kIncomingTotal);
    // && stops at the first failing statement. ring and sms are emptied first, so a rerun replaces
    // their rows rather than adding to them.
    return run(db, u"DELETE FROM ring;"_s, error) && run(db, u"DELETE FROM sms;"_s, error) &&
           run(db,
               u"INSERT INTO ring (ucode,date,time,number) SELECT '"_s + kAgent + u"', "_s + day +
                   u", SEC_TO_TIME(32400 + (seq * 53) MOD 32400), "_s + number + rows,
               error) &&
           run(db,
               u"INSERT INTO sms (ucode,date,time,number,content,done) SELECT '"_s + kAgent + u"', "_s + day +
                   u", SEC_TO_TIME(32400 + (seq * 59) MOD 32400), "_s + number +
                   u", ELT(1 + seq MOD 4, '요금 납부했습니다. 확인 부탁드려요.', "
                   "'지금 운전 중이라 통화 어렵습니다. 문자 주세요.', '오후 3시 반쯤 전화 주시면 됩니다.', "
                   "'[Web발신] 견적서 받아볼 수 있을까요?'), seq MOD 2"_s +
                   rows,
               error);
}

bool setNumberIndex(Connection& db, bool present, QString* error) {
    RecordSet check(db);
    check.setSql(u"SHOW INDEX FROM called WHERE Key_name='ix_called_number_id';"_s);
    // On failure the same SHOW statement is run through run only to capture the error message.
    if (!check.open())
        return run(db, check.sql(), error);
    const bool has = check.rowCount() > 0;
    // When the index already matches present, no ALTER runs, so a repeated call does nothing.
    if (has == present)
        return true;
    return run(db,
               present ? u"ALTER TABLE called ADD INDEX ix_called_number_id (number, Id);"_s
                       : u"ALTER TABLE called DROP INDEX ix_called_number_id;"_s,
               error);
}

} // namespace HistorySeed
