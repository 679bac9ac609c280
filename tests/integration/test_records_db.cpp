#include "SandboxEnv.h"

#include "records/Connection.h"
#include "records/RecordSet.h"
#include "records/Statements.h"
#include "support/Cp949Chars.h"
#include "util/TextCodec.h"

#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Rows this test creates carry these markers and are removed afterwards.
const QString kUcode = u"T9rec"_s;
const QString kNumber = u"0109999000"_s;
const QDate kDay(2024, 5, 2);
} // namespace

class TestRecordsDb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void sessionStatementsInForce();
    void textRoundTrips_data();
    void textRoundTrips();
    void unencodableTextIsRefused();
    void everyCp949CharacterRoundTrips();
    void noBackslashEscapesMode();
    void columnsByNameIgnoringCase();
    void emptyResultHasNoCurrentRow();
    void firstRowOfEmptyCells();
    void cellsOverSixtyFourKiB();
    void failingStatementLeavesSetClosed();
    void failingRefreshKeepsRows();
    void refusedPortFails();

private:
    int insertCall(const QString& note);
    QString scalar(const QString& sql);

    Connection m_db;
    Statements::Escape m_escape;
};

void TestRecordsDb::initTestCase() {
    QUORVEL_REQUIRE_SANDBOX();
    // The console's own start-up path: the agent's host, the company port, the session statements.
    qputenv("QUORVEL_DB_PORT", QByteArray::number(SandboxEnv::companyPort()));
    RecordSet temp(m_db);
    QVERIFY2(connectCompany(m_db, SandboxEnv::host(), temp), qPrintable(m_db.lastError() + temp.lastError()));
    m_escape = Statements::escaperFor(m_db);
    cleanup();
}

void TestRecordsDb::cleanup() {
    if (!m_db.isOpen())
        return;
    QVERIFY(m_db.execute(u"DELETE FROM called WHERE ucode="_s + u'\'' + kUcode + u"';"_s));
    QVERIFY(m_db.execute(u"DELETE FROM phone WHERE number="_s + u'\'' + kNumber + u"';"_s));
}

void TestRecordsDb::cleanupTestCase() {
    cleanup();
}

int TestRecordsDb::insertCall(const QString& note) {
    const QString sql =
        u"INSERT INTO called (ucode,date,time,number,calltime,recfile,result,note) VALUES ('"_s + kUcode +
        u"','2024-05-02','13:45:10','"_s + kNumber + u"',42,'rec.wav',77,'"_s + m_escape(note) + u"');"_s;
    if (!m_db.execute(sql))
        return -1;
    return static_cast<int>(m_db.lastInsertId());
}

QString TestRecordsDb::scalar(const QString& sql) {
    RecordSet rs(m_db);
    rs.setSql(sql);
    if (!rs.open() || rs.rowCount() != 1)
        return u"<failed: "_s + rs.lastError() + u'>';
    return rs.text(0, 0);
}

void TestRecordsDb::sessionStatementsInForce() {
    QCOMPARE(scalar(u"SELECT @@session.wait_timeout;"_s), u"829440"_s);
    QCOMPARE(scalar(u"SELECT @@session.interactive_timeout;"_s), u"829440"_s);
    QCOMPARE(scalar(u"SELECT @@character_set_connection;"_s), u"euckr"_s);
}

void TestRecordsDb::textRoundTrips_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("hangul") << u"홍길동 고객님, 내일 다시 연락"_s;
    QTest::newRow("cp949-only syllables") << u"똠방각하 힣'"_s; // 똠 = 8C 63, 힣 = C6 52
    QTest::newRow("quotes") << u"it's \"quoted\" '' '"_s;
    QTest::newRow("backslashes") << u"C:\\rec\\a.wav \\' \\"_s;
    QTest::newRow("injection") << u"'; DROP TABLE called; --"_s;
    QTest::newRow("line breaks") << u"첫줄\r\n둘째줄\n셋째\r"_s;
    QTest::newRow("percent and nul") << u"100% %s %d \u0000 end"_s;
    QTest::newRow("empty") << QString();
}

