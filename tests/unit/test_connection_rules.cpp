/*
 * Data-driven QTest checks of two connection rules. The first is which statement texts
 * Connection::isQuery treats as reads. The second is how a server error number maps to
 * Connection::isConnectionLost and to the opening words of DbFailure::changeFailed's message. Each
 * _data slot fills a table of rows, and its paired slot fetches the row's columns and compares
 * them with what the static helpers return.
 */
#include "records/Connection.h"
#include "records/DbFailure.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestConnectionRules : public QObject {
    Q_OBJECT

private slots:
    // Only a statement that reads is run again on a new session.
    void queries_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("query");
        QTest::newRow("view")
            << u"SELECT *,(SELECT item FROM result R WHERE R.Id=C.result) resultStr FROM called C;"_s << true;
        QTest::newRow("lower case, blanks") << u"  \n select 1;"_s << true;
        QTest::newRow("parenthesised") << u"(SELECT 1) UNION (SELECT 2);"_s << true;
        QTest::newRow("update") << u"UPDATE called SET result=4 WHERE Id=17;"_s << false;
        // Expected false even though SELECT appears inside the quoted value: the statement's first
        // word is INSERT, and that is what counts.
        QTest::newRow("insert") << u"INSERT INTO grPhone (grname) VALUES ('SELECT');"_s << false;
        QTest::newRow("delete") << u"DELETE FROM phone WHERE Id=3;"_s << false;
        QTest::newRow("session") << u"set session wait_timeout=829440;"_s << false;
        // A word that only begins with the letters select is not a read, so the match has to stop
        // at a word boundary.
        QTest::newRow("word starting with select") << u"selection();"_s << false;
    }
    void queries() {
        QFETCH(QString, sql);
        QFETCH(bool, query);
        QCOMPARE(Connection::isQuery(sql), query);
    }

    // Why a change failed, in the agent's words; a lost session and a text
    // too long for its column each have their own reason.
    void failureReasons_data() {
        QTest::addColumn<unsigned int>("errorNumber");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<QString>("reasonStart");
        QTest::newRow("gone away") << 2006u << true << u"데이터베이스 서버와의 연결이 끊어져"_s;
        QTest::newRow("lost during query") << 2013u << true << u"데이터베이스 서버와의 연결이 끊어져"_s;
        QTest::newRow("killed") << 1927u << true << u"데이터베이스 서버와의 연결이 끊어져"_s;
        // 2003 gets the same lost-session reason text, yet isConnectionLost is false for it, so
        // the two rules are checked separately in every row.
        QTest::newRow("cannot reconnect") << 2003u << false << u"데이터베이스 서버와의 연결이 끊어져"_s;
        QTest::newRow("too long") << 1406u << false << u"내용이 너무 길어"_s;
        QTest::newRow("cut inside a character") << 1366u << false << u"내용이 너무 길어"_s;
        QTest::newRow("lock wait") << 1205u << false << u"다른 작업이 이 기록을 잠그고"_s;
        QTest::newRow("syntax") << 1064u << false << u"데이터베이스가 변경을 받아들이지 않아"_s;
    }
    void failureReasons() {
        QFETCH(unsigned int, errorNumber);
        QFETCH(bool, lost);
        QFETCH(QString, reasonStart);
        QCOMPARE(Connection::isConnectionLost(errorNumber), lost);
        // Every row uses this one statement, so the message must end with two newlines followed by
        // the statement text unchanged.
        const QString statement = u"UPDATE called SET note='x' WHERE Id=17;"_s;
        const QString message = DbFailure::changeFailed(errorNumber, statement);
        QVERIFY2(message.startsWith(reasonStart), qPrintable(message));
        // Whatever the reason, the message must also carry the sentence saying that what was typed
        // is kept.
        QVERIFY(message.contains(u"입력한 내용은 그대로 남아 있습니다."_s));
        QVERIFY(message.endsWith(u"\n\n"_s + statement));
    }
};

QTEST_MAIN(TestConnectionRules)
#include "test_connection_rules.moc"
