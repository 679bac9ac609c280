/*
 * Checks the exact text of the SQL statements the Statements builders produce, both escaping modes
 * of SqlEscape, and that code page 949 encoding keeps escaped statements intact. The builders take
 * an Escape function. Most tests pass fakeEscape, which wraps each escaped value in angle
 * brackets, so the expected strings show exactly which typed text went through escaping and where.
 * The last test uses the escaper made for an unopened Connection instead. Dates come from the
 * fixed may1 and may31, so date bounds appear literally.
 */
#include "records/Connection.h"
#include "records/SqlEscape.h"
#include "records/Statements.h"
#include "support/Cp949Chars.h"
#include "util/TextCodec.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Statements::Escape;

namespace {

// Backslash escaping as the server reads it, enough to see where typed text goes.
const Escape fakeEscape = [](const QString& text) {
    // Only backslash and single quote are escaped, backslash first, so the backslash added before
    // a quote is not doubled again; line breaks and other controls pass through unchanged.
    QString out = text;
    out.replace(u"\\"_s, u"\\\\"_s).replace(u"'"_s, u"\\'"_s);
    return u'<' + out + u'>';
};

const QDate may1(2024, 5, 1);
const QDate may31(2024, 5, 31);

// This prefix is shared by every calledView statement: each call row with its result's item text
// as resultStr.
const QString calledHead =
    u"SELECT *,(SELECT item FROM result R WHERE R.Id=C.result) resultStr FROM called C WHERE "_s;

} // namespace

class TestStatements : public QObject {
    Q_OBJECT
private slots:
    void calledView_data();
    void calledView();
    void incomingViews();
    void periodPresets();
    void updateCalled_data();
    void updateCalled();
    void contacts();
    void updatePhone();
    void directoryLookup();
    void refusal();
    void escapingIsByteSafeInCp949();
    void sqlEscape_data();
    void sqlEscape();
    void memoStatementKeepsEveryCp949Character();
};

// A result above 0 adds an AND C.result filter, while 0 and -1 leave it out. A known sort key and
// direction pass through as written, case included. The last row shows an unknown key falling back
// to Id with an empty direction, which leaves a blank before the semicolon. The double blanks must
// match exactly.
void TestStatements::calledView_data() {
    QTest::addColumn<QString>("ucode");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("expected");

    QTest::newRow("start sort, result 2")
        << u"U"_s << 2 << u"Id"_s << u"ASC"_s
        << calledHead +
               u"C.ucode='<U>' AND date BETWEEN '2024-05-01' AND '2024-05-31'  AND C.result=2 ORDER BY Id ASC;"_s;
    QTest::newRow("all results, by date desc")
        << u"T9001"_s << 0 << u"date"_s << u"desc"_s
        << calledHead +
               u"C.ucode='<T9001>' AND date BETWEEN '2024-05-01' AND '2024-05-31'  ORDER BY date desc;"_s;
    QTest::newRow("empty result box")
        << u"T9001"_s << -1 << u"resultStr"_s << u"asc"_s
        << calledHead +
               u"C.ucode='<T9001>' AND date BETWEEN '2024-05-01' AND '2024-05-31'  ORDER BY resultStr asc;"_s;
    QTest::newRow("quote in user code is escaped")
        << u"a'b\\"_s << 6 << u"note"_s << u"asc"_s
        << calledHead +
               u"C.ucode='<a\\'b\\\\>' AND date BETWEEN '2024-05-01' AND '2024-05-31'  AND C.result=6 ORDER BY note asc;"_s;
    QTest::newRow("foreign sort words fall back")
        << u"U"_s << 0 << u"Id; DROP TABLE called"_s << u"asc;--"_s
        << calledHead + u"C.ucode='<U>' AND date BETWEEN '2024-05-01' AND '2024-05-31'  ORDER BY Id ;"_s;
}

void TestStatements::calledView() {
    QFETCH(QString, ucode);
    QFETCH(int, result);
    QFETCH(QString, key);
    QFETCH(QString, direction);
    QFETCH(QString, expected);
    QCOMPARE(Statements::calledView(fakeEscape, ucode, may1, may31, result, key, direction), expected);
}

