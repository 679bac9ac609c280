// The result edit's change through the window, against the sandbox company
// server under faults: a session lost before 확인 (in NO_BACKSLASH_ESCAPES
// mode too), an answer lost after the statement left, a paused server while
// the dialog waits or the window closes, and a view loading on the same
// connection. Each change must reach the server exactly once (the general
// log), touch only its row, and the agent must be told what happened.
#include "SandboxEnv.h"
#include "app/Main.h"
#include "dialogs/EditCalledData.h"
#include "panels/HistoryArea.h"
#include "platform/CloseRequest.h"
#include "records/Connection.h"
#include "records/RecordSet.h"
#include "support/ClosedPort.h"
#include "support/PausedServer.h"
#include "support/ServerLog.h"
#include "support/TcpRelay.h"
#include "support/TestPlatform.h"
#include "util/AgentSession.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kAgent = u"T9chg"_s;

} // namespace

class TestChanges : public QObject {
    Q_OBJECT

    AgentSession m_session;
    QTemporaryDir m_dir;
    Connection m_db; // the test's own connection, for fixtures and checks
    int m_port = 0;  // the company server's own port

    QString scalar(const QString& sql) {
        RecordSet rs(m_db);
        rs.setSql(sql);
        if (!rs.open() || rs.rowCount() != 1)
            return u"<failed: "_s + rs.lastError() + u'>';
        return rs.text(0, 0);
    }

    // A fingerprint of every row of `called` but `id`, bytes included.
    QString othersFingerprint(const QString& id) {
        return scalar(u"SELECT CONCAT(COUNT(*),':',SUM(CRC32(CONCAT_WS('|',Id,ucode,number,result,"
                      "HEX(IFNULL(note,'')))))) FROM called WHERE Id<>%1;"_s.arg(id));
    }

    QString noteOf(const QString& id) { return scalar(u"SELECT note FROM called WHERE Id=%1;"_s.arg(id)); }

    // How many result edits of row `id` reached the server since the log started.
    static int updatesLogged(const QString& id) {
        const QStringList rows = ServerLog::rootQuery(
            u"SELECT COUNT(*) FROM mysql.general_log WHERE command_type='Query' AND "
            "CONVERT(argument USING latin1) LIKE 'UPDATE called SET%%WHERE Id=%1'"_s.arg(id));
        return rows.size() == 1 ? rows.first().toInt() : -1;
    }

    // The main window on the sandbox (or on `port`), signed in as the test
    // agent, showing today's outgoing calls.
    std::unique_ptr<TfmMain> openMain(int port = 0) {
        qputenv("QUORVEL_DB_PORT", QByteArray::number(port > 0 ? port : m_port));
        m_session.MyUCode = kAgent;
        auto main = std::make_unique<TfmMain>(m_session);
        main->setEditCalledData(new TfmEditCalledData(main.get()));
        main->show();
        const bool ready = QTest::qWaitForWindowExposed(main.get()) &&
                           QTest::qWaitFor([&main] { return main->databaseAnswered(); }, 10000);
        qputenv("QUORVEL_DB_PORT", QByteArray::number(m_port));
        if (!ready || !main->databaseReady())
            return nullptr;
        main->history().cbResult_Called->addItems({u"전체"_s});
        main->history().cbResult_Called->setCurrentIndex(0);
        main->history().QueryCalled();
        if (!settled(*main) || main->history().Q1_Called->rowCount() == 0)
            return nullptr;
        return main;
    }

    static bool settled(TfmMain& main) {
        return QTest::qWaitFor([&main] { return !main.C1().busy(); }, 30000);
    }

    static TfmEditCalledData* openEdit(TfmMain& main) {
        auto* dialog = main.findChild<TfmEditCalledData*>();
        main.history().bnEdit_Called->click();
        return dialog->isVisible() ? dialog : nullptr;
    }

