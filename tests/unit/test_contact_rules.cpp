// The contact book's rules: header sorts, the counter, the editor's mode, OK
// rule and number keys, the export's proposed name and the note's line breaks.
#include "records/ContactRules.h"

#include <QTest>

using namespace Qt::StringLiterals;
using ContactRules::Sort;

namespace {
// The fields of the contact grid's columns; column 0 is the row number.
const QStringList kFields{QString(), u"number"_s, u"name"_s, u"grname"_s, u"address"_s, u"note"_s};
} // namespace

// The rules are free functions called with plain values, so no widget is built and the main below
// needs no GUI.
class TestContactRules : public QObject {
    Q_OBJECT

private slots:
    void sortSequences_data();
    void sortSequences();
    void counter_data();
    void counter();
    void okRule_data();
    void okRule();
    void numberKeys();
    void modeAndExportName();
    void noteLineBreaks_data();
    void noteLineBreaks();
};

// Columns clicked one after the other, from the sort every opening starts with.
void TestContactRules::sortSequences_data() {
    // Clicks are column indexes into kFields, applied in order, each starting from the sort the
    // previous click left.
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("direction");
    QTest::newRow("opening") << QList<int>{} << u"Id"_s << QString();
    // The first click on any column but 0 sorts descending; each further click flips the direction
    // whichever column it hits, and an empty direction stands for ascending.
    QTest::newRow("name: descending at once") << QList<int>{2} << u"name"_s << u"desc"_s;
    QTest::newRow("name twice: ascending") << QList<int>{2, 2} << u"name"_s << QString();
    QTest::newRow("name twice, group") << QList<int>{2, 2, 3} << u"grname"_s << u"desc"_s;
    QTest::newRow("name, group: the flip ignores the column") << QList<int>{2, 3} << u"grname"_s << QString();
    // Column 0 always returns to Id with an empty direction, and, as the row after next shows, it
    // also resets the flip so the next column click is descending again.
    QTest::newRow("# after descending") << QList<int>{5, 0} << u"Id"_s << QString();
    QTest::newRow("# after ascending") << QList<int>{5, 5, 0} << u"Id"_s << QString();
    QTest::newRow("# resets the flip too") << QList<int>{1, 0, 4} << u"address"_s << u"desc"_s;
    QTest::newRow("# twice") << QList<int>{0, 0} << u"Id"_s << QString();
}

void TestContactRules::sortSequences() {
    QFETCH(QList<int>, clicks);
    QFETCH(QString, key);
    QFETCH(QString, direction);
    // A default Sort is the opening state, Id with no direction, as the opening row expects.
    Sort sort;
    for (int column : clicks)
        sort = ContactRules::afterHeaderClick(sort, column, kFields.at(column));
    QCOMPARE(sort.key, key);
    QCOMPARE(sort.direction, direction);
}

void TestContactRules::counter_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    // Zero of zero is written out as 0/0 rather than left blank.
    QTest::newRow("empty") << 0 << 0 << u"0/0"_s;
    QTest::newRow("small") << 3 << 30 << u"3/30"_s;
    // Position and total are both grouped with commas every three digits, so 1000 shows as 1,000.
    QTest::newRow("thousands") << 1 << 1000 << u"1/1,000"_s;
    QTest::newRow("large") << 12345 << 100000 << u"12,345/100,000"_s;
    QTest::newRow("millions") << 1000000 << 1234567 << u"1,000,000/1,234,567"_s;
}

void TestContactRules::counter() {
    QFETCH(int, position);
    QFETCH(int, total);
    QFETCH(QString, text);
    QCOMPARE(ContactRules::counterText(position, total), text);
    // What a search found is said apart: "검색 N건", N grouped the same way.
    QCOMPARE(ContactRules::searchCountText(total), u"검색 "_s + text.section(u'/', 1) + u"건"_s);
}