// Both views pair each row with the latest called row for the same number, through subqueries
// ordered by Id DESC with LIMIT 0,1. They fetch its date and time, its note (ring only) and its
// result text.
void TestStatements::incomingViews() {
    QCOMPARE(Statements::ringView(fakeEscape, u"U"_s, may1, may31),
             u"SELECT R.Id,R.date,R.time,R.number,(SELECT CONCAT(date,' ',time) FROM called C WHERE "
             u"C.number=R.number "
             u"ORDER BY Id DESC LIMIT 0,1) datetime1,(SELECT note FROM called C WHERE C.number=R.number "
             u"ORDER BY Id DESC "
             u"LIMIT 0,1) callnote,(SELECT item FROM result T WHERE T.Id=(SELECT result FROM called C WHERE "
             u"C.number=R.number ORDER BY Id DESC LIMIT 0,1)) resultStr FROM ring R WHERE R.ucode='<U>' AND "
             u"R.date "
             u"BETWEEN '2024-05-01' AND '2024-05-31' ;"_s);
    QCOMPARE(Statements::smsView(fakeEscape, u"U"_s, may1, may31),
             u"SELECT S.Id,S.date,S.time,S.number,S.content,S.done,(SELECT CONCAT(date,' ',time) FROM called "
             u"C WHERE "
             u"C.number=S.number ORDER BY Id DESC LIMIT 0,1) datetime1,(SELECT item FROM result T WHERE "
             u"T.Id=(SELECT "
             u"result FROM called C WHERE C.number=S.number ORDER BY Id DESC LIMIT 0,1)) resultStr FROM sms "
             u"S WHERE "
             u"S.ucode='<U>' AND S.date BETWEEN '2024-05-01' AND '2024-05-31' ;"_s);
}

// Preset 0 is today, and 7 and -1 give an empty string. In preset 6, LAST_DAY two months back plus
// one day is the first day of last month, and LAST_DAY one month back is its last day. So in May
// both bounds fall in April.
void TestStatements::periodPresets() {
    QCOMPARE(Statements::periodPreset(0), u"SELECT CURDATE() begindate,CURDATE() enddate;"_s);
    QCOMPARE(Statements::periodPreset(4),
             u"SELECT DATE_SUB(NOW(),INTERVAL WEEKDAY(NOW())+7 DAY) begindate,DATE_SUB(NOW(),INTERVAL "
             u"WEEKDAY(NOW())+1 DAY) enddate;"_s);
    QCOMPARE(Statements::periodPreset(6), u"SELECT LAST_DAY(NOW()-INTERVAL 2 MONTH)+INTERVAL 1 DAY "
                                          u"begindate,LAST_DAY(NOW()-INTERVAL 1 MONTH) enddate;"_s);
    QVERIFY(Statements::periodPreset(7).isEmpty());
    QVERIFY(Statements::periodPreset(-1).isEmpty());
}

// A result of 0 leaves the result column alone, and a given note is written even when empty; with
// neither, no statement is made at all.
void TestStatements::updateCalled_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("noteChanged");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("expected"); // empty: nothing runs

    QTest::newRow("result only") << 4 << false << QString() << u"UPDATE called SET result=4 WHERE Id=17;"_s;
    QTest::newRow("both") << 4 << true << u"callback at 3pm"_s
                          << u"UPDATE called SET result=4,note='<callback at 3pm>' WHERE Id=17;"_s;
    // The CRLF stays inside the quotes as typed because fakeEscape leaves line breaks alone.
    QTest::newRow("note only, quoted and multi-line")
        << 0 << true << u"it's\r\nok"_s << u"UPDATE called SET note='<it\\'s\r\nok>' WHERE Id=17;"_s;
    QTest::newRow("emptied note") << 0 << true << QString() << u"UPDATE called SET note='<>' WHERE Id=17;"_s;
    QTest::newRow("neither") << 0 << false << QString() << QString();
}

void TestStatements::updateCalled() {
    QFETCH(int, result);
    QFETCH(bool, noteChanged);
    QFETCH(QString, note);
    QFETCH(QString, expected);
    const auto statement = Statements::updateCalled(
        fakeEscape, 17, result, noteChanged ? std::optional<QString>(note) : std::nullopt);
    // value_or turns the nullopt of the "neither" row into the empty expected string.
    QCOMPARE(statement.value_or(QString()), expected);
}

