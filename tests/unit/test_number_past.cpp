// A number's past at a glance: the stored forms of a number, the statements
// that read its past and the agent's day, and how the line, the tally, the
// tab badge and the contact search read.
#include "records/ContactSearch.h"
#include "records/PastStatements.h"
#include "records/PastText.h"

#include <QTest>

using namespace Qt::StringLiterals;
using PastText::Latest;
using PastText::TallyRow;

// Registering both types lets QTest::addColumn and QFETCH carry an optional latest call and a list
// of tally rows as data columns.
Q_DECLARE_METATYPE(std::optional<PastText::Latest>)
Q_DECLARE_METATYPE(std::vector<PastText::TallyRow>)

namespace {
// Doubles quotes as the server's quote escape would, so a test sees where it ran.
QString doubled(const QString& text) {
    // Each statement builder gets this as its quoting function: every single quote becomes two, so
    // A1'001 turns into A1''001 in the expected text. That shows which values went through it.
    return QString(text).replace(u'\'', u"''"_s);
}
// Button captions in button order. The tally maps result code n to the caption at index n-1, so
// code 1 reads 약속 and code 6 reads 무응답, while code 0 has no caption.
const QStringList kButtons{u"약속"_s, u"거절"_s, u"재통화"_s, u"가입"_s, u"결번"_s, u"무응답"_s};
} // namespace

class TestNumberPast : public QObject {
    Q_OBJECT

private slots:
    void storedForms_data();
    void storedForms();
    void statements();
    void pastLine_data();
    void pastLine();
    void tally_data();
    void tally();
    void badge();
    void contactSearch_data();
    void contactSearch();
};

// A typed number yields its digits-only form and, where the rows expect one, a hyphenated form.
// Blanks, letters and a plus sign are dropped first, so " 010 1234 abc 5678 " gives 01012345678
// and 010-1234-5678. Four digits give one form and no digit gives none.
void TestNumberPast::storedForms_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("forms");
    QTest::newRow("mobile") << u"01012345678"_s << QStringList{u"01012345678"_s, u"010-1234-5678"_s};
    QTest::newRow("hyphenated as shown") << u"010-1234-5678"_s
                                         << QStringList{u"01012345678"_s, u"010-1234-5678"_s};
    QTest::newRow("Seoul") << u"0212345678"_s << QStringList{u"0212345678"_s, u"02-1234-5678"_s};
    QTest::newRow("blanks and letters") << u" 010 1234 abc 5678 "_s
                                        << QStringList{u"01012345678"_s, u"010-1234-5678"_s};
    QTest::newRow("+82 keeps its digits") << u"+82 10-1234-5678"_s
                                          << QStringList{u"821012345678"_s, u"82101234-5678"_s};
    QTest::newRow("30 digits") << QString(30, u'7') << QStringList{QString(30, u'7'), QString(26, u'7') + u"-7777"_s};
    QTest::newRow("four digits: one form") << u"1234"_s << QStringList{u"1234"_s};
    QTest::newRow("no digit") << u"abc-"_s << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestNumberPast::storedForms() {
    QFETCH(QString, typed);
    QFETCH(QStringList, forms);
    QCOMPARE(PastStatements::storedForms(typed), forms);
}

