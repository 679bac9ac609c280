// Faults of the company server and of the desktop while the console runs: a
// server that stops answering, a server restarted under an open session, and
// a close request that arrives while a box is open.
#include "SandboxEnv.h"
#include "app/Main.h"
#include "platform/CloseRequest.h"
#include "platform/Platform.h"
#include "records/Connection.h"
#include "records/RecordSet.h"
#include "support/ClosedPort.h"
#include "support/PausedServer.h"
#include "util/AgentSession.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>


#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

Connection::Settings companySettings() {
    Connection::Settings settings = Connection::companySettings(SandboxEnv::host());
    settings.port = SandboxEnv::companyPort();
    return settings;
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    AgentSession m_session; // the signed-in agent the window is given
    Connection m_db;        // the test's own connection, for checks

    QString scalar(const QString& sql) {
        if (!m_db.isOpen() && !SandboxEnv::openCompany(m_db))
            return u"<no connection>"_s;
        RecordSet rs(m_db);
        rs.setSql(sql);
        if (!rs.open() || rs.rowCount() != 1)
            return u"<failed: "_s + rs.lastError() + u'>';
        return rs.text(0, 0);
    }

    // Stops the company server as an administrator would (SIGTERM) and starts
    // it again with the same command line; true once it accepts connections.
    bool restartCompanyServer() {
        const pid_t pid = companyPid();
        if (!alive(pid))
            return false;
        QFile cmdline(u"/proc/%1/cmdline"_s.arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            return false;
        QStringList args;
        for (const QByteArray& arg : cmdline.readAll().split('\0')) {
            if (!arg.isEmpty())
                args << QString::fromLocal8Bit(arg);
        }
        m_db.close();
        ::kill(pid, SIGTERM);
        const QDeadlineTimer stopped(30000);
        while (alive(pid) && !stopped.hasExpired())
            QTest::qWait(50);
        if (alive(pid))
            return false;
        const QString program = args.takeFirst();
        if (!QProcess::startDetached(program, args))
            return false;
        const QDeadlineTimer started(30000);
        Connection probe;
        while (!probe.open(companySettings())) {
            if (started.hasExpired())
                return false;
            QTest::qWait(100);
        }
        return true;
    }

private slots:
    void initTestCase() {
        QUORVEL_REQUIRE_SANDBOX();
        QVERIFY(m_dir.isValid());
        QVERIFY(alive(companyPid()));
        QDir::setCurrent(m_dir.path());
        m_session.CurDir = m_dir.path();
        m_session.MyHost = SandboxEnv::host();
        qputenv("QUORVEL_DB_PORT", QByteArray::number(SandboxEnv::companyPort()));
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(closedPort()));
    }

    void cleanupTestCase() {
        m_db.close();
        ::kill(companyPid(), SIGCONT);
        Connection::setBusyHook({});
    }

    // A stopped server makes every statement fail within the time limit
    // (queries and changes alike, the reconnect included), each inside the
    // busy hook's wait cursor; once it runs again the next statement works.
    void pausedServerFailsWithinTheLimit() {
        Connection::Settings settings = companySettings();
        settings.readTimeoutSeconds = 2;
        settings.writeTimeoutSeconds = 2;
        settings.connectTimeoutSeconds = 2;
        Connection connection;
        QVERIFY2(connection.open(settings), qPrintable(connection.lastError()));
        QStringList busy;
        Connection::setBusyHook([&busy](bool running) { busy << (running ? u"on"_s : u"off"_s); });
        RecordSet rows(connection);
        rows.setSql(u"SELECT COUNT(*) FROM called;"_s);
        QVERIFY(rows.open());
        QCOMPARE(busy, (QStringList{u"on"_s, u"off"_s}));

        busy.clear();
        bool queried = true;
        bool changed = true;
        bool queriedAgain = true;
        {
            const PausedServer paused(companyPid());
            queried = rows.open();
            changed = connection.execute(u"UPDATE called SET note=note WHERE Id=0;"_s);
            queriedAgain = rows.open(); // reconnects to the stopped server
        }
        Connection::setBusyHook({});
        QVERIFY(!queried);
        QVERIFY(!changed);
        QVERIFY(!queriedAgain);
        QCOMPARE(busy, (QStringList{u"on"_s, u"off"_s, u"on"_s, u"off"_s, u"on"_s, u"off"_s}));
        QVERIFY2(rows.open(), qPrintable(rows.lastError()));
        QCOMPARE(rows.rowCount(), 1);
    }

    // After a restart of the server the next query works on a new session set
    // up as the first (session statements included); a change that met the
    // lost session is reported as failed and not sent again, and the one
    // after it is applied once.
    void restartedServer() {
        Connection connection;
        RecordSet temp(connection);
        QVERIFY(connectCompany(connection, m_session.MyHost, temp));
        RecordSet rows(connection);
        rows.setSql(u"SELECT @@session.wait_timeout;"_s);
        QVERIFY(rows.open());

        QVERIFY(restartCompanyServer());
        QVERIFY2(rows.open(), qPrintable(rows.lastError()));
        QCOMPARE(rows.text(0, 0), u"829440"_s);

        const QString insert = u"INSERT INTO grPhone (grname) VALUES ('재시작 확인');"_s;
        const QString count = u"SELECT COUNT(*) FROM grPhone WHERE grname='재시작 확인';"_s;
        QCOMPARE(scalar(count), u"0"_s);
        QVERIFY(restartCompanyServer());
        QVERIFY(!connection.execute(insert));
        QVERIFY(Connection::isConnectionLost(connection.lastErrorNumber()));
        QCOMPARE(scalar(count), u"0"_s);
        QVERIFY2(connection.execute(insert), qPrintable(connection.lastError()));
        QCOMPARE(scalar(count), u"1"_s);
        QVERIFY(m_db.execute(u"DELETE FROM grPhone WHERE grname='재시작 확인';"_s));
    }

    // A close request (SIGTERM) while a box of the main window is open: the
    // box goes away, the code that showed it goes on with its window alive,
    // and only then does the window close through its normal path (the
    // settings file written) and go away.
    void closeRequestDuringBox() {
        Platform::setInstance(nullptr); // the real boxes
        qApp->setQuitOnLastWindowClosed(false);
        // The settings file is named after the program, in the working folder.
        const QString settings =
            m_dir.filePath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + u".ini"_s);
        QFile::remove(settings);
        m_session.MyUCode.clear();

        auto* main = new TfmMain(m_session);
        main->setAttribute(Qt::WA_DeleteOnClose);
        CloseRequest::install(main);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTRY_VERIFY_WITH_TIMEOUT(main->databaseReady(), 10000);
        const QPointer<TfmMain> window(main);

        // The request comes as soon as the first box is up.
        QTimer requester;
        requester.setInterval(20);
        connect(&requester, &QTimer::timeout, this, [&requester] {
            if (QApplication::activeModalWidget()) {
                requester.stop();
                ::raise(SIGTERM);
            }
        });
        requester.start();

        QStringList afterBoxes;
        QTimer::singleShot(0, main, [main, &window, &afterBoxes] {
            // As a failed view shows its statement, and the next view its own.
            Platform::instance().showMessage(main, u"SELECT 1 FROM called;"_s);
            afterBoxes << (window ? window->objectName() : u"<deleted>"_s);
            Platform::instance().showMessage(main, u"SELECT 2 FROM ring;"_s);
            afterBoxes << (window ? window->objectName() : u"<deleted>"_s);
        });
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 20000);
        QCOMPARE(afterBoxes, (QStringList{u"fmMain"_s, u"fmMain"_s}));
        QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeModalWidget());
        QFile ini(settings);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains("[RightWin]"));
    }

    // The program itself, signed in with the remembered account: the phone
    // side answers with a user code the database cannot carry, so the three
    // views fail and three failure boxes wait. A close request (SIGTERM)
    // then drops them, writes the settings and ends the process with 0.
    void closeRequestWithQueuedBoxes() {
        QTemporaryDir work;
        QVERIFY(work.isValid());
        QVERIFY(writeFile(work.filePath(u"quorvel.ini"_s),
                          "[login]\r\nsave=1\r\nuser=demo01\r\npassword=demo1234\r\nphone=01012345678\r\n"));
        const int linkPort = closedPort();
        QProcess sim;
        sim.start(QStringLiteral(PHONE_SIM_PATH), {u"--port"_s, QString::number(linkPort), u"--ucode"_s,
                                                   u"A\U0001F600"_s, u"--phone-login"_s, u"1"_s});
        QVERIFY(sim.waitForStarted());
        QTest::qWait(300); // listening
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"QUORVEL_AUTO_SIGNIN"_s, u"1"_s);
        env.insert(u"QUORVEL_LINK_PORT"_s, QString::number(linkPort));
        env.insert(u"QUORVEL_DB_PORT"_s, QString::number(SandboxEnv::companyPort()));
        QProcess console;
        console.setProcessEnvironment(env);
        console.setWorkingDirectory(work.path());
        console.start(QStringLiteral(CONSOLE_PATH), {});
        QVERIFY(console.waitForStarted());
        // The views fail right after the phone side's answer to the login,
        // which asks for the result items next.
        QByteArray seen;
        QTRY_VERIFY_WITH_TIMEOUT((seen += sim.readAllStandardOutput()).contains("pcresult"), 20000);
        QTest::qWait(1000);
        QCOMPARE(console.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(console.processId()), SIGTERM);
        const bool ended = console.waitForFinished(5000);
        if (!ended)
            console.kill();
        sim.terminate();
        sim.waitForFinished(5000);
        QVERIFY2(ended, "the console still runs 5 s after the close request");
        QCOMPARE(console.exitStatus(), QProcess::NormalExit);
        QCOMPARE(console.exitCode(), 0);
        QFile ini(work.filePath(u"quorvel.ini"_s));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains("[RightWin]"));
    }
};

QTEST_MAIN(TestFaults)
#include "test_faults.moc"