// Every path that stores typed text: the call memo, every contact field, a group.
void TestRecordsDb::textRoundTrips() {
    QFETCH(QString, text);
    QVERIFY(Statements::refusal({text}).isEmpty());

    // Call memo through the result edit, read back through the outgoing-calls view.
    const int id = insertCall(u"before"_s);
    QVERIFY2(id > 0, qPrintable(m_db.lastError()));
    const auto update = Statements::updateCalled(m_escape, id, 3, text);
    QVERIFY(update);
    QVERIFY2(m_db.execute(*update), qPrintable(*update + m_db.lastError()));
    QCOMPARE(m_db.affectedRows(), 1u);

    RecordSet calls(m_db);
    calls.setSql(Statements::calledView(m_escape, kUcode, kDay, kDay, 3, u"Id"_s, u"ASC"_s));
    QVERIFY2(calls.open(), qPrintable(calls.lastError()));
    QCOMPARE(calls.rowCount(), 1);
    QCOMPARE(calls.value(u"note"_s), text);
    QCOMPARE(calls.intValue(u"result"_s), 3);

    // Contact: insert every field with the text, then change the note again.
    Statements::Contact contact{kNumber, text, text, text, text};
    QVERIFY2(m_db.execute(Statements::insertPhone(m_escape, contact)), qPrintable(m_db.lastError()));
    const int phoneId = static_cast<int>(m_db.lastInsertId());
    Statements::ContactChanges changes;
    changes.note = text + u"!"_s;
    QVERIFY(m_db.execute(*Statements::updatePhone(m_escape, phoneId, changes)));
    RecordSet phones(m_db);
    phones.setSql(Statements::phoneList(u"Id"_s, QString()));
    QVERIFY2(phones.open(), qPrintable(phones.lastError()));
    const int at = [&] {
        for (int r = 0; r < phones.rowCount(); ++r) {
            if (phones.intValue(r, phones.columnIndex(u"Id"_s)) == phoneId)
                return r;
        }
        return -1;
    }();
    QVERIFY(at >= 0);
    QVERIFY(phones.setRecNo(at + 1));
    QCOMPARE(phones.value(u"Name"_s), text);
    QCOMPARE(phones.value(u"grname"_s), text);
    QCOMPARE(phones.value(u"address"_s), text);
    QCOMPARE(phones.value(u"note"_s), text + u"!"_s);

    // Group: insert, find, delete.
    const QString group = u"T9grp "_s + text;
    QVERIFY(m_db.execute(Statements::insertGroup(m_escape, group)));
    RecordSet groups(m_db);
    groups.setSql(Statements::groupList());
    QVERIFY(groups.open());
    int found = 0;
    for (groups.first(); !groups.eof(); groups.next())
        found += groups.value(u"grname"_s) == group ? 1 : 0;
    QCOMPARE(found, 1);
    QVERIFY(m_db.execute(Statements::deleteGroup(m_escape, group)));
    QCOMPARE(m_db.affectedRows(), 1u);
}

void TestRecordsDb::unencodableTextIsRefused() {
    const QString memo = u"좋아요 😀"_s;
    QVERIFY(!Statements::refusal({u"ok"_s, memo}).isEmpty());

    // Even a statement built without the check never stores "?".
    const int id = insertCall(u"before"_s);
    QVERIFY(id > 0);
    QVERIFY(!m_db.execute(*Statements::updateCalled(m_escape, id, 0, memo)));
    QCOMPARE(m_db.lastError(), Statements::refusal({memo}));
    QCOMPARE(scalar(u"SELECT note FROM called WHERE Id="_s + QString::number(id) + u';'), u"before"_s);
    QVERIFY(m_db.isOpen());
}

// Every code page 949 character, each directly followed by a syllable (the
// extension syllables used to be split by the client library's escape), is
// stored through the memo update and read back byte for byte.
void TestRecordsDb::everyCp949CharacterRoundTrips() {
    const QString chars = allCp949DoubleByteChars();
    QVERIFY(chars.size() > 17000);
    constexpr qsizetype kBatch = 1000;
    for (qsizetype from = 0; from < chars.size(); from += kBatch) {
        QString memo;
        for (QChar c : chars.mid(from, kBatch))
            memo += c + u"자"_s;
        const int id = insertCall(u"before"_s);
        QVERIFY2(id > 0, qPrintable(m_db.lastError()));
        const auto update = Statements::updateCalled(m_escape, id, 0, memo);
        QVERIFY2(m_db.execute(update.value_or(QString())), qPrintable(m_db.lastError()));
        const QString where = u" FROM called WHERE Id="_s + QString::number(id) + u';';
        QCOMPARE(scalar(u"SELECT HEX(note)"_s + where).toLatin1(),
                 TextCodec::toCp949(memo).toHex().toUpper());
        QCOMPARE(scalar(u"SELECT note"_s + where), memo);
    }
    // The examples that could not be saved as a result memo.
    for (const QString& memo : {u"웻지감자"_s, u"둘쨰날 방문"_s}) {
        const int id = insertCall(u"before"_s);
        QVERIFY(m_db.execute(Statements::updateCalled(m_escape, id, 0, memo).value_or(QString())));
        QCOMPARE(scalar(u"SELECT note FROM called WHERE Id="_s + QString::number(id) + u';'), memo);
    }
}