void TestNumberPast::statements() {
    const QStringList forms{u"01012345678"_s, u"010-1234-5678"_s};
    // The count of earlier calls and the newest call both filter by user code and by every stored
    // form. ORDER BY C.Id DESC with LIMIT 0,1 keeps only the latest row.
    QCOMPARE(PastStatements::pastLine(doubled, u"A1'001"_s, forms),
             u"SELECT (SELECT COUNT(*) FROM called N WHERE N.ucode='A1''001' AND "
             "N.number IN ('01012345678','010-1234-5678')) calls,"
             "C.date,C.time,C.result,(SELECT item FROM result R WHERE R.Id=C.result) resultStr,C.note "
             "FROM called C WHERE C.ucode='A1''001' AND C.number IN ('01012345678','010-1234-5678') "
             "ORDER BY C.Id DESC LIMIT 0,1;"_s);
    // No digit: the statement still reads and matches nothing.
    QVERIFY(PastStatements::pastLine(doubled, u"A1"_s, {}).contains(u"C.number IN ('')"_s));

    // Calls, received calls and texts are each cut to their 500 newest rows before the union,
    // which is cut to 500 again. The total column counts every matching row in all three tables,
    // so it can exceed the rows returned.
    const QString history = PastStatements::numberHistory(doubled, u"A1"_s, {u"0212345678"_s}, 500);
    QCOMPARE(history,
             u"SELECT H.kind,LEFT(H.at,16) datetime1,H.ucode,H.resultStr,H.calltime,H.memo,"
             "(SELECT COUNT(*) FROM called C WHERE C.ucode='A1' AND C.number IN ('0212345678'))+"
             "(SELECT COUNT(*) FROM ring R WHERE R.ucode='A1' AND R.number IN ('0212345678'))+"
             "(SELECT COUNT(*) FROM sms S WHERE S.ucode='A1' AND S.number IN ('0212345678')) total FROM ("
             "(SELECT '통화' kind,CONCAT(C.date,' ',C.time) at,C.ucode,"
             "(SELECT item FROM result T WHERE T.Id=C.result) resultStr,C.calltime,C.note memo,C.Id "
             "FROM called C WHERE C.ucode='A1' AND C.number IN ('0212345678') ORDER BY at DESC,C.Id DESC LIMIT 500) "
             "UNION ALL (SELECT '수신',CONCAT(R.date,' ',R.time) at,R.ucode,NULL,NULL,NULL,R.Id "
             "FROM ring R WHERE R.ucode='A1' AND R.number IN ('0212345678') ORDER BY at DESC,R.Id DESC LIMIT 500) "
             "UNION ALL (SELECT '문자',CONCAT(S.date,' ',S.time) at,S.ucode,NULL,NULL,S.content,S.Id "
             "FROM sms S WHERE S.ucode='A1' AND S.number IN ('0212345678') ORDER BY at DESC,S.Id DESC LIMIT 500)) H "
             "ORDER BY H.at DESC,H.Id DESC LIMIT 500;"_s);

    // A user code is typed text to the statement: it stays inside its quotes.
    QCOMPARE(PastStatements::todayTally(doubled, u"A1'001"_s),
             u"SELECT result,COUNT(*) calls,SUM(calltime) seconds FROM called WHERE ucode='A1''001' "
             "AND date=CURDATE() GROUP BY result;"_s);
}

void TestNumberPast::pastLine_data() {
    QTest::addColumn<std::optional<Latest>>("latest");
    QTest::addColumn<QString>("line");
    // Date and time are fixed, so the rows differ only in count, result name and memo. The line
    // keeps hours and minutes, so 14:02:37 reads as 14:02.
    const auto latest = [](qint64 calls, QString result, QString note) {
        return std::optional<Latest>(
            Latest{calls, u"2026-12-10"_s, u"14:02:37"_s, std::move(result), std::move(note)});
    };
    QTest::newRow("never called") << std::optional<Latest>() << u"처음 연락하는 번호"_s;
    // A count of 0 reads like a number never called, whatever the result and memo hold.
    QTest::newRow("a count of 0") << latest(0, u"x"_s, u"y"_s) << u"처음 연락하는 번호"_s;
    QTest::newRow("all parts") << latest(3, u"재통화예약"_s, u"오후 3시에 다시 연락\r\n배우자와 상의"_s)
                               << u"이전 통화 3건 · 최근 2026-12-10 14:02 재통화예약 · 오후 3시에 다시 연락"_s;
    QTest::newRow("no memo") << latest(1, u"부재"_s, QString())
                             << u"이전 통화 1건 · 최근 2026-12-10 14:02 부재"_s;
    // With no result name, the separator and memo follow the time directly.
    QTest::newRow("result without a name") << latest(2, QString(), u"똠양꿍 식당, 둘쨰날 방문"_s)
                                           << u"이전 통화 2건 · 최근 2026-12-10 14:02 · 똠양꿍 식당, 둘쨰날 방문"_s;
    // Blank lines before the memo's text are skipped, and only the first line with text is shown.
    QTest::newRow("memo's first line empty") << latest(4, u"상담완료"_s, u"\r\n  \r\n웻지감자 주문 문의\r\n끝"_s)
                                             << u"이전 통화 4건 · 최근 2026-12-10 14:02 상담완료 · 웻지감자 주문 문의"_s;
    QTest::newRow("memo of blanks only") << latest(1, u"결번"_s, u" \n \n"_s)
                                         << u"이전 통화 1건 · 최근 2026-12-10 14:02 결번"_s;
    // A memo longer than the line allows is cut to 120 characters followed by an ellipsis.
    QTest::newRow("64 KB memo on one line") << latest(1, u"가입완료"_s, QString(65536, u'가'))
                                            << u"이전 통화 1건 · 최근 2026-12-10 14:02 가입완료 · "_s +
                                                   QString(120, u'가') + u'…';
    // Without a date and a result, the "최근" part is dropped entirely and the memo follows the
    // count.
    QTest::newRow("no date, no result")
        << std::optional<Latest>(Latest{5, QString(), QString(), QString(), u"메모"_s}) << u"이전 통화 5건 · 메모"_s;
}

