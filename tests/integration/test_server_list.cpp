// A company server given as a list of servers holding the same database, as a
// cluster is: the connection takes the first one that answers, and when its
// server is lost under a statement it moves on to the next one, re-running a
// query once and never sending a change twice. The "servers" are relays in
// front of the one sandbox server that a test can cut at will.
#include "SandboxEnv.h"

#include "records/Connection.h"
#include "records/RecordSet.h"
#include "records/Statements.h"
#include "support/ClosedPort.h"
#include "support/TcpRelay.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString kGroup = u"목록 전환 똠"_s;

} // namespace

class TestServerList : public QObject {
    Q_OBJECT

    Connection m_db; // blocking, straight to the sandbox, for checks

    Connection::Settings settingsFor(const QStringList& addresses) {
        Connection::Settings settings = Connection::companySettings(addresses.join(u','));
        settings.port = SandboxEnv::companyPort();
        settings.connectTimeoutSeconds = 2;
        return settings;
    }
    QString sandbox() const { return u"127.0.0.1:%1"_s.arg(SandboxEnv::companyPort()); }

    // Opens `c` beside the test and waits for the answer.
    static bool opened(Connection& c, const Connection::Settings& settings) {
        bool answered = false;
        bool ok = false;
        QObject context;
        c.openAsync(settings, Statements::sessionStatements(), &context, [&](bool result) {
            answered = true;
            ok = result;
        });
        if (!QTest::qWaitFor([&] { return answered; }, 20000))
            return false;
        return ok;
    }
    static bool loaded(RecordSet& rs, const QString& sql) {
        QSignalSpy done(&rs, &RecordSet::completed);
        rs.setSql(sql);
        rs.load();
        return done.wait(30000) && done.first().first().toBool();
    }
    // Runs a change beside the test: its outcome, or nothing when no answer came.
    static std::optional<bool> changed(Connection& c, const QString& sql) {
        std::optional<bool> outcome;
        QObject context;
        c.run(sql, &context, [&](bool ok) { outcome = ok; });
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 30000))
            return std::nullopt;
        return outcome;
    }
    int groupRows() {
        RecordSet rs(m_db);
        rs.setSql(u"SELECT COUNT(*) FROM grPhone WHERE grname='"_s + kGroup + u"';"_s);
        return rs.open() ? rs.text(0, 0).toInt() : -1;
    }

private slots:
    void initTestCase() {
        QUORVEL_REQUIRE_SANDBOX();
        QVERIFY(SandboxEnv::openCompany(m_db));
    }
    void cleanup() { m_db.execute(u"DELETE FROM grPhone WHERE grname='"_s + kGroup + u"';"_s); }

    // A bad first entry (nothing listens there; a server that takes the
    // connection and never answers) is passed over for the next one.
    void badFirstAddress_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("closed port first") << false;
        QTest::newRow("hanging server first") << true;
    }
    void badFirstAddress() {
        QFETCH(bool, silent);
        TcpRelay hanging(SandboxEnv::companyPort(), true);
        const QString first = silent ? hanging.address() : u"127.0.0.1:%1"_s.arg(closedPort());
        Connection c;
        QVERIFY2(opened(c, settingsFor({first, sandbox()})), qPrintable(c.lastError()));
        QCOMPARE(hanging.accepted(), silent ? 1 : 0);
        RecordSet rs(c);
        QVERIFY2(loaded(rs, u"SELECT @@session.wait_timeout;"_s), qPrintable(rs.lastError()));
        QCOMPARE(rs.text(0, 0), u"829440"_s); // the session statements ran on the server taken
    }

    // Every server of the list down: the connect fails with the library's
    // reason in Korean, as with a single server.
    void allDown() {
        Connection single;
        QVERIFY(!opened(single, settingsFor({u"127.0.0.1:%1"_s.arg(closedPort())})));
        Connection c;
        QVERIFY(!opened(c, settingsFor({u"127.0.0.1:%1"_s.arg(closedPort()), u"127.0.0.1:%1"_s.arg(closedPort())})));
        QCOMPARE(c.lastErrorNumber(), single.lastErrorNumber());
        QVERIFY(!c.isOpen());
        QVERIFY(c.lastError().contains(QRegularExpression(u"[가-힣]"_s)));
    }

    // The server under a running query is lost: the query runs once more on the
    // next server and its rows arrive; the connection goes on there.
    void queryMovesOn() {
        TcpRelay first(SandboxEnv::companyPort());
        Connection c;
        QVERIFY(opened(c, settingsFor({first.address(), sandbox()})));
        QCOMPARE(first.accepted(), 1);
        RecordSet rs(c);
        QTimer::singleShot(400, [&] { first.cut(); });
        QVERIFY2(loaded(rs, u"SELECT SLEEP(1) AS n, 'moved' AS m;"_s), qPrintable(rs.lastError()));
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(rs.text(0, 1), u"moved"_s);
        QCOMPARE(changed(c, u"INSERT INTO grPhone (grname) VALUES ('"_s + kGroup + u"');"_s), std::optional(true));
        QCOMPARE(groupRows(), 1);
    }

    // The server under a running change is lost: the change is reported as
    // failed and not sent again (the server may still have applied it once);
    // the next statement runs on the next server.
    void changeNotRepeated() {
        TcpRelay first(SandboxEnv::companyPort());
        Connection c;
        QVERIFY(opened(c, settingsFor({first.address(), sandbox()})));
        QTimer::singleShot(400, [&] { first.cut(); });
        const std::optional<bool> outcome =
            changed(c, u"INSERT INTO grPhone (grname) SELECT CONCAT('"_s + kGroup + u"', LEFT(SLEEP(1), 0));"_s);
        QCOMPARE(outcome, std::optional(false));
        QVERIFY(Connection::isConnectionLost(c.lastErrorNumber()));
        // The server finishes the statement it had; nobody sends it again.
        QTRY_COMPARE_WITH_TIMEOUT(groupRows(), 1, 5000);
        QTest::qWait(1500);
        QCOMPARE(groupRows(), 1);
        RecordSet rs(c);
        QVERIFY2(loaded(rs, u"SELECT 1;"_s), qPrintable(rs.lastError()));
    }

    // After a loss the connection starts with the server that worked last, not
    // with the head of the list.
    void startsWithLastGood() {
        TcpRelay a(SandboxEnv::companyPort());
        TcpRelay b(SandboxEnv::companyPort());
        Connection c;
        QVERIFY(opened(c, settingsFor({a.address(), b.address()})));
        QCOMPARE(a.accepted(), 1);
        a.cut();
        RecordSet rs(c);
        QVERIFY2(loaded(rs, u"SELECT 1;"_s), qPrintable(rs.lastError()));
        QCOMPARE(b.accepted(), 1);
        QVERIFY(a.restart());
        b.drop(); // b's session is lost, b itself is still there
        QVERIFY2(loaded(rs, u"SELECT 2;"_s), qPrintable(rs.lastError()));
        QCOMPARE(b.accepted(), 2);
        QCOMPARE(a.accepted(), 1);
    }
};

QTEST_MAIN(TestServerList)
#include "test_server_list.moc"