// A server that reads backslashes literally still stores the typed text.
void TestRecordsDb::noBackslashEscapesMode() {
    QVERIFY(m_db.execute(u"SET SESSION sql_mode=CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES');"_s));
    const QString memo = u"it's C:\\dir\\ \\' 웻지감자\r\n'; DROP TABLE called; --"_s;
    const int id = insertCall(u"before"_s);
    const bool stored = m_db.execute(Statements::updateCalled(m_escape, id, 0, memo).value_or(QString()));
    const QString back = scalar(u"SELECT note FROM called WHERE Id="_s + QString::number(id) + u';');
    QVERIFY(m_db.execute(u"SET SESSION sql_mode=REPLACE(@@sql_mode, 'NO_BACKSLASH_ESCAPES', '');"_s));
    QVERIFY2(stored, qPrintable(m_db.lastError()));
    QCOMPARE(back, memo);
}

void TestRecordsDb::columnsByNameIgnoringCase() {
    const int id = insertCall(u"메모"_s);
    QVERIFY(id > 0);
    RecordSet calls(m_db);
    calls.setSql(Statements::calledView(m_escape, kUcode, kDay, kDay, 0, u"Id"_s, u"ASC"_s));
    QVERIFY(calls.open());
    QCOMPARE(calls.recNo(), 1);
    QVERIFY(calls.columnIndex(u"RESULTSTR"_s) >= 0);
    QCOMPARE(calls.columnIndex(u"RESULTSTR"_s), calls.columnIndex(u"resultStr"_s));
    QCOMPARE(calls.columnIndex(u"nothing"_s), -1);
    QCOMPARE(calls.value(u"NOTE"_s), u"메모"_s);
    QCOMPARE(calls.value(u"nothing"_s), QString());
    // Result 77 has no name: the looked-up name is NULL and reads as empty.
    QVERIFY(calls.isNull(u"resultStr"_s));
    QCOMPARE(calls.value(u"resultStr"_s), QString());
    // Typed access for the grid.
    QCOMPARE(calls.intValue(u"calltime"_s), 42);
    QCOMPARE(calls.dateValue(u"date"_s), kDay);
    QCOMPARE(calls.timeValue(u"time"_s), QTime(13, 45, 10));
    QCOMPARE(calls.columnKind(calls.columnIndex(u"date"_s)), RecordSet::ColumnKind::Date);
    QCOMPARE(calls.columnKind(calls.columnIndex(u"calltime"_s)), RecordSet::ColumnKind::Integer);
}

void TestRecordsDb::emptyResultHasNoCurrentRow() {
    RecordSet calls(m_db);
    calls.setSql(Statements::calledView(m_escape, kUcode, kDay, kDay.addDays(-1), 0, u"Id"_s, u"ASC"_s));
    QVERIFY(calls.open());
    QVERIFY(calls.isOpen());
    QCOMPARE(calls.rowCount(), 0);
    QCOMPARE(calls.recNo(), 0);
    QVERIFY(calls.eof());
    QCOMPARE(calls.value(u"note"_s), QString());
    QVERIFY(calls.columnIndex(u"note"_s) >= 0);
}

// A first row whose cells are all empty (or NULL) holds no bytes at all; the
// rows after it still read back as sent.
void TestRecordsDb::firstRowOfEmptyCells() {
    RecordSet rows(m_db);
    rows.setSql(u"SELECT '' a, NULL b UNION ALL SELECT '', '' UNION ALL SELECT '똠', 'x';"_s);
    QVERIFY2(rows.open(), qPrintable(rows.lastError()));
    QCOMPARE(rows.rowCount(), 3);
    QVERIFY(!rows.isNull(0, 0));
    QVERIFY(rows.isNull(0, 1));
    QCOMPARE(rows.text(1, 1), QString());
    QCOMPARE(rows.text(2, 0), u"똠"_s);
    QCOMPARE(rows.text(2, 1), u"x"_s);
}