void TestNumberPast::pastLine() {
    QFETCH(std::optional<Latest>, latest);
    QFETCH(QString, line);
    QCOMPARE(PastText::pastLine(latest), line);
}

void TestNumberPast::tally_data() {
    QTest::addColumn<std::vector<TallyRow>>("rows");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("line");
    QTest::newRow("no call") << std::vector<TallyRow>{} << kButtons << u"오늘 0통 · 통화 0:00:00"_s;
    // Each row reads as result code, calls and seconds. The calls 7+5+3+2+15 make 32, and
    // 0+3000+200+930+2000 seconds make 6130, shown as 1:42:10. Captions follow button order, not
    // row order, and buttons with no row are left out.
    QTest::newRow("the example")
        << std::vector<TallyRow>{{6, 7, 0}, {1, 5, 3000}, {2, 3, 200}, {3, 2, 930}, {0, 15, 2000}}
        << kButtons << u"오늘 32통 · 통화 1:42:10 · 약속 5 · 거절 3 · 재통화 2 · 무응답 7"_s;
    // Code 99 has no button, so its 2 calls and 59 seconds only add to the totals, giving 3 calls
    // and 60 seconds; code 5 reads as 결번.
    QTest::newRow("a code with no button counts in the total only")
        << std::vector<TallyRow>{{99, 2, 59}, {5, 1, 1}} << kButtons << u"오늘 3통 · 통화 0:01:00 · 결번 1"_s;
    // With no captions every code counts in the total only; 36000 seconds show as 10:00:00.
    QTest::newRow("captions not known yet") << std::vector<TallyRow>{{1, 1, 36000}} << QStringList{}
                                            << u"오늘 1통 · 통화 10:00:00"_s;
    // Code 4 takes the fourth caption, and its line break becomes a space.
    QTest::newRow("a two-line caption reads as one")
        << std::vector<TallyRow>{{4, 2, 10}} << QStringList{u"a"_s, u"b"_s, u"c"_s, u"가입\n완료"_s}
        << u"오늘 2통 · 통화 0:00:10 · 가입 완료 2"_s;
}

void TestNumberPast::tally() {
    QFETCH(std::vector<TallyRow>, rows);
    QFETCH(QStringList, captions);
    QFETCH(QString, line);
    QCOMPARE(PastText::tallyLine(rows, captions), line);
}

void TestNumberPast::badge() {
    // A count of 0 leaves the tab caption bare; any other count is appended in parentheses.
    QCOMPARE(PastText::badgeCaption(u"수신전화"_s, 0), u"수신전화"_s);
    QCOMPARE(PastText::badgeCaption(u"수신전화"_s, 2), u"수신전화 (2)"_s);
    // The results match counting the entries greater than the second argument: 12 and 13 exceed 9,
    // giving 2, and with -1 every entry counts.
    QCOMPARE(PastText::unseenRows({5, 9, 12, 3, 13}, 9), 2);
    QCOMPARE(PastText::unseenRows({}, 0), 0);
    QCOMPARE(PastText::unseenRows({1, 2}, -1), 2);
}

// Every query runs against one contact holding a number, a name, a group, an address and a
// two-line note. A query of blanks keeps the contact, and text matches ignore letter case. Digit
// queries match the number with its hyphens ignored, so 1234-56 finds 01012345678.
void TestNumberPast::contactSearch_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    QTest::newRow("empty keeps all") << u"  "_s << true;
    QTest::newRow("name, Hangul") << u"똠양"_s << true;
    QTest::newRow("group") << u"VIP"_s << true;
    QTest::newRow("group, case-blind") << u"vip고객"_s << true;
    QTest::newRow("address") << u"마포구"_s << true;
    QTest::newRow("note, second line") << u"둘쨰날"_s << true;
    QTest::newRow("digits") << u"1234"_s << true;
    QTest::newRow("digits as shown") << u"010-1234-5678"_s << true;
    QTest::newRow("digits across the hyphen") << u"1234-56"_s << true;
    QTest::newRow("other digits") << u"9999"_s << false;
    QTest::newRow("other name") << u"웻지감자"_s << false;
    // A lone hyphen finds nothing, although the hyphenated number contains one.
    QTest::newRow("hyphen alone finds nothing") << u"-"_s << false;
}

void TestNumberPast::contactSearch() {
    QFETCH(QString, query);
    QFETCH(bool, found);
    const ContactSearch::Fields contact{u"01012345678"_s, u"똠양꿍 사장님"_s, u"VIP고객"_s, u"서울 마포구"_s,
                                       u"첫날 방문\r\n둘쨰날 전화"_s};
    QCOMPARE(ContactSearch::matches(contact, query), found);
}

QTEST_GUILESS_MAIN(TestNumberPast)
#include "test_number_past.moc"
