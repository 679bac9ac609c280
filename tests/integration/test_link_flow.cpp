// The console and the phone simulator over a real WebSocket on loopback, with
// the sandbox company database: login, a customer, a dialled and connected
// call, a result with its memo, and the row the phone side writes.
#include "PhoneSim.h"
#include "SandboxEnv.h"
#include "app/Main.h"
#include "link/LinkMessage.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/MessagePanel.h"
#include "panels/TopBar.h"
#include "support/FixedClock.h"
#include "support/PausedServer.h"
#include "support/TestPlatform.h"
#include "records/Connection.h"
#include "records/RecordSet.h"
#include "util/AgentSession.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QColor kLampOn(0x00, 0xFF, 0x00);
const QColor kLampOff(0xC0, 0xC0, 0xC0);

QColor lamp(const QFrame* led) {
    return led->property("ledColor").value<QColor>();
}

} // namespace

class TestLinkFlow : public QObject {
    Q_OBJECT

    AgentSession m_session; // the signed-in agent the windows are given

    QTemporaryDir m_dir;
    TestPlatform* m_platform = nullptr;
    FixedClock* m_clock = nullptr;
    PhoneSim* m_sim = nullptr;
    TfmMain* m_main = nullptr;
    Connection m_db;

    // The newest row of a table as "column=value" pairs.
    QStringList newestRow(const QString& table, const QStringList& columns) {
        RecordSet rs(m_db);
        rs.setSql(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY Id DESC LIMIT 1").arg(columns.join(u','), table));
        if (!rs.open() || rs.rowCount() != 1)
            return {};
        QStringList out;
        for (const QString& c : columns)
            out.append(c + u'=' + rs.value(c));
        return out;
    }

    int rowCount(const QString& table) {
        RecordSet rs(m_db);
        rs.setSql(QStringLiteral("SELECT COUNT(*) n FROM %1").arg(table));
        return rs.open() ? rs.intValue(QStringLiteral("n")) : -1;
    }

private slots:
    void initTestCase() {
        QUORVEL_REQUIRE_SANDBOX();
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        m_session.CurDir = m_dir.path();
        QVERIFY2(SandboxEnv::openCompany(m_db), qPrintable(m_db.lastError()));

        m_platform = new TestPlatform;
        // The clock stands still on today so talk times are exact.
        m_clock = new FixedClock(QDateTime(QDate::currentDate(), QTime(10, 20, 30)));
        Clock::setInstance(m_clock);

        PhoneSim::Options options;
        options.connectDelayMs = -1; // the test answers for the customer
        options.autoDialDelayMs = 0;
        m_sim = new PhoneSim(options);
        QVERIFY(m_sim->listen(0));
        QVERIFY(m_sim->openDatabase(SandboxEnv::host(), SandboxEnv::companyPort()));
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(m_sim->port()));
        m_session.MyHost = SandboxEnv::host();
        m_session.MyPhone = QStringLiteral("01012345678");
        m_session.MyUCode.clear();
        m_session.MyName.clear();

        // A phrase file as another editor left it: code page 949, no final break.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("db")));
        QFile note(m_dir.filePath(QStringLiteral("db/note.txt")));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write(QByteArray::fromHex("9f87c1f6b0a8c0da0d0ab5d1a48ab3af"));
        note.close();

        m_main = new TfmMain(m_session);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        QTRY_VERIFY_WITH_TIMEOUT(m_main->databaseReady(), 10000);
    }

    void cleanupTestCase() {
        delete m_main;
        delete m_sim;
        Clock::setInstance(nullptr);
        delete m_clock;
        delete m_platform;
    }

    // The phone side accepts the login; the console asks for the result items
    // and shows this agent's history.
    void login() {
        TfmMain& m = *m_main;
        QTRY_COMPARE(m.topBar().lnUserInfor->text(), QStringLiteral("A1001[김민지]"));
        QCOMPARE(m_session.MyUCode, QStringLiteral("A1001"));
        QVERIFY(m.callState().phoneLoginYN);
        QCOMPARE(lamp(m.topBar().ledPhone), kLampOn);
        QTRY_COMPARE(m.call().bn[1]->text(), QStringLiteral("재통화예약"));
        QVERIFY(m.call().hangUpFlag(2) && !m.call().hangUpFlag(1));
        QCOMPARE(m.history().cbResult_Called->count(), 7);
        QCOMPARE(m_sim->received().mid(0, 2),
                 QStringList({LinkMessage::make(QStringLiteral("pclogin"), {m_session.MyPhone}).toText(),
                              LinkMessage::make(QStringLiteral("pcresult")).toText()}));
        QTRY_VERIFY(m.history().G1_Called->model() && m.history().G1_Called->model()->rowCount() > 0);
    }