    // The console's session id, and that session killed by the server.
    bool killConsoleSession(TfmMain& main) {
        RecordSet session(main.C1());
        session.setSql(u"SELECT CONNECTION_ID();"_s);
        return session.open() && m_db.execute(u"KILL CONNECTION %1;"_s.arg(session.text(0, 0)));
    }

private slots:
    void initTestCase() {
        QUORVEL_REQUIRE_SANDBOX();
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        m_port = SandboxEnv::companyPort();
        m_session.MyHost = SandboxEnv::host();
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(closedPort()));
        QVERIFY2(SandboxEnv::openCompany(m_db), qPrintable(m_db.lastError()));
        QVERIFY(m_db.execute(u"DELETE FROM called WHERE ucode='%1';"_s.arg(kAgent)));
        for (int i = 0; i < 4; ++i) {
            QVERIFY(m_db.execute(u"INSERT INTO called (ucode,date,time,number,result,note) VALUES "
                                 "('%1',CURDATE(),'1%2:00:00','0105550900%2',1,'원래 메모 %2');"_s.arg(kAgent)
                                     .arg(i)));
        }
    }

    void cleanup() {
        ServerLog::stop();
        Connection::setIdleBeforePing(1000);
    }

    void cleanupTestCase() {
        if (m_db.isOpen())
            m_db.execute(u"DELETE FROM called WHERE ucode='%1';"_s.arg(kAgent));
    }

    // A session the server ended while the console was idle, on a server that
    // takes no backslash escapes: the first 확인 saves the memo exactly, in one
    // statement, and no other row changes. (Pressed again if the dialog is
    // still open, as an agent would after a failure box.)
    void lostSessionInEveryEscapeMode_data() {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("noBackslashEscapes");
        QTest::newRow("quote and comment, no backslash escapes") << u"재통화 요청' -- 끝"_s << true;
        QTest::newRow("backslash, no backslash escapes") << u"경로 C:\\temp\\' -- 똠 끝"_s << true;
        QTest::newRow("backslash, default mode") << u"웻지감자 \\' -- 둘쨰날"_s << false;
    }
    void lostSessionInEveryEscapeMode() {
        QFETCH(QString, memo);
        QFETCH(bool, noBackslashEscapes);
        TestPlatform platform;
        const QStringList mode = ServerLog::rootQuery(u"SELECT @@GLOBAL.sql_mode;"_s);
        QCOMPARE(mode.size(), 1);
        if (noBackslashEscapes)
            QVERIFY(ServerLog::rootQuery(u"SET GLOBAL sql_mode=CONCAT(@@GLOBAL.sql_mode,',NO_BACKSLASH_ESCAPES');"_s)
                        .isEmpty());
        const auto restore = qScopeGuard(
            [&mode] { ServerLog::rootQuery(u"SET GLOBAL sql_mode='%1';"_s.arg(mode.first())); });
        auto main = openMain();
        QVERIFY(main);
        const QString id = main->history().Q1_Called->value(u"Id"_s);
        const QString others = othersFingerprint(id);
        QVERIFY(killConsoleSession(*main));
        QTest::qWait(1100); // the session has been idle a while
        QVERIFY(ServerLog::start());

        TfmEditCalledData* dialog = openEdit(*main);
        QVERIFY(dialog);
        dialog->mmNote->setPlainText(memo);
        dialog->bnOK->click();
        QVERIFY(settled(*main));
        const bool savedAtOnce = !dialog->isVisible();
        if (dialog->isVisible()) {
            dialog->bnOK->click();
            QVERIFY(settled(*main));
        }
        QCOMPARE(updatesLogged(id), 1);
        QCOMPARE(othersFingerprint(id), others);
        QCOMPARE(noteOf(id), memo);
        QVERIFY(savedAtOnce);
        QCOMPARE(platform.messages, QStringList());
    }

    // The statement left and the session went before its answer came: the
    // console reads the row back on a new session and tells which it is.
    // Applied: "저장되었습니다" and the dialog closes. Never applied:
    // "저장되지 않았습니다", the memo stays, and only then does 확인 send it
    // again. Either way the server has the change exactly once.
    void lostAnswerIsReadBack_data() {
        QTest::addColumn<bool>("reachedServer");
        QTest::addColumn<QString>("told");
        QTest::newRow("applied, answer lost")
            << true << u"데이터베이스 서버와의 연결이 끊어져 답을 받지 못했지만, 다시 읽어 확인하니 저장되었습니다."_s;
        QTest::newRow("lost on the way")
            << false
            << u"데이터베이스 서버와의 연결이 끊어졌고, 다시 읽어 확인하니 저장되지 않았습니다. 다시 확인을 누르면 "
               "새로 연결하여 저장합니다."_s;
    }
    void lostAnswerIsReadBack() {
        QFETCH(bool, reachedServer);
        QFETCH(QString, told);
        TestPlatform platform;
        TcpRelay relay(m_port);
        auto main = openMain(relay.port());
        QVERIFY(main);
        const QString id = main->history().Q1_Called->value(u"Id"_s);
        const QString others = othersFingerprint(id);
        const QString memo = u"답을 잃은 변경 '%1' 똠"_s.arg(reachedServer);
        QVERIFY(ServerLog::start());
        relay.loseAnswerTo("UPDATE called", reachedServer);

        TfmEditCalledData* dialog = openEdit(*main);
        QVERIFY(dialog);
        dialog->mmNote->setPlainText(memo);
        dialog->bnOK->click();
        QVERIFY(settled(*main));
        QCOMPARE(platform.messages.size(), 1);
        QVERIFY2(platform.messages.first().startsWith(told), qPrintable(platform.messages.first()));
        QVERIFY(platform.messages.first().contains(u"UPDATE called SET note='"_s));
        QCOMPARE(dialog->isVisible(), !reachedServer);
        QCOMPARE(noteOf(id) == memo, reachedServer);
        if (!reachedServer) {
            QVERIFY(!dialog->mmNote->isReadOnly());
            QCOMPARE(dialog->mmNote->toPlainText(), memo);
            dialog->bnOK->click();
            QVERIFY(settled(*main));
            QVERIFY(!dialog->isVisible());
            QCOMPARE(platform.messages.size(), 1);
        }
        QCOMPARE(noteOf(id), memo);
        QCOMPARE(updatesLogged(id), 1);
        QCOMPARE(othersFingerprint(id), others);
    }

    // While the change waits on a stopped server the dialog takes nothing
    // (memo, result buttons, 확인, and 취소 once it has left); a close of the
    // window then waits, saying so, until the answer is in, and the change
    // lands once.
    void waitingChangeHoldsTheDialogAndTheClose() {
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        const QString id = main->history().Q1_Called->value(u"Id"_s);
        // The session answered moments ago: the change leaves at once.
        Connection::setIdleBeforePing(3600 * 1000);
        QVERIFY(ServerLog::start());
        TfmEditCalledData* dialog = openEdit(*main);
        QVERIFY(dialog);
        dialog->mmNote->setPlainText(u"멈춘 서버 메모"_s);
        {
            const PausedServer paused(companyPid());
            dialog->bnOK->click();
            QTRY_VERIFY(!dialog->bnCancel->isEnabled()); // it has left
            QVERIFY(dialog->isVisible());
            QVERIFY(!dialog->bnOK->isEnabled());
            QVERIFY(dialog->mmNote->isReadOnly());
            QTest::keyClicks(dialog->mmNote, u"more"_s);
            QCOMPARE(dialog->mmNote->toPlainText(), u"멈춘 서버 메모"_s);
            for (int n = 1; n <= 6; ++n)
                QVERIFY(!dialog->resultButton(n)->isEnabled());
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(dialog->isVisible());

            // A close request (SIGTERM, the window message) as it arrives.
            CloseRequest::closeWhenFree(main.get());
            QTest::qWait(300);
            QVERIFY(main->isVisible());
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->lbWait->text(), u"저장의 답을 기다린 뒤 닫습니다…"_s);
            QVERIFY(main->lbCloseWait && main->lbCloseWait->isVisible());
            QCOMPARE(main->lbCloseWait->text(), u"저장 중인 변경의 답을 기다리고 있습니다. 답이 오면 닫습니다."_s);
            QVERIFY(paused.stillHeld());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!main->isVisible(), 20000);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(noteOf(id), u"멈춘 서버 메모"_s);
        QCOMPARE(updatesLogged(id), 1);
        QCOMPARE(platform.messages, QStringList());
    }

    // A change still waiting for the session (an idle one is checked first,
    // and the server is stopped) is taken back by 취소: it never reaches the
    // server, even once the server runs again.
    void cancelTakesBackAChangeNotYetSent() {
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        const QString id = main->history().Q1_Called->value(u"Id"_s);
        const QString before = noteOf(id);
        QVERIFY(ServerLog::start());
        TfmEditCalledData* dialog = openEdit(*main);
        QVERIFY(dialog);
        dialog->mmNote->setPlainText(u"보내지 않을 메모"_s);
        {
            const PausedServer paused(companyPid());
            QTest::qWait(1100); // idle: the session is checked before the change
            dialog->bnOK->click();
            QTest::qWait(200);
            QVERIFY(dialog->bnCancel->isEnabled());
            dialog->bnCancel->click();
            QVERIFY(!dialog->isVisible());
        }
        QVERIFY(settled(*main));
        QCOMPARE(updatesLogged(id), 0);
        QCOMPARE(noteOf(id), before);
        QCOMPARE(platform.messages, QStringList());
    }

    // A view held up on the server (its table locked) does not hold the
    // change: the view is ended, the change runs and is answered while the
    // lock still stands, and the view is asked again after it.
    void changeGoesBeforeALoadingView() {
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        const QString id = main->history().Q1_Called->value(u"Id"_s);
        RecordSet session(main->C1());
        session.setSql(u"SELECT CONNECTION_ID();"_s);
        QVERIFY(session.open());
        const QString thread = session.text(0, 0);
        Connection locker;
        QVERIFY(SandboxEnv::openCompany(locker));
        QVERIFY(locker.execute(u"LOCK TABLES ring WRITE;"_s));
        QVERIFY(ServerLog::start());
        main->history().QueryRing();
        QTRY_COMPARE_WITH_TIMEOUT(
            scalar(u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1 AND COMMAND='Query';"_s.arg(
                thread)),
            u"1"_s, 10000);

        TfmEditCalledData* dialog = openEdit(*main);
        QVERIFY(dialog);
        dialog->mmNote->setPlainText(u"뷰보다 먼저"_s);
        dialog->bnOK->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 10000);
        QCOMPARE(noteOf(id), u"뷰보다 먼저"_s);
        QVERIFY(main->history().Q1_Ring->isLoading());
        QVERIFY(locker.execute(u"UNLOCK TABLES;"_s));
        QVERIFY(settled(*main));
        QVERIFY(!main->history().Q1_Ring->isLoading());

        QStringList sent = ServerLog::statementsOf(thread.toULongLong());
        sent.erase(std::remove_if(sent.begin(), sent.end(),
                                  [](const QString& s) { return !s.contains(u"FROM ring"_s) && !s.startsWith(u"UPDATE"_s); }),
                   sent.end());
        const QString ring = main->history().Q1_Ring->sql().remove(QRegularExpression(u"[\\s;]+$"_s));
        QCOMPARE(sent, (QStringList{ring, u"UPDATE called SET note='뷰보다 먼저' WHERE Id="_s + id, ring}));
        QCOMPARE(platform.messages, QStringList());
    }
};

QTEST_MAIN(TestChanges)
#include "test_changes.moc"
