// The load driver's statements are the console's: for every kind of statement
// the driver sends, its text equals the text the console's builders make when
// filled as the console's windows fill them (the periods, the sorts after
// header clicks, the number history's row limit, the book with and without the
// agent's code).
#include "ConsoleStatements.h"
#include "dialogs/NumberHistory.h"
#include "records/PastStatements.h"
#include "records/Statements.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Backslashes are doubled before quotes are escaped, so a quote becomes backslash-quote without
// that new backslash being doubled again; for example G0'7 becomes G0\'7, as the own-book rows
// expect.
const Statements::Escape escape = [](const QString& text) {
    return QString(text).replace(u"\\"_s, u"\\\\"_s).replace(u"'"_s, u"\\'"_s);
};

// A fixed date keeps the login period the same on every run: yesterday to today is 2024-05-14 to
// 2024-05-15.
const QDate today(2024, 5, 15);

} // namespace

// Each row pairs a statement the load driver builds from a ConsoleScreen with either the statement
// the console's builders make for the same state or the literal text expected.
class TestConsoleStatements : public QObject {
    Q_OBJECT
private slots:
    void eachKind_data();
    void eachKind();
};

void TestConsoleStatements::eachKind_data() {
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("console");

    // One screen carries the agent code and the date through every row, and the header clicks
    // below change its sort state, so the order of the rows matters.
    ConsoleScreen screen(u"G0'7"_s, today);
    const QDate yesterday = today.addDays(-1);
    QTest::newRow("outgoing view at login, yesterday to today by Id")
        << ConsoleStatements::calledView(escape, screen)
        << Statements::calledView(escape, u"G0'7"_s, yesterday, today, 0, u"Id"_s, u"ASC"_s);
    QTest::newRow("incoming calls at login") << ConsoleStatements::ringView(escape, screen)
                                             << Statements::ringView(escape, u"G0'7"_s, yesterday, today);
    QTest::newRow("incoming messages at login") << ConsoleStatements::smsView(escape, screen)
                                                << Statements::smsView(escape, u"G0'7"_s, yesterday, today);
    QTest::newRow("tally") << ConsoleStatements::todayTally(escape, screen)
                           << PastStatements::todayTally(escape, u"G0'7"_s);
    // The driver is given the hyphenated number; the console's builder gets it both as digits only
    // and as typed.
    QTest::newRow("past line, hyphenated number")
        << ConsoleStatements::pastLine(escape, screen, u"010-5551-3377"_s)
        << PastStatements::pastLine(escape, u"G0'7"_s, {u"01055513377"_s, u"010-5551-3377"_s});
    // TfmNumberHistory::kLimit ties the driver's row limit to the number history window's.
    QTest::newRow("number history, the window's limit")
        << ConsoleStatements::numberHistory(escape, screen, u"01055513377"_s)
        << PastStatements::numberHistory(escape, u"G0'7"_s, {u"01055513377"_s, u"010-5551-3377"_s},
                                         TfmNumberHistory::kLimit);

    // Header clicks on the outgoing view: the first sorts ascending, each
    // further one flips, whichever column; "#" sorts by Id.
    const struct {
        int column;
        const char* key;
        const char* direction;
    } clicks[] = {{1, "date", "asc"}, {3, "number", "desc"}, {7, "note", "asc"}, {0, "Id", "desc"}};
    // The clicks run in sequence on the same screen. Column 1 sorts ascending first, then 3, 7 and
    // 0 each flip the previous direction, so column 0 ends on Id descending.
    for (const auto& click : clicks) {
        ConsoleStatements::calledHeaderClick(screen, click.column);
        QTest::addRow("outgoing view after a click on header %d", click.column)
            << ConsoleStatements::calledView(escape, screen)
            << Statements::calledView(escape, u"G0'7"_s, yesterday, today, 0, QString::fromLatin1(click.key),
                                      QString::fromLatin1(click.direction));
    }
    // Another period chosen: it stays on screen, with the sort, for the
    // re-read after the next call.
    screen.calledFrom = QDate(2024, 5, 13);
    // The sort left by the last click (Id, desc) is kept with the new period, as the next row's
    // expected statement shows.
    screen.calledTo = today;
    QTest::newRow("outgoing view of the period on screen")
        << ConsoleStatements::calledView(escape, screen)
        << Statements::calledView(escape, u"G0'7"_s, QDate(2024, 5, 13), today, 0, u"Id"_s, u"desc"_s);

    // The contact book: shared, then one where phone has the agent's code.
    QTest::newRow("book: the ucode column asked for")
        << ConsoleStatements::bookCheck()
        << u"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA=DATABASE() "
           u"AND TABLE_NAME='phone' AND COLUMN_NAME='ucode';"_s;
    // Until a header is clicked, the shared book orders by Id with an empty direction, which
    // leaves a blank before the semicolon.
    QTest::newRow("shared book at opening") << ConsoleStatements::bookList(escape, screen)
                                            << u"SELECT * FROM phone ORDER BY Id ;"_s;
    // In the book, a first click on column 2 sorts descending, unlike the outgoing view whose
    // first click sorts ascending; the click on column 3 then flips back to an empty direction.
    ConsoleStatements::bookHeaderClick(screen, 2);
    QTest::newRow("shared book after a click on 이름") << ConsoleStatements::bookList(escape, screen)
                                                       << u"SELECT * FROM phone ORDER BY name desc;"_s;
    ConsoleStatements::bookHeaderClick(screen, 3);
    QTest::newRow("shared book after a click on 그룹") << ConsoleStatements::bookList(escape, screen)
                                                       << u"SELECT * FROM phone ORDER BY grname ;"_s;
    // The same contact is inserted into the shared book and the own book, so only the ucode column
    // differs between the two expected statements.
    const Statements::Contact contact{u"01077778888"_s, u"신규상담"_s, u"신규 고객"_s, u"서울"_s, u"x"_s};
    QTest::newRow("shared book: contact added")
        << Statements::insertPhone(escape, contact, ConsoleStatements::book(escape, screen))
        << u"INSERT INTO phone (number,grName,name,address,note) VALUES "
           u"('01077778888','신규상담','신규 고객','서울','x');"_s;
    screen.ownBooks = true;
    // Clearing bookSort makes the own book start from the Id order of a fresh opening.
    screen.bookSort = {};
    QTest::newRow("own book at opening") << ConsoleStatements::bookList(escape, screen)
                                         << u"SELECT * FROM phone WHERE ucode='G0\\'7' ORDER BY Id ;"_s;
    ConsoleStatements::bookHeaderClick(screen, 1);
    QTest::newRow("own book after a click on 전화번호")
        << ConsoleStatements::bookList(escape, screen)
        << u"SELECT * FROM phone WHERE ucode='G0\\'7' ORDER BY number desc;"_s;
    // With ownBooks set, book() makes insertPhone append the ucode column holding the escaped
    // agent code.
    QTest::newRow("own book: contact added")
        << Statements::insertPhone(escape, contact, ConsoleStatements::book(escape, screen))
        << u"INSERT INTO phone (number,grName,name,address,note,ucode) VALUES "
           u"('01077778888','신규상담','신규 고객','서울','x','G0\\'7');"_s;
}

void TestConsoleStatements::eachKind() {
    QFETCH(QString, driver);
    QFETCH(QString, console);
    QCOMPARE(driver, console);
}

QTEST_MAIN(TestConsoleStatements)
#include "test_console_statements.moc"
