// The console started while the company server is stopped: the window says
// it is connecting, then that the connect failed and when it tries again; once
// the server runs again the start finishes by itself or on F9, without a
// restart: the link logs in on the phone side and the views run, and what the
// agent typed meanwhile stays where it was.
#include "PhoneSim.h"
#include "SandboxEnv.h"
#include "app/Main.h"
#include "app/Program.h"
#include "dialogs/Login.h"
#include "link/LinkMessage.h"
#include "panels/CallPanel.h"
#include "panels/HistoryArea.h"
#include "panels/MessagePanel.h"
#include "panels/TopBar.h"
#include "records/RecordSet.h"
#include "support/PausedServer.h"
#include "support/TestPlatform.h"
#include "util/AgentSession.h"
#include "util/ConsoleNotices.h"
#include "widgets/NoticeBar.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

class TestServerDown : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QUORVEL_REQUIRE_SANDBOX();
        QVERIFY(alive(companyPid()));
    }
    void cleanupTestCase() {
        if (SandboxEnv::available())
            ::kill(companyPid(), SIGCONT);
    }

    void startFinishesWhenTheServerRunsAgain_data() {
        QTest::addColumn<bool>("byF9");
        QTest::newRow("by itself") << false;
        QTest::newRow("F9") << true;
    }
    void startFinishesWhenTheServerRunsAgain() {
        QFETCH(bool, byF9);
        TestPlatform platform;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir::setCurrent(dir.path());
        AgentSession session;
        session.CurDir = dir.path();
        // Stored phrases and a stored message, read once the database answers.
        QVERIFY(QDir(dir.path()).mkpath(u"db"_s));
        for (const auto& [name, bytes] : {std::pair{"db/note.txt", QByteArray("stored phrase\r\n")},
                                          std::pair{"db/send.txt", QByteArray("stored message")}}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        PhoneSim sim;
        QVERIFY(sim.listen(0));
        QVERIFY(sim.openDatabase(SandboxEnv::host(), SandboxEnv::companyPort()));
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(sim.port()));

        auto paused = std::make_unique<PausedServer>(companyPid());
        // The sign-in asks the directory, which runs; the company server does not answer.
        {
            TfmLogin login(session);
            QTimer::singleShot(0, &login, [&login] {
                login.etId->setText(u"demo01"_s);
                login.etPassword->setText(u"demo1234"_s);
                login.etPhone->setText(u"01012345678"_s);
                login.bnOK->click();
            });
            QVERIFY(RunSignIn(login, session.settingsFile()));
        }
        TfmMain main(session);
        // A countdown second of 50 ms: the first automatic attempt comes a
        // quarter of a second after the failure instead of 5 s.
        if (!byF9)
            main.setRetrySecondMs(50);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        NoticeBar& bar = main.databaseBar();
        const QString address = main.databaseAddress();
        QVERIFY(address.contains(SandboxEnv::host()));
        QVERIFY(bar.isVisible());
        QCOMPARE(bar.text(), ConsoleNotices::databaseConnecting(address));
        QVERIFY(!main.canReconnect()); // the connect is under way

        // The agent types while the console waits: a message and a search.
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.message().mmSend->setFocus();
        QTest::keyClicks(main.message().mmSend, u"typed"_s);
        QLineEdit* search = main.topBar().etNumberSearch;
        search->setFocus();
        QTest::keyClicks(search, u"0105"_s);

        // The connect gives up within its limit; the failure is said once, in
        // the bar, with the reason, the address and the next attempt.
        QTRY_VERIFY_WITH_TIMEOUT(main.databaseAnswered(), 15000);
        QVERIFY(paused->stillHeld());
        QVERIFY(!main.databaseReady());
        const QString failed = bar.text();
        QVERIFY2(failed.startsWith(u"회사 데이터베이스(%1)에 연결하지 못했습니다."_s.arg(address)), qPrintable(failed));
        QVERIFY2(failed.contains(u"데이터베이스 서버"_s), qPrintable(failed)); // the reason's sentence
        QVERIFY2(failed.contains(byF9 ? u"초 후 다시 연결"_s : u"다시 연결"_s), qPrintable(failed));
        QVERIFY(bar.toolTip().contains(u"오류 "_s)); // the server's words for whoever looks after it
        QVERIFY(platform.messages.isEmpty());
        // Nothing that needs the database or the link ran.
        QVERIFY(sim.received().isEmpty());
        QVERIFY(!main.history().Q1_Called->isOpen());
        QCOMPARE(main.call().cbCall->count(), 0);

        paused.reset(); // the server runs again
        if (byF9) {
            QVERIFY(main.canReconnect());
            QTest::keyClick(search, Qt::Key_F9);
        }
        QTRY_VERIFY_WITH_TIMEOUT(main.databaseReady(), 15000);
        QVERIFY(!bar.isVisible());

        // The start finished: the link logged in and the views ran.
        const QString login = LinkMessage::make(u"pclogin"_s, {u"01012345678"_s}).toText();
        QTRY_VERIFY_WITH_TIMEOUT(sim.received().contains(login), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(main.history().Q1_Called->isOpen() && !main.C1().busy(), 10000);
        QVERIFY(main.history().Q1_Called->rowCount() > 0);
        QTRY_COMPARE(main.topBar().lnUserInfor->text(), u"A1001[김민지]"_s);
        QVERIFY(main.history().Q1_Ring->isOpen());
        QVERIFY(main.history().Q1_SMS->isOpen());
        // Once: one login, the phrases read once; what the agent typed stays,
        // and so does the focus.
        QTest::qWait(300);
        QCOMPARE(sim.received().count(login), 1);
        QCOMPARE(main.call().phrases(), QStringList{u"stored phrase"_s});
        QCOMPARE(main.message().mmSend->toPlainText(), u"typed"_s);
        QCOMPARE(search->text(), u"0105"_s);
        QCOMPARE(QApplication::focusWidget(), search);
        QVERIFY2(platform.messages.isEmpty(), qPrintable(platform.messages.join(u'|')));
        QVERIFY(!main.canReconnect());
        QVERIFY(main.close());
    }
};

QTEST_MAIN(TestServerDown)
#include "test_server_down.moc"
