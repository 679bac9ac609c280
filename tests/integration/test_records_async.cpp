// The connection's queue against the sandbox server: statements run beside the
// caller in the order asked for, rows stream into the record set, a cancel ends
// the statement on the server, and a paused server leaves the event loop free.
#include "SandboxEnv.h"

#include "records/Connection.h"
#include "records/DbErrorText.h"
#include "records/RecordSet.h"
#include "records/Statements.h"
#include "support/PausedServer.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString kGroup = u"순서 확인 똠"_s;

// Statements the test can find in the server's process list by a marker that
// the looking statement itself does not hold as one piece.
QString slowView(const QString& marker, int seconds = 30) {
    return u"SELECT SLEEP(%1) AS n, 'slow-%2' AS m;"_s.arg(seconds).arg(marker);
}

} // namespace

class TestRecordsAsync : public QObject {
    Q_OBJECT

    Connection m_db;  // blocking, for checks
    Connection m_c1;  // the connection under test, opened beside the test
    Connection::Settings m_settings;

    QString scalar(const QString& sql) {
        RecordSet rs(m_db);
        rs.setSql(sql);
        if (!rs.open() || rs.rowCount() != 1)
            return u"<failed: "_s + rs.lastError() + u'>';
        return rs.text(0, 0);
    }
    int running(const QString& marker) {
        return scalar(u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE CONCAT('%%slow-', '%1%%');"_s
                          .arg(marker))
            .toInt();
    }
    // Loads `sql` and waits for its end; true when it completed well.
    static bool loaded(RecordSet& rs, const QString& sql) {
        QSignalSpy done(&rs, &RecordSet::completed);
        rs.setSql(sql);
        rs.load();
        return done.wait(25000) && done.first().first().toBool();
    }

private slots:
    void initTestCase() {
        QUORVEL_REQUIRE_SANDBOX();
        QVERIFY(SandboxEnv::openCompany(m_db));
        m_settings = Connection::companySettings(SandboxEnv::host());
        m_settings.port = SandboxEnv::companyPort();
        bool opened = false;
        bool answered = false;
        m_c1.openAsync(m_settings, Statements::sessionStatements(), this, [&](bool ok) {
            answered = true;
            opened = ok;
        });
        QVERIFY(!answered); // never inside the call
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        QVERIFY2(opened, qPrintable(m_c1.lastError()));
        RecordSet session(m_c1);
        QVERIFY(loaded(session, u"SELECT @@session.wait_timeout;"_s));
        QCOMPARE(session.text(0, 0), u"829440"_s);
    }

    void cleanupTestCase() {
        m_db.execute(u"DELETE FROM grPhone WHERE grname='"_s + kGroup + u"';"_s);
    }

    // The rows show while the statement still runs (the server sleeps at the
    // last row), arrive in order without gaps, and only the complete view has
    // a current row.
    void rowsStreamBeforeTheViewIsComplete() {
        RecordSet rs(m_c1);
        QVERIFY(loaded(rs, u"SELECT 'before' AS t;"_s));
        QSignalSpy arrived(&rs, &RecordSet::rowsArrived);
        QSignalSpy done(&rs, &RecordSet::completed);
        rs.setSql(u"SELECT seq AS n, REPEAT('웻',100) AS t, IF(seq=3000, SLEEP(2), 0) AS s FROM seq_1_to_3000;"_s);
        rs.load();
        QCOMPARE(rs.rowCount(), 1); // the previous view until the answer begins
        QTRY_VERIFY_WITH_TIMEOUT(!arrived.isEmpty(), 10000);
        QVERIFY(done.isEmpty());
        QVERIFY(rs.isLoading());
        QVERIFY(rs.rowCount() > 0);
        QCOMPARE(rs.recNo(), 0);
        QCOMPARE(rs.text(0, 0), u"1"_s);

        QVERIFY(done.wait(15000));
        QCOMPARE(done.first().first().toBool(), true);
        QCOMPARE(rs.rowCount(), 3000);
        QCOMPARE(rs.rowsRead(), 0);
        QCOMPARE(rs.recNo(), 1);
        QCOMPARE(rs.text(2999, 1), QString(100, u'웻'));
        int next = 0;
        for (const QList<QVariant>& args : std::as_const(arrived)) {
            QCOMPARE(args.at(0).toInt(), next);
            next = args.at(1).toInt() + 1;
        }
        QCOMPARE(next, 3000);
    }

