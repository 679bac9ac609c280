// Sign-in against the sandbox directory database, and the main window's start
// against the sandbox company database and the phone simulator.
#include "PhoneSim.h"
#include "SandboxEnv.h"
#include "dialogs/Login.h"
#include "app/Main.h"
#include "app/Program.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/MessagePanel.h"
#include "panels/TopBar.h"
#include "support/TestPlatform.h"
#include "records/Connection.h"
#include "support/LookUpAgent.h"
#include "records/RecordSet.h"
#include "support/ClosedPort.h"
#include "support/PausedServer.h"
#include "util/AgentSession.h"
#include "util/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Fills the dialog once it runs modally and presses OK.
void answerLogin(TfmLogin& login, const QString& id, const QString& password, const QString& phone,
                 bool save) {
    // The fill-in is queued on the event loop, so it runs only once `RunSignIn` has started the
    // dialog's modal loop. Passing `&login` as context drops the call if the dialog is gone first.
    // The strings are captured by value because `answerLogin` returns before the timer fires.
    QTimer::singleShot(0, &login, [&login, id, password, phone, save] {
        login.etId->setText(id);
        login.etPassword->setText(password);
        login.etPhone->setText(phone);
        login.cbSaveLogin->setChecked(save);
        login.bnOK->click();
    });
}

} // namespace

// The slots run in declaration order and share `m_session`, `FileName` and the current directory
// set in `initTestCase`. A slot that depends on earlier state either resets it first
// (`failureWritesNothing`) or sets the fields it needs (`mainWindowStarts`).
class TestSignIn : public QObject {
    Q_OBJECT

    AgentSession m_session; // the signed-in agent the windows are given
    // Derived in `initTestCase` from the session's local path. The sign-in slots remove, write and
    // read this one file.
    QString FileName;       // the settings file of the sign-in

    // Lives as long as the test object, so every slot works inside the same temporary folder; it
    // is removed when the object is destroyed.
    QTemporaryDir m_dir;

private slots:
    // No sandbox check here, so the folder and file name are set even when the sandbox is missing.
    // Each slot that needs the sandbox checks on its own.
    void initTestCase() {
        QDir::setCurrent(m_dir.path());
        m_session.CurDir = m_dir.path();
        FileName = m_session.LocalPath({QStringLiteral("quorvel.ini")});
    }