// A memo over 64 KiB reads whole, and the cells beside it and the row after
// it stay as sent; NULL and empty stay apart.
void TestRecordsDb::cellsOverSixtyFourKiB() {
    RecordSet rows(m_db);
    rows.setSql(u"SELECT 1 id, CONCAT(REPEAT('둘쨰날 똠 방문. ', 5000), '끝') memo, NULL n, '' e "
                "UNION ALL SELECT 2, '웻지감자', '', NULL;"_s);
    QVERIFY2(rows.open(), qPrintable(rows.lastError()));
    QCOMPARE(rows.rowCount(), 2);
    const QString memo = u"둘쨰날 똠 방문. "_s.repeated(5000) + u"끝"_s;
    QVERIFY(rows.bytes(0, 1).size() > 70 * 1024);
    QCOMPARE(rows.text(0, 1), memo);
    QVERIFY(rows.isNull(0, 2));
    QVERIFY(!rows.isNull(0, 3));
    QCOMPARE(rows.text(0, 3), QString());
    QCOMPARE(rows.intValue(1, 0), 2);
    QCOMPARE(rows.text(1, 1), u"웻지감자"_s);
    QVERIFY(!rows.isNull(1, 2));
    QVERIFY(rows.isNull(1, 3));

    // Bytes that are not code page 949 read as the converter reads them.
    rows.setSql(u"SELECT UNHEX('41B0'), UNHEX('FF8C63');"_s);
    QVERIFY2(rows.open(), qPrintable(rows.lastError()));
    QCOMPARE(rows.text(0, 0), TextCodec::fromCp949(QByteArray("A\xB0")));
    QCOMPARE(rows.text(0, 0), u"A\uFFFD"_s);
    QCOMPARE(rows.text(0, 1), TextCodec::fromCp949(QByteArray("\xFF\x8C\x63")));
}

void TestRecordsDb::failingStatementLeavesSetClosed() {
    RecordSet rs(m_db);
    rs.setSql(u"SELECT 1 x;"_s);
    QVERIFY(rs.open());
    rs.setSql(u"SELECT nope FROM called WHERE;"_s);
    QVERIFY(!rs.open());
    QVERIFY(!rs.isOpen());
    QCOMPARE(rs.rowCount(), 0);
    QCOMPARE(rs.columnCount(), 0);
    QCOMPARE(rs.recNo(), 0);
    // In Korean first; the server's number and words follow for support.
    QVERIFY2(rs.lastError().startsWith(u"데이터베이스 작업을 처리하지 못했습니다.\n(오류 1064: "_s),
             qPrintable(rs.lastError()));
    QCOMPARE(rs.sql(), u"SELECT nope FROM called WHERE;"_s);
    // The connection carries on.
    QCOMPARE(scalar(u"SELECT 2;"_s), u"2"_s);
}

// The old rows stay until the new ones are complete: a statement refused at
// once, and one that fails while its rows are being produced and streamed
// (the sub-select finds two rows from the second row on).
void TestRecordsDb::failingRefreshKeepsRows() {
    const QStringList failing{
        u"SELECT x FROM no_such_table;"_s,
        u"SELECT s1.seq, (SELECT s2.seq FROM seq_1_to_3 s2 WHERE s2.seq <= s1.seq) x FROM seq_1_to_5000 s1;"_s,
    };
    for (const QString& sql : failing) {
        RecordSet rs(m_db);
        rs.setSql(u"SELECT 'a' x UNION ALL SELECT 'b';"_s);
        QVERIFY(rs.open());
        rs.setSql(sql);
        QVERIFY2(!rs.refresh(), qPrintable(sql));
        QVERIFY(!rs.lastError().isEmpty());
        QVERIFY(rs.isOpen());
        QCOMPARE(rs.rowCount(), 2);
        QCOMPARE(rs.text(1, 0), u"b"_s);
        // The connection carries on.
        QCOMPARE(scalar(u"SELECT 2;"_s), u"2"_s);
    }
}

void TestRecordsDb::refusedPortFails() {
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close(); // nothing listens there now

    Connection c;
    Connection::Settings settings = Connection::companySettings(u"127.0.0.1"_s);
    settings.port = port;
    QVERIFY(!c.open(settings));
    QVERIFY(!c.isOpen());
    QVERIFY2(c.lastError().startsWith(u"데이터베이스 서버에 연결할 수 없습니다."_s),
             qPrintable(c.lastError()));
    QVERIFY(!c.execute(u"SELECT 1;"_s));
}

QTEST_GUILESS_MAIN(TestRecordsDb)
#include "test_records_db.moc"