    // A pushed customer is dialled, answered and given a result with a memo;
    // the phone side writes the call's row with the memo exactly as typed.
    void wholeCall() {
        TfmMain& m = *m_main;
        const int before = rowCount(QStringLiteral("called"));
        m_sim->pushCustomer({QStringLiteral("01099990001"),
                             {QStringLiteral("정하늘"), QStringLiteral("VIP고객"),
                              QStringLiteral("서울 마포구"), QStringLiteral("설치 확인")}});
        QTRY_COMPARE(m.customer().et[0]->text(), QStringLiteral("010-9999-0001"));
        QCOMPARE(m.customer().et[1]->text(), QStringLiteral("정하늘"));
        QVERIFY(m.call().bnCallDial->isEnabled());

        QTest::mouseClick(m.call().bnCallDial, Qt::LeftButton);
        QTRY_COMPARE(m.callState().CallStatus, csCalling);
        QCOMPARE(m_sim->line(), PhoneSim::Line::Dialling);
        QVERIFY(m.call().bn[5]->isEnabled() && !m.call().bn[0]->isEnabled());

        m_sim->answer();
        QTRY_COMPARE(m.callState().CallStatus, csConnected);
        QVERIFY(m.call().bn[1]->isEnabled() && m.call().bnCallHangup->isEnabled());
        QCOMPARE(m.call().lbCallDown->text(), QStringLiteral("00:00:00"));
        m_clock->set(m_clock->now().addSecs(42));
        m.call().tmCallTimer();
        QCOMPARE(m.call().lbCallDown->text(), QStringLiteral("00:00:42"));

        const QString memo = QStringLiteral("요금 \"안내\" 완료\n다음 주 C:\\rec 똠양꿍 '확인'");
        m.call().mmCall->setPlainText(memo);
        QTest::mouseClick(m.call().bn[1], Qt::LeftButton); // 재통화예약, flagged: hangs up first
        QCOMPARE(m.callState().CallStatus, csNone);
        QVERIFY(m.customer().et[0]->text().isEmpty());

        QTRY_COMPARE(rowCount(QStringLiteral("called")), before + 1);
        const QString stored = QString(memo).replace(u'\n', QLatin1String("\r\n"));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(newestRow(QStringLiteral("called"),
                           {QStringLiteral("ucode"), QStringLiteral("date"), QStringLiteral("time"),
                            QStringLiteral("number"), QStringLiteral("calltime"), QStringLiteral("recfile"),
                            QStringLiteral("result"), QStringLiteral("note")}),
                 QStringList({QStringLiteral("ucode=A1001"), QStringLiteral("date=") + today,
                              QStringLiteral("time=10:20:30"), QStringLiteral("number=01099990001"),
                              QStringLiteral("calltime=42"),
                              QStringLiteral("recfile=%1_102030_01099990001.mp3").arg(today).remove(u'-'),
                              QStringLiteral("result=2"), QStringLiteral("note=") + stored}));
        const QStringList got = m_sim->received();
        const qsizetype hangup = got.indexOf(
            LinkMessage::make(QStringLiteral("hangup"), {m_session.MyUCode, QStringLiteral("1")}).toText());
        QVERIFY(hangup > 0);
        QCOMPARE(got.at(hangup + 1), LinkMessage::make(QStringLiteral("btncall"),
                                                       {m_session.MyUCode, QStringLiteral("2"), stored})
                                         .toText());
        QCOMPARE(m.call().lbCallDown->text(), QStringLiteral("-"));
    }