void TestStatements::contacts() {
    QCOMPARE(Statements::phoneList(u"Id"_s, QString()), u"SELECT * FROM phone ORDER BY Id ;"_s);
    QCOMPARE(Statements::phoneList(u"grname"_s, u"desc"_s), u"SELECT * FROM phone ORDER BY grname desc;"_s);
    QCOMPARE(
        Statements::insertPhone(fakeEscape, {u"01012345678"_s, u"가족"_s, u"O'Neil"_s, u"서울"_s, u"a\\b"_s}),
        u"INSERT INTO phone (number,grName,name,address,note) VALUES "
        u"('<01012345678>','<가족>','<O\\'Neil>','<서울>','<a\\\\b>');"_s);
    QCOMPARE(Statements::deletePhone(9), u"DELETE FROM phone WHERE Id=9;"_s);
    QCOMPARE(Statements::groupList(), u"SELECT * FROM grPhone ORDER BY grname;"_s);
    QCOMPARE(Statements::insertGroup(fakeEscape, u"VIP's"_s),
             u"INSERT INTO grPhone (grname) VALUES ('<VIP\\'s>');"_s);
    QCOMPARE(Statements::deleteGroup(fakeEscape, u"VIP's"_s),
             u"DELETE FROM grPhone WHERE grname='<VIP\\'s>';"_s);

    // An agent's own book: the agent's code, escaped, in every statement on
    // phone; the groups stay the company's.
    const auto own = Statements::ContactBook::own(fakeEscape, u"U'1"_s);
    QCOMPARE(Statements::phoneList(u"Id"_s, QString(), own), u"SELECT * FROM phone WHERE ucode='<U\\'1>' ORDER BY Id ;"_s);
    QCOMPARE(Statements::phoneList(u"name"_s, u"desc"_s, own),
             u"SELECT * FROM phone WHERE ucode='<U\\'1>' ORDER BY name desc;"_s);
    // In an own book, the insert puts the ucode column and value last, while the update and delete
    // add ucode to the Id condition.
    QCOMPARE(Statements::insertPhone(fakeEscape, {u"010"_s, u"g"_s, u"n"_s, u"a"_s, u"x"_s}, own),
             u"INSERT INTO phone (number,grName,name,address,note,ucode) VALUES "
             u"('<010>','<g>','<n>','<a>','<x>','<U\\'1>');"_s);
    Statements::ContactChanges name;
    name.name = u"n"_s;
    QCOMPARE(Statements::updatePhone(fakeEscape, 3, name, own).value_or(QString()),
             u"UPDATE phone SET name='<n>' WHERE Id=3 AND ucode='<U\\'1>';"_s);
    QCOMPARE(Statements::deletePhone(9, own), u"DELETE FROM phone WHERE Id=9 AND ucode='<U\\'1>';"_s);
}

// Set fields enter the SET list in the order number, name, grName, address, note, and a
// ContactChanges with nothing set yields no statement.
void TestStatements::updatePhone() {
    Statements::ContactChanges nameAndNote;
    nameAndNote.name = u"홍길동"_s;
    nameAndNote.note = u"x"_s;
    QCOMPARE(Statements::updatePhone(fakeEscape, 3, nameAndNote).value_or(QString()),
             u"UPDATE phone SET name='<홍길동>',note='<x>' WHERE Id=3;"_s);

    Statements::ContactChanges all;
    all.number = u"1"_s;
    all.name = u"2"_s;
    all.grName = u"3"_s;
    all.address = u"4"_s;
    all.note = u"5"_s;
    QCOMPARE(Statements::updatePhone(fakeEscape, 3, all).value_or(QString()),
             u"UPDATE phone SET number='<1>',name='<2>',grName='<3>',address='<4>',note='<5>' WHERE Id=3;"_s);

    QVERIFY(!Statements::updatePhone(fakeEscape, 3, {}).has_value());
}

// The quotes in the password are escaped, so the typed OR stays inside the string literal. The
// masked form writes **** in the password's place, and neither statement ends with a semicolon.
void TestStatements::directoryLookup() {
    const QString head =
        u"SELECT ip, M.scode, company FROM manager M LEFT OUTER JOIN server S ON S.scode=M.scode "_s;
    QCOMPARE(Statements::directoryLookup(fakeEscape, u"agent"_s, u"x' OR '1'='1"_s),
             head + u"WHERE user='<agent>' AND password='<x\\' OR \\'1\\'=\\'1>'"_s);
    const QString masked = Statements::directoryLookupMasked(fakeEscape, u"agent"_s);
    QCOMPARE(masked, head + u"WHERE user='<agent>' AND password='****'"_s);
}

// refusal returns an empty string when every text fits code page 949, including extension
// syllables, quote, backslash and CRLF. Otherwise it returns a message that contains the offending
// character, such as the emoji here.
void TestStatements::refusal() {
    QVERIFY(Statements::refusal({u"홍길동"_s, u"똠방각하"_s, u"it's \\ ok\r\n"_s}).isEmpty());
    const QString message = Statements::refusal({u"ok"_s, u"좋아요 😀"_s});
    QVERIFY(!message.isEmpty());
    QVERIFY(message.contains(u"😀"_s));

    // An edit checks only the fields it writes; a new contact all of them.
    const QString unreadable = u"김\uFFFD민"_s;
    // storedTexts of a ContactChanges yields only the fields it sets, so the address alone passes
    // and the U+FFFD name is refused once set; a Contact yields all its fields.
    Statements::ContactChanges changes;
    changes.address = u"새 주소"_s;
    QVERIFY(Statements::refusal(Statements::storedTexts(changes)).isEmpty());
    changes.name = unreadable;
    QVERIFY(!Statements::refusal(Statements::storedTexts(changes)).isEmpty());
    const Statements::Contact contact{u"01012345678"_s, u"그룹"_s, unreadable, u"주소"_s, QString()};
    QVERIFY(!Statements::refusal(Statements::storedTexts(contact)).isEmpty());
}