// The OK rule and the hint under the fields: the hint names the first thing
// missing exactly while adding is off.
void TestContactRules::okRule_data() {
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("hint");
    // The number hint applies while the number has fewer than 10 characters, and it is checked
    // before the name and the group.
    const QString number = u"전화번호를 10자리 이상 넣으십시오"_s;
    QTest::newRow("add: prefilled 010 only") << false << u"010"_s << QString() << QString() << false << number;
    QTest::newRow("add: 9 digits") << false << u"010123456"_s << u"홍길동"_s << u"VIP"_s << false << number;
    QTest::newRow("add: 10 digits") << false << u"0101234567"_s << u"홍길동"_s << u"VIP"_s << true << QString();
    QTest::newRow("add: 11 digits") << false << u"01012345678"_s << u"홍길동"_s << u"VIP"_s << true << QString();
    QTest::newRow("add: no name") << false << u"01012345678"_s << QString() << u"VIP"_s << false
                                  << u"이름을 넣으십시오"_s;
    QTest::newRow("add: no group") << false << u"01012345678"_s << u"홍길동"_s << QString() << false
                                   << u"그룹을 선택하십시오"_s;
    // In edit mode OK stays enabled and no hint shows, even with every field empty or a short
    // number.
    QTest::newRow("edit: everything empty") << true << QString() << QString() << QString() << true << QString();
    QTest::newRow("edit: short number") << true << u"010"_s << u"a"_s << QString() << true << QString();
}

void TestContactRules::okRule() {
    QFETCH(bool, edit);
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, group);
    QFETCH(bool, ok);
    QFETCH(QString, hint);
    QCOMPARE(ContactRules::okEnabled(edit, number, name, group), ok);
    QCOMPARE(ContactRules::missingText(edit, number, name, group), hint);
}

void TestContactRules::numberKeys() {
    for (char16_t c = u'0'; c <= u'9'; ++c)
        QVERIFY(ContactRules::numberKeyAccepted(QChar(c)));
    // Besides the ASCII digits, only the codes 8 and 16 pass; every character in the next list is
    // refused, including the full-width zero, CR, DEL and the codes 0x16 and 0x03.
    QVERIFY(ContactRules::numberKeyAccepted(QChar(8)));
    QVERIFY(ContactRules::numberKeyAccepted(QChar(16)));
    // The failure message prints the character's code, since several of these do not print.
    for (char16_t c : {u'-', u'a', u'A', u' ', u'+', u'\x16', u'\x03', u'\r', u'０', u'가', u'\x7f'})
        QVERIFY2(!ContactRules::numberKeyAccepted(QChar(c)), qPrintable(QString::number(c)));
}

void TestContactRules::modeAndExportName() {
    QVERIFY(ContactRules::isEditCaption(u"내역수정"_s));
    QVERIFY(!ContactRules::isEditCaption(u"번호추가"_s));
    // Only the exact edit caption means edit mode; any other caption reads as adding.
    QVERIFY(!ContactRules::isEditCaption(u"자료수"_s));
    // Month and day are padded to two digits, so 2024-03-07 gives 20240307.
    QCOMPARE(ContactRules::exportFileName(QDate(2024, 3, 7)), u"연락처_20240307.xlsx"_s);
    QCOMPARE(ContactRules::exportFileName(QDate(1999, 12, 31)), u"연락처_19991231.xlsx"_s);
}

void TestContactRules::noteLineBreaks_data() {
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("stored");
    QTest::newRow("one line") << u"웻지감자"_s << u"웻지감자"_s;
    // A bare LF becomes CR LF in storage and goes back to LF for editing; consecutive breaks stay
    // separate.
    QTest::newRow("LF") << u"a\nb\n\nc"_s << u"a\r\nb\r\n\r\nc"_s;
    QTest::newRow("trailing") << u"둘쨰날\n"_s << u"둘쨰날\r\n"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestContactRules::noteLineBreaks() {
    QFETCH(QString, edited);
    QFETCH(QString, stored);
    // Each row is checked in both directions, so the conversion must round-trip exactly.
    QCOMPARE(ContactRules::toStoredNote(edited), stored);
    QCOMPARE(ContactRules::toEditedNote(stored), edited);
    // Pasted CR LF or a lone CR still ends up as one CR LF.
    QCOMPARE(ContactRules::toStoredNote(QString(stored).replace(u"\r\n"_s, u"\r"_s)), stored);
    // Storing already stored text must leave it unchanged, so an existing CR LF is never doubled.
    QCOMPARE(ContactRules::toStoredNote(stored), stored);
}

QTEST_GUILESS_MAIN(TestContactRules)
#include "test_contact_rules.moc"