    // Only the exact id and password pair is `Found`. Case changes, quote and comment tricks, a
    // trailing backslash and a non-BMP character must all come back `NotFound`, not `Failed` or
    // `Found`.
    void lookUp_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("outcome");
        QTest::newRow("demo account") << "demo01"
                                      << "demo1234" << int(DirectoryAnswer::Found);
        QTest::newRow("wrong password") << "demo01"
                                        << "demo12345" << int(DirectoryAnswer::NotFound);
        QTest::newRow("case differs") << "DEMO01"
                                      << "DEMO1234" << int(DirectoryAnswer::NotFound);
        QTest::newRow("unknown id") << "nobody"
                                    << "demo1234" << int(DirectoryAnswer::NotFound);
        QTest::newRow("sql in both") << "' OR '1'='1"
                                     << "' OR '1'='1" << int(DirectoryAnswer::NotFound);
        QTest::newRow("comment trick") << "demo01'-- "
                                       << "x" << int(DirectoryAnswer::NotFound);
        QTest::newRow("backslash quote") << "demo01\\"
                                         << "' OR 1=1 -- " << int(DirectoryAnswer::NotFound);
        QTest::newRow("emoji") << "demo😀"
                               << "demo1234" << int(DirectoryAnswer::NotFound);
    }
    void lookUp() {
        QUORVEL_REQUIRE_SANDBOX();
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        const DirectoryAnswer answer = lookUpAgent(id, password, QStringLiteral("01012345678"));
        QCOMPARE(int(answer.outcome), outcome);
        // The address is checked only for a found agent; the sandbox directory hands out the
        // loopback address.
        if (outcome == DirectoryAnswer::Found)
            QCOMPARE(answer.ip, QStringLiteral("127.0.0.1"));
    }

    // While the directory is asked the dialog says so, and 취소 stops the check
    // without closing the dialog, even with the directory server stopped; the
    // next OK signs in.
    void checkCanBeCancelled() {
        QUORVEL_REQUIRE_SANDBOX();
        TestPlatform platform;
        TfmLogin login(m_session);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        login.etId->setText(QStringLiteral("demo01"));
        login.etPassword->setText(QStringLiteral("demo1234"));
        login.etPhone->setText(QStringLiteral("01012345678"));
        {
            // The directory process stays stopped only inside this block. Leaving the block lets
            // it run again, which the next OK relies on.
            const PausedServer paused(serverPid(QStringLiteral("directory")));
            QTest::mouseClick(login.bnOK, Qt::LeftButton);
            // This is checked right after the click, with no event processing between: the check
            // has started and the stopped server cannot have answered yet.
            QVERIFY(!login.bnOK->isEnabled());
            QCOMPARE(login.bnOK->text(), QStringLiteral("확인 중…"));
            QTest::mouseClick(login.bnCancel, Qt::LeftButton);
            // Cancel restores the button while the directory is still stopped, so the cancel
            // cannot depend on the lookup returning.
            QVERIFY(login.bnOK->isEnabled());
            QCOMPARE(login.bnOK->text(), QStringLiteral("확인"));
            QVERIFY(login.isVisible());
        }
        // The directory runs again here. The result is polled for up to 10 s because the check
        // answers asynchronously.
        QTest::mouseClick(login.bnOK, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(login.result(), int(QDialog::Accepted), 10000);
        QVERIFY(platform.messages.isEmpty());
    }

    void directoryUnreachable() {
        QUORVEL_REQUIRE_SANDBOX();
        const QByteArray saved = qgetenv("QUORVEL_DIRECTORY_PORT");
        qputenv("QUORVEL_DIRECTORY_PORT", QByteArray::number(closedPort()));
        const DirectoryAnswer answer =
            lookUpAgent(QStringLiteral("demo01"), QStringLiteral("demo1234"), QStringLiteral("01012345678"));
        // The old value is put back before any assertion, so a failing compare cannot leave later
        // lookups aimed at the closed port.
        qputenv("QUORVEL_DIRECTORY_PORT", saved);
        QCOMPARE(int(answer.outcome), int(DirectoryAnswer::Failed));
        QVERIFY(answer.shownText.contains(QStringLiteral("연결할 수 없습니다")));
        // The text shown to the agent must not carry the password that was typed.
        QVERIFY(!answer.shownText.contains(QStringLiteral("demo1234")));
    }

    // A failed sign-in ends the stage without writing the settings file: a
    // wrong password, or a phone number code page 949 cannot carry (it would
    // be remembered as "010-1234-5678?").
    void failureWritesNothing_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("phone");
        QTest::newRow("wrong password") << "wrong-pw"
                                        << "01012345678";
        QTest::newRow("thai letter in phone") << "demo1234" << QStringLiteral("010-1234-5678ก");
        QTest::newRow("emoji in phone") << "demo1234" << QStringLiteral("010-1234-5678😀");
    }
    void failureWritesNothing() {
        QUORVEL_REQUIRE_SANDBOX();
        QFETCH(QString, password);
        QFETCH(QString, phone);
        TestPlatform platform;
        // The file is removed and `MyPhone` cleared first, so state left by an earlier row or slot
        // cannot make the checks pass.
        QFile::remove(FileName);
        m_session.MyPhone.clear();
        TfmLogin login(m_session);
        answerLogin(login, QStringLiteral("demo01"), password, phone, true);
        QVERIFY(!RunSignIn(login, FileName));
        // The same single message is expected for a wrong password and for a phone the code page
        // cannot hold.
        QCOMPARE(platform.messages,
                 QStringList{QStringLiteral("아이디 또는 비밀번호 또는 폰번호를 잘못 입력하였습니다.")});
        QVERIFY(!QFile::exists(FileName));
        QCOMPARE(m_session.MyPhone, QString());
    }

    // Success sets MyHost and MyPhone and writes the login section; unchecking
    // "remember" empties the three keys but keeps them.
    void successRemembersSignIn() {
        QUORVEL_REQUIRE_SANDBOX();
        TestPlatform platform;
        {
            TfmLogin login(m_session);
            answerLogin(login, QStringLiteral("demo01"), QStringLiteral("demo1234"),
                        QStringLiteral("010-1234-5678"), true);
            // The dialog's block ends before the checks, so the dialog is destroyed by the time
            // the session and file are read.
            QVERIFY(RunSignIn(login, FileName));
        }
        QCOMPARE(m_session.MyHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(m_session.MyPhone, QStringLiteral("010-1234-5678"));
        {
            const IniFile ini(FileName);
            QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("save")), QStringLiteral("1"));
            QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("password")),
                     QStringLiteral("demo1234"));
            // The file holds the password, so neither group nor others may read it.
            QCOMPARE(QFile::permissions(FileName) & (QFile::ReadGroup | QFile::ReadOther),
                     QFileDevice::Permissions());
        }
        {
            TfmLogin login(m_session);
            ReadLoginSettings(login, FileName); // the next start shows the fields filled
            QCOMPARE(login.etId->text(), QStringLiteral("demo01"));
            QCOMPARE(login.etPhone->text(), QStringLiteral("010-1234-5678"));
            // The second sign-in turns "remember" off and uses the phone without dashes.
            answerLogin(login, QStringLiteral("demo01"), QStringLiteral("demo1234"),
                        QStringLiteral("01012345678"), false);
            QVERIFY(RunSignIn(login, FileName));
        }
        const QString text = IniFile(FileName).toText();
        // The four keys stay in this order with empty values and CRLF line ends, rather than being
        // removed from the section.
        QVERIFY2(text.contains(QStringLiteral("save=0\r\nuser=\r\npassword=\r\nphone=\r\n")),
                 qPrintable(text));
        TfmLogin again(m_session);
        ReadLoginSettings(again, FileName);
        QVERIFY(!again.cbSaveLogin->isChecked());
        QCOMPARE(again.etId->text(), QString());
    }

    // The main window connects to the company database with its session
    // settings, makes the working folders and logs in on the link.
    void mainWindowStarts() {
        QUORVEL_REQUIRE_SANDBOX();
        TestPlatform platform;
        PhoneSim sim;
        QVERIFY(sim.listen(0));
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(sim.port()));
        // Both fields are set here, so this slot does not depend on `successRemembersSignIn`
        // having succeeded.
        m_session.MyHost = QStringLiteral("127.0.0.1");
        m_session.MyPhone = QStringLiteral("01012345678");

        // Kept on the heap so `close()` can be checked and the settings it writes read back before
        // the window is deleted.
        auto* main = new TfmMain(m_session);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        QTRY_VERIFY_WITH_TIMEOUT(main->databaseReady(), 10000);
        for (const char* folder : {"rec", "sms", "db"})
            QVERIFY(QDir(m_session.LocalPath({QString::fromLatin1(folder)})).exists());

        // The check reuses the window's own connection `C1`, so the values read are that
        // session's, set by its session statements.
        RecordSet check(main->C1());
        check.setSql(QStringLiteral("SELECT @@session.wait_timeout w, @@session.interactive_timeout i, "
                                    "@@character_set_connection c"));
        QSignalSpy checked(&check, &RecordSet::completed);
        check.load(); // behind whatever the window has queued
        QVERIFY(checked.wait(10000));
        QVERIFY(checked.first().first().toBool());
        // Both timeouts must be 829440 and the connection character set `euckr` on the window's
        // session.
        QCOMPARE(check.value(QStringLiteral("w")), QStringLiteral("829440"));
        QCOMPARE(check.value(QStringLiteral("i")), QStringLiteral("829440"));
        QCOMPARE(check.value(QStringLiteral("c")), QStringLiteral("euckr"));

        // The lamp turns green once the link is up; `QTRY_COMPARE` polls it rather than reading it
        // once.
        QTRY_COMPARE(main->topBar().ledServer->property("ledColor").value<QColor>(),
                     QColor(0x00, 0xFF, 0x00));
        QTRY_VERIFY(!sim.received().isEmpty());
        // The first message on the link is `pclogin` with the session phone in `v1` and the other
        // seven fields empty.
        QCOMPARE(sim.received().first(),
                 QStringLiteral("{\"cmd\":\"pclogin\",\"v1\":\"01012345678\",\"v2\":\"\",\"v3\":\"\",\"v4\":"
                                "\"\",\"v5\":\"\",\"v6\":\"\",\"v7\":\"\",\"v8\":\"\"}"));

        // A dropped link turns the lamp grey and nothing reconnects.
        sim.dropConnections();
        QTRY_COMPARE(main->topBar().ledServer->property("ledColor").value<QColor>(),
                     QColor(0xC0, 0xC0, 0xC0));
        // 300 ms leaves room for any reconnect attempt; a connection count of zero after it shows
        // none was made.
        QTest::qWait(300);
        QCOMPARE(sim.connectionCount(), 0);

        QVERIFY(main->close());
        // Closing writes the right panel's width under `RightWin`; the default 0 would fail the
        // compare if the key were missing.
        QCOMPARE(IniFile(m_session.settingsFile())
                     .readInteger(QStringLiteral("RightWin"), QStringLiteral("width"), 0),
                 main->pnRight->width());
        delete main;
    }

    // A working folder where nothing can be made or written: the window still
    // opens and works, the failed settings write is reported, and it closes.
    void unwritableWorkingFolder() {
        QUORVEL_REQUIRE_SANDBOX();
        TestPlatform platform;
        PhoneSim sim;
        QVERIFY(sim.listen(0));
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(sim.port()));
        const QString saved = QDir::currentPath();
        // On Linux nothing can be created in `/proc`, so the working folders and the settings file
        // cannot be made there.
        QVERIFY(QDir::setCurrent(QStringLiteral("/proc")));
        {
            TfmMain main(m_session);
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QTRY_VERIFY_WITH_TIMEOUT(main.databaseReady(), 10000);
            QTRY_VERIFY(!sim.received().isEmpty());
            QVERIFY(main.close());
            // Exactly one notice is expected: the failed settings write on close.
            QCOMPARE(platform.messages.size(), 1);
        }
        // Both the current directory and the session's `CurDir` are pointed back at the directory
        // that was current before this slot.
        QDir::setCurrent(saved);
        m_session.CurDir = saved;
    }
};

// `QTEST_MAIN` builds the application object, which the windows and dialogs in every slot need,
// and then runs the slots.
QTEST_MAIN(TestSignIn)
#include "test_signin.moc"