// Escaping works on the Unicode text; the server reads the encoded statement
// correctly only because no byte of a double-byte character can be read as a
// quote, backslash or control character.
void TestStatements::escapingIsByteSafeInCp949() {
    // The loop counts code points from U+0080 upward that encode to exactly two bytes, skipping
    // surrogates and anything code page 949 cannot carry.
    int doubleByte = 0;
    for (char16_t c = 0x80; c < 0xFFFF; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString one(QChar{c});
        if (!TextCodec::fitsCp949(one))
            continue;
        const QByteArray bytes = TextCodec::toCp949(one);
        if (bytes.size() != 2)
            continue;
        ++doubleByte;
        // A lead byte of 0x81 or above and a trail byte of 0x41 or above keep both bytes clear of
        // the quote at 0x27 and of controls below 0x20. The failure message names the character.
        QVERIFY2(static_cast<unsigned char>(bytes.at(0)) >= 0x81 &&
                     static_cast<unsigned char>(bytes.at(1)) >= 0x41,
                 qPrintable(QString(QChar(c))));
    }
    QVERIFY(doubleByte >= 11172); // at least every modern Hangul syllable was checked
}

// By default quoteBody escapes with backslashes, turning NUL, newline, return and 0x1A into \0,
// \n, \r and \Z. With true it only doubles single quotes. Tabs, percent signs and characters
// outside code page 949 pass through in both modes.
void TestStatements::sqlEscape_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("withBackslashes");
    QTest::addColumn<QString>("withoutBackslashes");
    QTest::newRow("plain") << u"홍길동 abc"_s << u"홍길동 abc"_s << u"홍길동 abc"_s;
    QTest::newRow("quotes") << u"it's \"x\""_s << u"it\\'s \\\"x\\\""_s << u"it''s \"x\""_s;
    QTest::newRow("backslash") << u"C:\\dir\\"_s << u"C:\\\\dir\\\\"_s << u"C:\\dir\\"_s;
    QTest::newRow("controls") << u"a\0b\nc\rd\x1A"_s << u"a\\0b\\nc\\rd\\Z"_s << u"a\0b\nc\rd\x1A"_s;
    QTest::newRow("tab and percent stay") << u"\t%s%d"_s << u"\t%s%d"_s << u"\t%s%d"_s;
    QTest::newRow("unencodable stays") << u"😀'"_s << u"😀\\'"_s << u"😀''"_s;
}

void TestStatements::sqlEscape() {
    QFETCH(QString, text);
    QFETCH(QString, withBackslashes);
    QFETCH(QString, withoutBackslashes);
    QCOMPARE(SqlEscape::quoteBody(text), withBackslashes);
    QCOMPARE(SqlEscape::quoteBody(text, true), withoutBackslashes);
}

// The memo statement carries every code page 949 character, each followed by a
// syllable, as exactly the bytes of the typed text: the client library's
// escape used to put a backslash inside the extension syllables ("웻지감자").
void TestStatements::memoStatementKeepsEveryCp949Character() {
    // Each character is followed by 자, so every double-byte character sits next to another
    // two-byte pair, and the memo ends with extension syllables.
    const QString chars = allCp949DoubleByteChars();
    QVERIFY(chars.size() > 17000);
    QString memo;
    for (QChar c : chars)
        memo += c + u"자"_s;
    memo += u"웻지감자 둘쨰날 방문"_s;
    // A Connection that was never opened still yields an escaper. Since the memo has no quote,
    // backslash or control, the expected note is the memo unchanged.
    Connection closed;
    const auto sql = Statements::updateCalled(Statements::escaperFor(closed), 5, 0, memo);
    QCOMPARE(sql.value_or(QString()), u"UPDATE called SET note='"_s + memo + u"' WHERE Id=5;"_s);
    // The whole statement must encode to code page 949, not only the note.
    QVERIFY(TextCodec::fitsCp949(*sql));
}

QTEST_GUILESS_MAIN(TestStatements)
#include "test_statements.moc"
