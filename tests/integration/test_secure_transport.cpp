// Encryption a site turns on in [security]: the two databases over TLS
// against a server that takes nothing else, and the link as wss:// to the
// phone simulator. Runs its own sandbox (started with --require-tls and a
// certificate made for this run); the plain sandbox of scripts/test.sh serves
// as the server that offers no TLS.
#include "PhoneSim.h"
#include "SandboxEnv.h"
#include "app/Main.h"
#include "dialogs/Login.h"
#include "link/LinkMessage.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/TopBar.h"
#include "records/Connection.h"
#include "records/RecordSet.h"
#include "support/TcpRelay.h"
#include "support/TestPlatform.h"
#include "util/AgentSession.h"
#include "widgets/NoticeBar.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

const QColor kLampOn(0x00, 0xFF, 0x00);
const QColor kLampOff(0xC0, 0xC0, 0xC0);

QColor lamp(const QFrame* led) {
    return led->property("ledColor").value<QColor>();
}

QString script(const char* name) {
    return QDir(qEnvironmentVariable("QUORVEL_SOURCE_DIR")).filePath(QStringLiteral("scripts/") + QLatin1String(name));
}

bool runScript(const QStringList& arguments, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), arguments);
    const bool ok = process.waitForFinished(240000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    *output = QString::fromLocal8Bit(process.readAll());
    return ok;
}

