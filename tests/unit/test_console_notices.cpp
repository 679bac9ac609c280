// The rules behind what the console says when a server is down or an input
// cannot be used: the waits between automatic connects, the texts' parts,
// and which number searches are refused.
#include "util/ConsoleNotices.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestConsoleNotices : public QObject {
    Q_OBJECT

private slots:
    void retryWaitsGrowToAMinute() {
        const QList<int> expected{5, 5, 10, 20, 40, 60, 60, 60};
        QList<int> got;
        for (int failures = 0; failures < expected.size(); ++failures)
            got << ConsoleNotices::retryDelaySeconds(failures);
        QCOMPARE(got, expected);
        QCOMPARE(ConsoleNotices::retryDelaySeconds(1000), 60); // never overflows
    }

    // The bar shows the reason's sentence; the server's words (second line)
    // are left for the tooltip.
    void failureTextKeepsTheSentence() {
        const QString text = ConsoleNotices::databaseFailed(
            u"10.0.0.5,10.0.0.6"_s, u"데이터베이스 서버에 연결할 수 없습니다.\n(오류 2003: Can't connect)"_s);
        QCOMPARE(text, u"회사 데이터베이스(10.0.0.5,10.0.0.6)에 연결하지 못했습니다. "
                       "데이터베이스 서버에 연결할 수 없습니다."_s);
        QCOMPARE(ConsoleNotices::retryIn(23), u"23초 후 다시 연결"_s);
    }

    void numberSearch_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem"); // a word of the message, empty when searched
        QTest::newRow("mobile with hyphens") << u"010-5551-3377"_s << QString();
        QTest::newRow("nine digits") << u"021234567"_s << QString();
        QTest::newRow("blanks, brackets, plus") << u"+82 (10) 5551.3377"_s << QString();
        QTest::newRow("eight digits") << u"1588-1234"_s << u"9자리"_s;
        QTest::newRow("empty") << QString() << u"9자리"_s;
        QTest::newRow("letters") << u"010-5551-abcd"_s << u"숫자만"_s;
        QTest::newRow("Hangul with digits") << u"김민지01055513377"_s << u"숫자만"_s;
        QTest::newRow("full-width digits") << u"０１０５５５１３３７７"_s << u"숫자만"_s;
    }
    void numberSearch() {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        const QString got = ConsoleNotices::numberSearchProblem(text);
        if (problem.isEmpty())
            QCOMPARE(got, QString());
        else
            QVERIFY2(got.contains(problem), qPrintable(got));
    }
};

QTEST_MAIN(TestConsoleNotices)
#include "test_console_notices.moc"