    // A cancel ends the statement on the server, brings the previous rows
    // back at once and leaves the connection usable; a second one does nothing.
    void cancelEndsTheStatementOnTheServer() {
        RecordSet rs(m_c1);
        QVERIFY(loaded(rs, u"SELECT 'before' AS t;"_s));
        QSignalSpy done(&rs, &RecordSet::completed);
        rs.setSql(slowView(u"cancel"_s));
        rs.load();
        QTRY_COMPARE_WITH_TIMEOUT(running(u"cancel"_s), 1, 10000);
        rs.cancel();
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), false);
        QVERIFY(rs.wasCancelled());
        QVERIFY(!rs.isLoading());
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(rs.text(0, 0), u"before"_s);
        QTRY_COMPARE_WITH_TIMEOUT(running(u"cancel"_s), 0, 10000);
        rs.cancel();
        QCOMPARE(done.size(), 1);

        QVERIFY2(loaded(rs, u"SELECT 'after' AS t;"_s), qPrintable(rs.lastError()));
        QCOMPARE(rs.text(0, 0), u"after"_s);
        QVERIFY(!rs.wasCancelled());
    }

    // Views asked for in quick succession: the running one is ended, the
    // queued ones never run, and only the last one's rows are ever shown.
    void onlyTheLastOfQuickViewsIsShown() {
        RecordSet rs(m_c1);
        QSignalSpy arrived(&rs, &RecordSet::rowsArrived);
        QSignalSpy done(&rs, &RecordSet::completed);
        rs.setSql(slowView(u"quick"_s));
        rs.load();
        QTRY_COMPARE_WITH_TIMEOUT(running(u"quick"_s), 1, 10000);
        for (int i = 1; i <= 5; ++i) {
            rs.setSql(u"SELECT %1 AS k, seq FROM seq_1_to_%2;"_s.arg(i).arg(i * 100));
            rs.load();
        }
        QVERIFY(done.wait(10000));
        QTest::qWait(200);
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), true);
        QCOMPARE(rs.rowCount(), 500);
        for (int row : {0, 499})
            QCOMPARE(rs.text(row, 0), u"5"_s);
        QCOMPARE(arrived.first().at(0).toInt(), 0);
        QCOMPARE(arrived.last().at(1).toInt(), 499);
        QCOMPARE(running(u"quick"_s), 0);
    }

    // Changes and views queued at once reach the server in the order asked
    // for, and each answer comes back in that order.
    void changesAndViewsKeepTheirOrder() {
        const QString count = u"SELECT COUNT(*) FROM grPhone WHERE grname='"_s + kGroup + u"';"_s;
        RecordSet first(m_c1);
        RecordSet second(m_c1);
        QStringList answers;
        connect(&first, &RecordSet::completed, this, [&] { answers << u"count "_s + first.text(0, 0); });
        connect(&second, &RecordSet::completed, this, [&] { answers << u"count "_s + second.text(0, 0); });
        m_c1.run(Statements::insertGroup(Statements::escaperFor(m_c1), kGroup), this,
                 [&](bool ok) { answers << (ok ? u"insert"_s : m_c1.lastError()); });
        first.setSql(count);
        first.load();
        m_c1.run(Statements::deleteGroup(Statements::escaperFor(m_c1), kGroup), this,
                 [&](bool ok) { answers << (ok ? u"delete"_s : m_c1.lastError()); });
        second.setSql(count);
        second.reload();
        QVERIFY(answers.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 4, 10000);
        QCOMPARE(answers, (QStringList{u"insert"_s, u"count 1"_s, u"delete"_s, u"count 0"_s}));
    }

    // A session ended under the connection: a view runs once more on a new
    // session; a change is reported as failed, not sent again, and the next
    // one is applied once.
    void lostSession() {
        RecordSet rs(m_c1);
        const auto killSession = [&] {
            QVERIFY(loaded(rs, u"SELECT CONNECTION_ID();"_s));
            QVERIFY(m_db.execute(u"KILL "_s + rs.text(0, 0) + u';'));
        };
        killSession();
        QVERIFY2(loaded(rs, u"SELECT @@session.wait_timeout;"_s), qPrintable(rs.lastError()));
        QCOMPARE(rs.text(0, 0), u"829440"_s);

        killSession();
        const QString insert = Statements::insertGroup(Statements::escaperFor(m_c1), kGroup);
        const QString count = u"SELECT COUNT(*) FROM grPhone WHERE grname='"_s + kGroup + u"';"_s;
        QList<bool> answers;
        m_c1.run(insert, this, [&](bool ok) {
            answers << ok;
            QVERIFY(Connection::isConnectionLost(m_c1.lastErrorNumber()));
        });
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 10000);
        QCOMPARE(answers.first(), false);
        QCOMPARE(scalar(count), u"0"_s);
        m_c1.run(insert, this, [&](bool ok) { answers << ok; });
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, 10000);
        QCOMPARE(answers.last(), true);
        QCOMPARE(scalar(count), u"1"_s);
        QVERIFY(m_db.execute(u"DELETE FROM grPhone WHERE grname='"_s + kGroup + u"';"_s));
    }

    // A record set that outlives its connection, whether its view waited in
    // the queue or ran on the server: the connection stops the load as it
    // goes (the rows before it stay), and the record set then fails every
    // statement with "not connected" instead of reaching into freed memory.
    void recordSetOutlivesItsConnection_data() {
        QTest::addColumn<bool>("runningOnServer");
        QTest::newRow("queued") << false;
        QTest::newRow("running") << true;
    }
    void recordSetOutlivesItsConnection() {
        QFETCH(bool, runningOnServer);
        auto connection = std::make_unique<Connection>();
        QVERIFY(connection->open(m_settings));
        RecordSet rs(*connection);
        QVERIFY(loaded(rs, u"SELECT 'before' AS t;"_s));
        const QString marker = u"outlive%1"_s.arg(runningOnServer);
        rs.setSql(slowView(marker, 3));
        rs.load();
        if (runningOnServer)
            QTRY_COMPARE_WITH_TIMEOUT(running(marker), 1, 10000);
        connection.reset();
        QVERIFY(!rs.isLoading());
        QCOMPARE(rs.text(0, 0), u"before"_s);
        QVERIFY(!loaded(rs, u"SELECT 1;"_s));
        QCOMPARE(rs.lastError(), DbErrorText::notConnected());
        QVERIFY(!rs.open());
        QTRY_COMPARE_WITH_TIMEOUT(running(marker), 0, 10000);
    }

    // A change asked for while a view runs on the server goes first: the view
    // is ended there, the change is answered, and the view runs again after
    // it, the record set loading all along. A change still in the queue can
    // be taken back; it is then never sent and never answered.
    void changeGoesBeforeARunningView() {
        const QString count = u"SELECT COUNT(*) FROM grPhone WHERE grname='"_s + kGroup + u"';"_s;
        RecordSet view(m_c1);
        QStringList answers;
        connect(&view, &RecordSet::completed, this, [&](bool ok) { answers << (ok ? u"view"_s : view.lastError()); });
        view.setSql(slowView(u"yield"_s, 2));
        view.load();
        QTRY_COMPARE_WITH_TIMEOUT(running(u"yield"_s), 1, 10000);
        const QString group = kGroup;
        const quint64 taken = m_c1.change(
            [group](const Connection::Escape& escape) { return Statements::insertGroup(escape, group + u'2'); },
            this, [&](bool) { answers << u"taken back, yet answered"_s; });
        m_c1.change([group](const Connection::Escape& escape) { return Statements::insertGroup(escape, group); },
                    this, [&](bool ok) { answers << (ok ? u"insert"_s : m_c1.lastError()); });
        QVERIFY(m_c1.withdrawChange(taken));
        QVERIFY(m_c1.changesPending());
        QTRY_COMPARE_WITH_TIMEOUT(answers, QStringList{u"insert"_s}, 10000);
        QVERIFY(view.isLoading());
        QVERIFY(!m_c1.changesPending());
        QCOMPARE(scalar(count), u"1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(answers, (QStringList{u"insert"_s, u"view"_s}), 15000);
        QCOMPARE(view.rowCount(), 1);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM grPhone WHERE grname='"_s + kGroup + u"2';"_s), u"0"_s);
        QVERIFY(m_db.execute(u"DELETE FROM grPhone WHERE grname='"_s + kGroup + u"';"_s));
    }

    // Closing while a view and a change wait on a stopped server ends at once:
    // nothing waits for the server, and the change is not sent again.
    void closeWhileTheServerIsPaused() {
        auto connection = std::make_unique<Connection>();
        QVERIFY(connection->open(m_settings));
        auto rs = std::make_unique<RecordSet>(*connection);
        QVERIFY(loaded(*rs, u"SELECT 'before' AS t;"_s));
        bool answered = false;
        {
            const PausedServer paused(companyPid());
            rs->setSql(u"SELECT COUNT(*) FROM called;"_s);
            rs->load();
            connection->run(u"UPDATE called SET note=note WHERE Id=0;"_s, this, [&](bool) { answered = true; });
            QTRY_VERIFY(connection->busy());
            QTest::qWait(50); // the view's statement is on its way
            rs.reset();
            connection.reset();
            QVERIFY(paused.stillHeld());
        }
        QTest::qWait(100);
        QVERIFY(!answered); // its window is gone; nobody is told
    }

    // A stopped server: the caller goes on at once and the event loop keeps
    // running; the view fails within its time limit keeping its rows, a change
    // fails alike, and once the server runs again the next view works.
    void pausedServerLeavesTheLoopFree() {
        Connection::Settings settings = m_settings;
        settings.readTimeoutSeconds = 2;
        settings.writeTimeoutSeconds = 2;
        settings.connectTimeoutSeconds = 2;
        Connection connection;
        QVERIFY(connection.open(settings));
        RecordSet rs(connection);
        QVERIFY(loaded(rs, u"SELECT 'before' AS t;"_s));
        QSignalSpy done(&rs, &RecordSet::completed);
        QList<bool> changed;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        {
            const PausedServer paused(companyPid());
            rs.setSql(u"SELECT COUNT(*) FROM called;"_s);
            rs.load();
            connection.run(u"UPDATE called SET note=note WHERE Id=0;"_s, this, [&](bool ok) { changed << ok; });
            QVERIFY(done.isEmpty());
            ticker.start(20);
            QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 15000);
        }
        ticker.stop();
        QVERIFY(ticks > 0);
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), false);
        QVERIFY(!rs.wasCancelled());
        QVERIFY(!rs.lastError().isEmpty());
        QCOMPARE(rs.text(0, 0), u"before"_s);
        QCOMPARE(changed.first(), false);
        QVERIFY2(loaded(rs, u"SELECT 'after' AS t;"_s), qPrintable(rs.lastError()));
        QCOMPARE(rs.text(0, 0), u"after"_s);
    }
};

QTEST_GUILESS_MAIN(TestRecordsAsync)
#include "test_records_async.moc"