    // "updateresult" runs the outgoing-calls view again, with its result
    // filter and sort, when the view's period holds today; a view of past
    // days is left as it is. A row written behind the view's back shows
    // whether it ran.
    void resultShowsInHistory() {
        TfmMain& m = *m_main;
        HistoryArea& h = m.history();
        const QDate today = m_clock->now().date();
        const QString update = LinkMessage::make(QStringLiteral("updateresult")).toText();
        // The rows the grid shows once the window's connection has answered everything.
        auto shownRows = [&] {
            if (!QTest::qWaitFor([&m] { return !m.C1().busy(); }, 10000))
                return -1;
            return h.G1_Called->model()->rowCount();
        };
        m_platform->messages.clear();
        auto writeRow = [&](const QDate& day) {
            return m_db.execute(
                QStringLiteral("INSERT INTO called (ucode,date,time,number,result,note) VALUES "
                               "('A1001','%1','09:00:00','01055550000',3,'뒤에서 쓴 행')")
                    .arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
        };
        h.G1_CalledHeaderClick(0); // a sort of the agent's own: Id, alternating
        const QString sort = h.Id_Called_Sort;

        h.dpCalledFrom->setDate(today.addDays(-3));
        h.dpCalledTo->setDate(today.addDays(-1));
        const int past = shownRows();
        QVERIFY(writeRow(today.addDays(-2)));
        m.WSClientMessage(nullptr, update);
        QCOMPARE(shownRows(), past);

        h.dpCalledTo->setDate(today);
        const int withToday = shownRows();
        QVERIFY(writeRow(today));
        m.WSClientMessage(nullptr, update);
        QCOMPARE(shownRows(), withToday + 1);
        QCOMPARE(h.Id_Called_Sort, sort);
        QVERIFY(m_platform->messages.isEmpty());

        h.dpCalledFrom->setDate(today.addDays(-1));
    }

    // The company server stops answering (SIGSTOP) just as the agent picks a
    // period on 통화내역 with a call being set up: the window goes on. The
    // phone's report moves the call mark and F3 hangs up through the link
    // while the statement still waits; once the server runs again the period
    // and its view arrive.
    void pausedServerLeavesTheCallControls() {
        TfmMain& m = *m_main;
        HistoryArea& h = m.history();
        QTRY_VERIFY_WITH_TIMEOUT(!m.C1().busy(), 10000);
        for (int i = 0; i < h.PageControl->count(); ++i) {
            if (h.PageControl->tabText(i) == QStringLiteral("통화내역"))
                h.PageControl->setCurrentIndex(i);
        }
        m_sim->pushCustomer({QStringLiteral("01099990002"),
                             {QStringLiteral("멈춘 서버"), QStringLiteral("VIP고객"), QStringLiteral("서울"),
                              QStringLiteral("확인")}});
        QTRY_COMPARE(m.customer().et[0]->text(), QStringLiteral("010-9999-0002"));
        QTest::mouseClick(m.call().bnCallDial, Qt::LeftButton);
        QTRY_COMPARE(m.callState().CallStatus, csCalling);
        const QString hangUp =
            LinkMessage::make(QStringLiteral("btncall"), {m_session.MyUCode, QStringLiteral("hangup")}).toText();
        const qsizetype sentBefore = m_sim->received().size();
        {
            const PausedServer paused(companyPid());
            h.cbTerm_Called->setCurrentIndex(0);
            emit h.cbTerm_Called->activated(0); // "오늘", as the agent picks it
            QVERIFY(h.Q1_Temp->isLoading());

            m_sim->answer();
            QTRY_COMPARE(m.callState().CallStatus, csConnected);
            m.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&m));
            QTest::keyClick(&m, Qt::Key_F3);
            QTRY_VERIFY(m_sim->received().mid(sentBefore).contains(hangUp));
            // All of it while the server still holds the period's statement.
            QVERIFY(h.Q1_Temp->isLoading());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m.C1().busy(), 30000);
        QVERIFY2(m_platform->messages.isEmpty(), qPrintable(m_platform->messages.join(u'\n')));
        QCOMPARE(h.dpCalledFrom->date(), m_clock->now().date());
        QCOMPARE(h.dpCalledTo->date(), m_clock->now().date());
        QVERIFY(h.Q1_Called->rowCount() > 0);
        // The hung-up call takes its result as usual.
        QTRY_COMPARE(m.callState().CallStatus, csHangUp);
        QVERIFY(m.call().bn[0]->isEnabled());
        QTest::mouseClick(m.call().bn[0], Qt::LeftButton);
        QTRY_COMPARE(m.callState().CallStatus, csNone);
    }

    // Automatic dialling: the phone pushes and dials the next customer itself
    // after each result, until the agent stops it.
    void automaticDialling() {
        TfmMain& m = *m_main;
        const int before = rowCount(QStringLiteral("called"));
        QVERIFY(m.call().bnCallStart->isEnabled());
        QTest::mouseClick(m.call().bnCallStart, Qt::LeftButton);
        QTRY_VERIFY(m.callState().phoneStartYN);
        QTRY_COMPARE(m.callState().CallStatus, csCalling);
        const QString first = m.customer().et[0]->text();
        QVERIFY(!first.isEmpty());
        QVERIFY(m.call().bnCallBreak->isEnabled() && !m.call().bnCallStart->isEnabled());

        QTest::mouseClick(m.call().bn[5], Qt::LeftButton); // 부재 while it rings
        QTRY_COMPARE(rowCount(QStringLiteral("called")), before + 1);
        QTRY_COMPARE(m.callState().CallStatus, csCalling); // the next customer is dialled
        QVERIFY(m.customer().et[0]->text() != first);
        QCOMPARE(newestRow(QStringLiteral("called"), {QStringLiteral("result"), QStringLiteral("calltime")}),
                 QStringList({QStringLiteral("result=6"), QStringLiteral("calltime=0")}));

        QTest::mouseClick(m.call().bnCallBreak, Qt::LeftButton);
        QTRY_VERIFY(!m.callState().phoneStartYN);
        m_sim->remoteHangUp();
        QTRY_COMPARE(m.callState().CallStatus, csHangUp);
        QTest::mouseClick(m.call().bn[4], Qt::LeftButton); // 결번
        QTRY_COMPARE(rowCount(QStringLiteral("called")), before + 2);
        QTest::qWait(50);
        QCOMPARE(m.callState().CallStatus, csNone); // no next call once stopped
    }

    void ringAndMessageRows() {
        const int rings = rowCount(QStringLiteral("ring"));
        const int messages = rowCount(QStringLiteral("sms"));
        const qsizetype texts = m_sim->received().size();
        m_sim->ringIn(QStringLiteral("0317778899"));
        m_sim->smsIn(QStringLiteral("01055513377"), QStringLiteral("내일 \"오전\" 통화 가능\\요"));
        QCOMPARE(rowCount(QStringLiteral("ring")), rings + 1);
        QCOMPARE(rowCount(QStringLiteral("sms")), messages + 1);
        QCOMPARE(
            newestRow(QStringLiteral("sms"),
                      {QStringLiteral("ucode"), QStringLiteral("content"), QStringLiteral("done")}),
            QStringList({QStringLiteral("ucode=A1001"), QStringLiteral("content=내일 \"오전\" 통화 가능\\요"),
                         QStringLiteral("done=0")}));
        QTest::qWait(50);
        QCOMPARE(m_sim->received().size(), texts); // the console answers neither
    }

    // Ten thousand reports over the socket: the last one wins.
    // The phrase file was read at the first showing; a message written in the
    // box reaches the phone with its recipient, kind and text.
    void textMessageToThePhone() {
        TfmMain& m = *m_main;
        QCOMPARE(m.call().phrases(), (QStringList{QStringLiteral("웻지감자"), QStringLiteral("둘쨰날")}));
        QTRY_COMPARE(m.callState().CallStatus, csNone);
        m.customer().setNumber(QStringLiteral("010-4938-2716"));
        m.message().mmSend->clear();
        // Typed as an input method commits Hangul.
        const auto type = [&m](const QString& text) {
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QCoreApplication::sendEvent(m.message().mmSend, &commit);
        };
        type(QStringLiteral("웻지감자 할인 안내"));
        QTest::keyClick(m.message().mmSend, Qt::Key_Return);
        type(QStringLiteral("\"둘쨰날\" 오후 2시"));
        QCOMPARE(m.message().lbMsgDown->text(), QStringLiteral("37 · SMS"));
        QVERIFY(m.message().bnSendSMS->isEnabled());
        const qsizetype before = m_sim->messages().size();
        QTest::mouseClick(m.message().bnSendSMS, Qt::LeftButton);
        QTRY_COMPARE(m_sim->messages().size(), before + 1);
        const SimMessage got = m_sim->messages().constLast();
        QCOMPARE(got.cmd, QStringLiteral("reqsms"));
        QCOMPARE(got.userCode, QStringLiteral("A1001"));
        QCOMPARE(got.recipient, QStringLiteral("01049382716"));
        QCOMPARE(got.kind, QStringLiteral("sms"));
        QCOMPARE(got.shownText(), QStringLiteral("웻지감자 할인 안내\n\"둘쨰날\" 오후 2시"));
        m.customer().setNumber(QString());
    }

    void floodOverTheLink() {
        TfmMain& m = *m_main;
        const QString offhook = LinkMessage::make(QStringLiteral("offhook")).toText();
        const QString connect = LinkMessage::make(QStringLiteral("connect")).toText();
        for (int i = 0; i < 10000; ++i)
            m_sim->sendToAll(i % 2 ? connect : offhook);
        QTRY_COMPARE(m.callState().OldCallStatus, csCalling);
        QTRY_COMPARE(m.callState().CallStatus, csConnected);
        QVERIFY(m.call().bn[0]->isEnabled());
    }

    // The link drops mid-call: grey lamp, everything else as it was, no reconnect.
    void dropMidCall() {
        TfmMain& m = *m_main;
        QCOMPARE(m.callState().CallStatus, csConnected);
        QCOMPARE(lamp(m.topBar().ledServer), kLampOn);
        m_sim->dropConnections();
        QTRY_COMPARE(lamp(m.topBar().ledServer), kLampOff);
        QCOMPARE(m.callState().CallStatus, csConnected);
        QCOMPARE(lamp(m.topBar().ledPhone), kLampOn);
        QCOMPARE(m.topBar().lnUserInfor->text(), QStringLiteral("A1001[김민지]"));
        QVERIFY(m.call().bn[0]->isEnabled() && m.call().bnCallHangup->isEnabled());
        // A result cannot reach the phone: the agent is told, and the call,
        // the customer and the memo stay on screen instead of vanishing.
        const qsizetype texts = m_sim->received().size();
        const QString number = m.customer().et[0]->text();
        m.call().mmCall->setPlainText(QStringLiteral("연결 끊김 중 메모"));
        m_platform->messages.clear();
        QTest::mouseClick(m.call().bn[0], Qt::LeftButton);
        QCOMPARE(m_platform->messages.size(), 1);
        QVERIFY(m_platform->messages.first().contains(QStringLiteral("보내지 못했습니다")));
        QCOMPARE(m.callState().CallStatus, csConnected);
        QCOMPARE(m.customer().et[0]->text(), number);
        QCOMPARE(m.call().mmCall->toPlainText(), QStringLiteral("연결 끊김 중 메모"));
        QTest::qWait(100);
        QCOMPARE(m_sim->received().size(), texts);
        QCOMPARE(m_sim->connectionCount(), 0);
    }

    // F9 after the drop: a new connection logs in with the same text as the
    // first, the phone side answers as at the start, and the call under way
    // keeps its state and buttons.
    void reconnectMidCall() {
        TfmMain& m = *m_main;
        QVERIFY(m.canReconnect());
        const qsizetype before = m_sim->received().size();
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QTest::keyClick(m.call().mmCall, Qt::Key_F9);
        QTRY_COMPARE(lamp(m.topBar().ledServer), kLampOn);
        QTRY_VERIFY(m_sim->received().size() >= before + 2);
        QCOMPARE(m_sim->received().mid(before, 2),
                 QStringList({LinkMessage::make(QStringLiteral("pclogin"), {m_session.MyPhone}).toText(),
                              LinkMessage::make(QStringLiteral("pcresult")).toText()}));
        QCOMPARE(m_sim->connectionCount(), 1);
        QCOMPARE(m.callState().CallStatus, csConnected);
        QVERIFY(m.call().bn[0]->isEnabled() && m.call().bnCallHangup->isEnabled());
        QCOMPARE(m.topBar().lnUserInfor->text(), QStringLiteral("A1001[김민지]"));
    }
};

QTEST_MAIN(TestLinkFlow)
#include "test_link_flow.moc"