// The values of a sandbox's env file ("export NAME=value").
QString envValue(const QString& envFile, const QString& name) {
    QFile file(envFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString prefix = QStringLiteral("export %1=").arg(name);
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

// Signs in through the dialog as the agent does; the dialog's result.
bool signIn(AgentSession& session) {
    TfmLogin login(session);
    QTimer::singleShot(0, &login, [&login] {
        login.etId->setText(QStringLiteral("demo01"));
        login.etPassword->setText(QStringLiteral("demo1234"));
        login.etPhone->setText(QStringLiteral("01012345678"));
        login.bnOK->click();
    });
    return login.exec() == QDialog::Accepted;
}

const char* const kInClear[] = {"kestrova", "demo01", "demo1234", "zarn", "SELECT", "manager"};

// The first text of the sign-in or the account that went over the wire in clear.
QString clearTextIn(const QByteArray& bytes) {
    for (const char* text : kInClear) {
        if (bytes.contains(text))
            return QString::fromLatin1(text);
    }
    return {};
}

// A relay on a thread of its own: the client library does the TLS handshake
// with blocking reads, so a relay on the test's own thread would never get
// to pass the server's answer on.
class RelayThread : public QThread {
public:
    explicit RelayThread(int target) : m_target(target) { start(); }
    ~RelayThread() override { stop(); }
    int port() {
        m_ready.acquire();
        m_ready.release();
        return m_port;
    }
    // Ends the relay; every byte the clients sent through it.
    QByteArray stop() {
        quit();
        wait();
        return m_bytes;
    }
    int accepted() const { return m_accepted; }

protected:
    void run() override {
        {
            TcpRelay relay(m_target);
            m_port = relay.port();
            m_ready.release();
            exec();
            m_bytes = relay.fromClients();
            m_accepted = relay.accepted();
        }
    }

private:
    int m_target;
    int m_port = 0;
    int m_accepted = 0;
    QByteArray m_bytes;
    QSemaphore m_ready;
};

} // namespace

class TestSecureTransport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_sandbox;  // the TLS-only sandbox
    QString m_ca;       // its CA
    QString m_wrongCa;  // a CA that did not sign its certificate
    int m_directoryPort = 0;
    int m_companyPort = 0;
    QByteArray m_plainDirectoryPort; // the plain sandbox of scripts/test.sh, if any
    AgentSession m_session;

    // The simulator on ws:// or wss:// (the sandbox's certificate), and the
    // console set to reach it with link_tls and the given CA, its databases
    // over TLS.
    bool serveLink(PhoneSim& sim, bool wss, const QString& linkCa) {
        Connection::setSiteTls({true, m_ca});
        if (wss && !sim.useTls(m_sandbox + QStringLiteral("/tls/server-cert.pem"),
                               m_sandbox + QStringLiteral("/tls/server-key.pem")))
            return false;
        if (!sim.listen(0))
            return false;
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(sim.port()));
        m_session.MyHost = QStringLiteral("127.0.0.1");
        m_session.MyPhone = QStringLiteral("01012345678");
        m_session.security.linkTls = true;
        m_session.security.linkCaFile = linkCa;
        return true;
    }

    void useTlsSandbox(int directoryPort) {
        qputenv("QUORVEL_DIRECTORY_HOST", "127.0.0.1");
        qputenv("QUORVEL_DIRECTORY_PORT", QByteArray::number(directoryPort));
        qputenv("QUORVEL_DB_PORT", QByteArray::number(m_companyPort));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        m_session.CurDir = m_dir.path();
        m_plainDirectoryPort = qgetenv("QUORVEL_DIRECTORY_PORT");
        m_sandbox = m_dir.filePath(QStringLiteral("sandbox"));
        QString output;
        QVERIFY2(runScript({script("mariadb-sandbox.sh"), QStringLiteral("start"), m_sandbox,
                            QStringLiteral("--sample"), QStringLiteral("--require-tls")},
                           &output),
                 qPrintable(output));
        const QString env = m_sandbox + QStringLiteral("/env");
        m_ca = envValue(env, QStringLiteral("QUORVEL_SANDBOX_CA"));
        m_directoryPort = envValue(env, QStringLiteral("QUORVEL_DIRECTORY_PORT")).toInt();
        m_companyPort = envValue(env, QStringLiteral("QUORVEL_DB_PORT")).toInt();
        QVERIFY(QFile::exists(m_ca) && m_directoryPort > 0 && m_companyPort > 0);
        const QString other = m_dir.filePath(QStringLiteral("other-ca"));
        QVERIFY2(runScript({script("make-test-cert.sh"), other}, &output), qPrintable(output));
        m_wrongCa = other + QStringLiteral("/ca.pem");
        useTlsSandbox(m_directoryPort);
    }

    void cleanupTestCase() {
        Connection::setSiteTls({});
        QString output;
        if (!m_sandbox.isEmpty())
            runScript({script("mariadb-sandbox.sh"), QStringLiteral("stop"), m_sandbox}, &output);
    }

    // With db_tls and the CA the agent signs in, and nothing of the account,
    // the sign-in or its statement crosses the wire in clear; the company
    // session the main window opens is encrypted and its views fill.
    void databasesOverTls() {
        TestPlatform platform;
        Connection::setSiteTls({true, m_ca});
        RelayThread relay(m_directoryPort);
        useTlsSandbox(relay.port());
        QVERIFY2(signIn(m_session), qPrintable(platform.messages.join(u'\n')));
        QCOMPARE(m_session.MyHost, QStringLiteral("127.0.0.1"));
        const QByteArray sent = relay.stop();
        QVERIFY(sent.size() > 100);
        QCOMPARE(clearTextIn(sent), QString());
        useTlsSandbox(m_directoryPort);

        PhoneSim sim;
        QVERIFY(sim.listen(0));
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(sim.port()));
        m_session.MyPhone = QStringLiteral("01012345678");
        TfmMain main(m_session);
        main.show();
        QTRY_VERIFY_WITH_TIMEOUT(main.databaseReady(), 20000);
        RecordSet status(main.C1());
        status.setSql(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
        QSignalSpy done(&status, &RecordSet::completed);
        status.load();
        QVERIFY(done.wait(20000));
        QVERIFY(done.first().first().toBool());
        QVERIFY2(!status.value(QStringLiteral("Value")).isEmpty(), "the console's company session is in clear");
        QTRY_VERIFY_WITH_TIMEOUT(main.history().G1_Called->model() &&
                                     main.history().G1_Called->model()->rowCount() > 0,
                                 20000);
        QCOMPARE(platform.messages, QStringList());
        QVERIFY(main.close());
    }

    // The server takes only TLS sessions: a console without db_tls is refused.
    void clearSessionRefusedByServer() {
        TestPlatform platform;
        Connection::setSiteTls({});
        QVERIFY(!signIn(m_session));
        QCOMPARE(platform.messages.size(), 1);
    }

    // A certificate that does not verify (another CA), or a server that offers
    // no TLS at all: refused before the account is sent, told in Korean.
    void refusedBeforeTheAccountIsSent_data() {
        QTest::addColumn<bool>("plainServer");
        QTest::addColumn<bool>("wrongCa");
        QTest::newRow("wrong CA") << false << true;
        QTest::newRow("server without TLS") << true << false;
    }
    void refusedBeforeTheAccountIsSent() {
        QFETCH(bool, plainServer);
        QFETCH(bool, wrongCa);
        if (plainServer)
            QUORVEL_REQUIRE_SANDBOX();
        TestPlatform platform;
        Connection::setSiteTls({true, wrongCa ? m_wrongCa : m_ca});
        RelayThread relay(plainServer ? m_plainDirectoryPort.toInt() : m_directoryPort);
        useTlsSandbox(relay.port());
        QVERIFY(!signIn(m_session));
        useTlsSandbox(m_directoryPort);
        QCOMPARE(platform.messages.size(), 1);
        QVERIFY2(platform.messages.first().contains(QStringLiteral("암호화 연결(TLS)")),
                 qPrintable(platform.messages.first()));
        const QByteArray sent = relay.stop();
        QVERIFY(relay.accepted() > 0);
        QCOMPARE(clearTextIn(sent), QString());
    }

    // The company server's certificate does not verify when the main window
    // connects: the agent is told, and no link is started.
    void companyRefusalIsTold() {
        TestPlatform platform;
        PhoneSim sim;
        QVERIFY(sim.listen(0));
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(sim.port()));
        Connection::setSiteTls({true, m_wrongCa});
        m_session.MyHost = QStringLiteral("127.0.0.1");
        TfmMain main(m_session);
        main.show();
        QTRY_VERIFY_WITH_TIMEOUT(main.databaseAnswered(), 20000);
        QVERIFY(!main.databaseReady());
        QTRY_VERIFY2(main.databaseBar().text().contains(QStringLiteral("암호화 연결(TLS)")),
                     qPrintable(main.databaseBar().text()));
        QTest::qWait(300);
        QCOMPARE(sim.connectionCount(), 0);
        QVERIFY(main.close());
    }

    // link_tls: the console logs in over wss:// and a call goes end to end.
    void linkOverWss() {
        TestPlatform platform;
        PhoneSim::Options options;
        options.connectDelayMs = -1;
        PhoneSim sim(options);
        QVERIFY(serveLink(sim, true, m_ca));
        TfmMain main(m_session);
        main.show();
        QTRY_VERIFY_WITH_TIMEOUT(main.databaseReady(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(lamp(main.topBar().ledServer), kLampOn, 20000);
        QTRY_VERIFY(!sim.received().isEmpty());
        QCOMPARE(sim.received().first(), LinkMessage::make(QStringLiteral("pclogin"), {m_session.MyPhone}).toText());
        QTRY_COMPARE(m_session.MyUCode, QStringLiteral("A1001"));

        sim.pushCustomer({QStringLiteral("01099990007"),
                          {QStringLiteral("웻지감자"), QStringLiteral("둘쨰날"), QStringLiteral("똠"), QString()}});
        QTRY_COMPARE(main.customer().et[0]->text(), QStringLiteral("010-9999-0007"));
        QCOMPARE(main.customer().et[1]->text(), QStringLiteral("웻지감자"));
        QTest::mouseClick(main.call().bnCallDial, Qt::LeftButton);
        QTRY_COMPARE(sim.line(), PhoneSim::Line::Dialling);
        sim.answer();
        QTRY_VERIFY(main.call().bn[0]->isEnabled());
        main.call().mmCall->setPlainText(QStringLiteral("암호화 \"링크\" 똠"));
        QTest::mouseClick(main.call().bn[0], Qt::LeftButton);
        QTRY_VERIFY(sim.received().contains(
            LinkMessage::make(QStringLiteral("btncall"),
                              {QStringLiteral("A1001"), QStringLiteral("1"), QStringLiteral("암호화 \"링크\" 똠")})
                .toText()));
        QCOMPARE(platform.notices, QStringList());
        QVERIFY(main.close());
        m_session.security = {};
    }

    // A relay certificate that does not verify keeps the link down with the
    // reason in Korean, and nothing reaches the relay; F9 tries again, and
    // once the CA file is the right one the link comes up.
    void linkWithWrongCaStaysDown() {
        TestPlatform platform;
        const QString caFile = m_dir.filePath(QStringLiteral("link-ca.pem"));
        QFile::remove(caFile);
        QVERIFY(QFile::copy(m_wrongCa, caFile));
        PhoneSim sim;
        QVERIFY(serveLink(sim, true, caFile));
        TfmMain main(m_session);
        main.show();
        QTRY_VERIFY_WITH_TIMEOUT(main.databaseReady(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(platform.notices.size(), 1, 20000);
        QVERIFY2(platform.notices.first().contains(QStringLiteral("암호화 연결(TLS)")),
                 qPrintable(platform.notices.first()));
        QTRY_VERIFY(main.canReconnect());
        QCOMPARE(lamp(main.topBar().ledServer), kLampOff);
        QCOMPARE(sim.received(), QStringList());

        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QTest::keyClick(main.call().mmCall, Qt::Key_F9);
        QTRY_COMPARE_WITH_TIMEOUT(platform.notices.size(), 2, 20000);
        QVERIFY(platform.notices.at(1).contains(QStringLiteral("암호화 연결(TLS)")));
        QTRY_VERIFY(main.canReconnect());
        QCOMPARE(sim.received(), QStringList());

        QVERIFY(QFile::remove(caFile));
        QVERIFY(QFile::copy(m_ca, caFile));
        QTest::keyClick(main.call().mmCall, Qt::Key_F9);
        QTRY_COMPARE_WITH_TIMEOUT(lamp(main.topBar().ledServer), kLampOn, 20000);
        QTRY_VERIFY(!sim.received().isEmpty());
        QCOMPARE(platform.notices.size(), 2);
        QVERIFY(main.close());
        m_session.security = {};
    }

    // link_tls against a relay that speaks only ws://: refused and told.
    void linkTlsToPlainRelay() {
        TestPlatform platform;
        PhoneSim sim;
        QVERIFY(serveLink(sim, false, m_ca));
        TfmMain main(m_session);
        main.show();
        QTRY_VERIFY_WITH_TIMEOUT(main.databaseReady(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(platform.notices.size(), 1, 20000);
        QVERIFY(platform.notices.first().contains(QStringLiteral("암호화 연결(TLS)")));
        QTRY_VERIFY(main.canReconnect());
        QCOMPARE(sim.received(), QStringList());
        QVERIFY(main.close());
        m_session.security = {};
    }

    // The server's certificate is signed by the trusted CA but names another
    // host: refused all the same. (The directory server is given such a
    // certificate for this test alone and gets its own back after.)
    void hostNameIsChecked() {
        const QString tls = m_sandbox + QStringLiteral("/tls/");
        const QString other = m_dir.filePath(QStringLiteral("elsewhere"));
        QString output;
        QVERIFY2(runScript({script("make-test-cert.sh"), other, QStringLiteral("elsewhere.invalid")}, &output),
                 qPrintable(output));
        const QString socket = envValue(m_sandbox + QStringLiteral("/env"), QStringLiteral("QUORVEL_SANDBOX_DIRECTORY_SOCKET"));
        auto serve = [&](const QString& from) {
            for (const char* name : {"server-cert.pem", "server-key.pem"}) {
                QFile::remove(tls + QLatin1String(name));
                if (!QFile::copy(from + QLatin1String(name), tls + QLatin1String(name)))
                    return false;
            }
            QProcess flush;
            flush.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=socket"),
                                                    QStringLiteral("--socket=") + socket, QStringLiteral("-uroot"),
                                                    QStringLiteral("-e"), QStringLiteral("FLUSH SSL")});
            return flush.waitForFinished(30000) && flush.exitCode() == 0;
        };
        const QString saved = m_dir.filePath(QStringLiteral("saved/"));
        QVERIFY(QDir().mkpath(saved));
        for (const char* name : {"server-cert.pem", "server-key.pem"})
            QVERIFY(QFile::copy(tls + QLatin1String(name), saved + QLatin1String(name)));
        QVERIFY(serve(other + u'/'));

        Connection::setSiteTls({true, other + QStringLiteral("/ca.pem")});
        Connection connection;
        bool done = false, ok = true;
        QString error;
        connection.openAsync(Connection::directorySettings(), {}, this, [&](bool opened) {
            ok = opened;
            error = connection.lastError();
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QVERIFY(serve(saved));
        QVERIFY(!ok);
        QVERIFY2(error.contains(QStringLiteral("암호화 연결(TLS)")), qPrintable(error));
    }
};

QTEST_MAIN(TestSecureTransport)
#include "test_secure_transport.moc"
