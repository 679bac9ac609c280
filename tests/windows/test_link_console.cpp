// The console following the phone: received reports against the mirrored
// state and the enabled buttons, the exact texts the buttons send, the
// customer panel's clipboard capture and key filters, and the call timer.
#include "PhoneSim.h"
#include "widgets/BlinkLabel.h"
#include "app/Main.h"
#include "widgets/ResultButton.h"
#include "link/LinkClient.h"
#include "link/LinkMessage.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/MessagePanel.h"
#include "panels/TopBar.h"
#include "support/FixedClock.h"
#include "platform/CloseRequest.h"
#include "support/TestPlatform.h"
#include "dialogs/EditCalledData.h"
#include "records/RecordSet.h"
#include "records/DbFailure.h"
#include "support/ClosedPort.h"
#include "support/OfflineConsole.h"
#include "support/SilentWebSocketPeer.h"
#include "util/AgentSession.h"
#include "util/TextCodec.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

// "cmd|v1|v2..." or a raw text starting with "{"; several separated by ";".
QStringList messages(const QString& script) {
    // Each text in the result is one complete message in wire form, in the order written in the
    // script.
    QStringList texts;
    // Empty parts are skipped and each part is trimmed, so "login||1; offhook" gives two messages.
    for (const QString& part : script.split(u';', Qt::SkipEmptyParts)) {
        const QString item = part.trimmed();
        // Texts starting with "{" go out unchanged, so a test can send malformed or partial JSON
        // that make() could never build.
        if (item.startsWith(u'{')) {
            texts.append(item);
            continue;
        }
        // The first field is the command and the rest fill v[0] to v[7] in order; fields past the
        // eighth are dropped. In "login||1", v[0] is empty and v[1] is "1".
        const QStringList f = item.split(u'|');
        LinkMessage m = LinkMessage::make(f.first());
        for (qsizetype i = 1; i < f.size() && i <= 8; ++i)
            m.v[static_cast<size_t>(i - 1)] = f.at(i);
        texts.append(m.toText());
    }
    return texts;
}

// Builds the wire text of one command and its fields, to compare with what the console sends.
QString text(const QString& cmd, std::initializer_list<QString> fields) {
    return LinkMessage::make(cmd, fields).toText();
}

// The enabled call, result and number buttons, by name.
QString enabledButtons(const TfmMain& m) {
    // Names are joined by single spaces in this fixed order, so the expected strings list start,
    // break, workout, dial, hangup, the six result buttons, then copy and clear.
    QStringList names;
    for (QPushButton* b :
         {m.call().bnCallStart, m.call().bnCallBreak, m.call().bnCallWorkout, m.call().bnCallDial,
          m.call().bnCallHangup, m.call().bn[0], m.call().bn[1], m.call().bn[2], m.call().bn[3],
          m.call().bn[4], m.call().bn[5], m.customer().bnCopyNumber, m.customer().bnClearNumber}) {
        if (b->isEnabled())
            names.append(b->objectName());
    }
    return names.join(u' ');
}

// The message box on screen, if any.
QMessageBox* visibleBox() {
    // Only visible QMessageBox top-level widgets count, and the first one found is returned.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Answers every box as the agent would, the ones that follow included; the
// texts of the boxes answered.
QStringList answerBoxes() {
    QStringList texts;
    // One hundred rounds of 10 ms, about a second, answering at most one box per round, so boxes
    // that appear only after an earlier one is answered are caught too.
    for (int i = 0; i < 100; ++i) {
        if (QMessageBox* box = visibleBox()) {
            // The detailed text is taken when present, so a failure box can be compared with the
            // failed statement itself.
            texts << (box->detailedText().isEmpty() ? box->text() : box->detailedText());
            box->button(QMessageBox::Ok)->click();
        }
        QTest::qWait(10);
    }
    return texts;
}

// kRed is an enabled result button's face and the timer's colour while talking; kBlue is the
// timer's colour while calling; the lamp colours are the two ledColor values.
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kLampOn(0x00, 0xFF, 0x00);
const QColor kLampOff(0xC0, 0xC0, 0xC0);

} // namespace

class TestLinkConsole : public QObject {
    Q_OBJECT

    AgentSession m_session; // the signed-in agent the windows are given

    // Holds the offline console's files, link.log among them.
    QTemporaryDir m_dir;
    // Built in initTestCase and deleted in cleanupTestCase; freshWindow replaces m_main for each
    // test.
    TestPlatform* m_platform = nullptr;
    PhoneSim* m_sim = nullptr;
    TfmMain* m_main = nullptr;

    // A fresh window, shown as FormShow leaves it (state none, rule applied),
    // with its link open to a simulator that only records.
    TfmMain& freshWindow() {
        // The old window is deleted first, and the wait for zero connections keeps its closing
        // link from being counted with the new window's login.
        delete m_main;
        // QTRY_ and QVERIFY macros return early on failure, which only works in a void function,
        // so they are wrapped in lambdas inside this function, which returns a reference.
        [&] { QTRY_COMPARE(m_sim->connectionCount(), 0); }();
        m_main = new TfmMain(m_session);
        m_main->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_main)); }();
        // The count is taken before the link starts, so exactly one new text, the login, is
        // awaited.
        const qsizetype before = m_sim->received().size();
        m_main->StartWebSocketSClient();
        // State none and the enable rule are applied again here because FormShow leaves the window
        // that way.
        m_main->call().SetCallStatus(csNone);
        m_main->ButtonsEnabled();
        [&] { QTRY_COMPARE(m_sim->received().size(), before + 1); }(); // its login
        // m_base moves past the login, so sent() and the tests see only texts that come after it.
        markSent();
        return *m_main;
    }

    // Each message goes straight to the handler with a null connection, without the socket, so its
    // effect can be checked on the very next line.
    void feed(TfmMain& m, const QString& script) {
        for (const QString& t : messages(script))
            m.WSClientMessage(nullptr, t);
    }

    // Texts the console sent after its login, once `count` arrived.
    QStringList sent(int count) {
        // The wait needs the count to be exactly equal; an extra text overshoots and the wait
        // times out.
        [&] { QTRY_COMPARE(m_sim->received().size(), count + m_base); }();
        return m_sim->received().mid(m_base);
    }
    void markSent() { m_base = static_cast<int>(m_sim->received().size()); }
    int m_base = 0;

private slots:
    // The TestPlatform created here is kept so that reportsGoOnWhileAFailureBoxIsUp can put it
    // back after using the real boxes.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_platform = new TestPlatform;
        // The offline console gets the session and the temporary directory; a null result fails
        // the whole test case.
        m_sim = startOfflineConsole(m_session, m_dir.path());
        QVERIFY(m_sim);
    }
    // Runs before every test function and sets the identity again, which loginAnswer and
    // reportsGoOnWhileAFailureBoxIsUp clear.
    void init() {
        m_session.MyUCode = QStringLiteral("A1001");
        m_session.MyName = QStringLiteral("김민지");
    }
    void cleanupTestCase() {
        delete m_main;
        delete m_sim;
        delete m_platform;
    }

    // Sequences of reports against the state, flags and enabled buttons.
    void reports_data() {
        // C and O are the current and previous call states as integers, L is the phone login flag,
        // S is the automatic dialling flag, and enabled lists the enabled buttons as
        // enabledButtons names them.
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("C");
        QTest::addColumn<int>("O");
        QTest::addColumn<bool>("L");
        QTest::addColumn<bool>("S");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("shown, phone app logged out") << "" << 0 << 0 << false << false << "";
        QTest::newRow("logged in, idle")
            << "login||1" << 0 << 0 << true << false << "bnCallStart bnCallWorkout bnCopyNumber";
        QTest::newRow("customer pushed") << "login||1; reqdata|x|01012345678|a|b|c|d" << 0 << 0 << true
                                         << false << "bnCallWorkout bnCallDial bnClearNumber";
        QTest::newRow("offhook") << "login||1; offhook" << 1 << 0 << true << false
                                 << "bnCallHangup bn5 bn6 bnCopyNumber";
        // connect sets C to 2; the first offhook moves it to O and sets C to 1; the second offhook
        // leaves O at 2, so a repeated report does not copy the state over itself.
        QTest::newRow("offhook twice keeps old state")
            << "login||1; connect; offhook; offhook" << 1 << 2 << true << false
            << "bnCallHangup bn5 bn6 bnCopyNumber";
        QTest::newRow("connect without offhook")
            << "login||1; connect" << 2 << 0 << true << false << "bnCallHangup bn1 bn2 bn3 bn4 bnCopyNumber";
        // offhook gives C 1, connect gives C 2 and O 1, and idle gives C 3 and O 2, so the
        // connected state is what decides that bn1 to bn4 are enabled after the call.
        QTest::newRow("idle after connect") << "login||1; offhook; connect; idle" << 3 << 2 << true << false
                                            << "bn1 bn2 bn3 bn4 bnCopyNumber";
        QTest::newRow("idle after offhook")
            << "login||1; offhook; idle" << 3 << 1 << true << false << "bn5 bn6 bnCopyNumber";
        QTest::newRow("idle with no call")
            << "login||1; idle" << 0 << 0 << true << false << "bnCallStart bnCallWorkout bnCopyNumber";
        QTest::newRow("result settled") << "login||1; connect; updateresult" << 0 << 2 << true << false
                                        << "bnCallStart bnCallWorkout bnCopyNumber";
        QTest::newRow("automatic dialling") << "login||1; start; offhook" << 1 << 0 << true << true
                                            << "bnCallBreak bnCallHangup bn5 bn6 bnCopyNumber";
        // The second login report keeps S set, and only break and copy stay enabled while the flag
        // is on.
        QTest::newRow("workout keeps dialling flag")
            << "login||1; start; workout; login||1" << 0 << 0 << true << true << "bnCallBreak bnCopyNumber";
        QTest::newRow("then break") << "login||1; start; workout; login||1; break" << 0 << 0 << true << false
                                    << "bnCallStart bnCallWorkout bnCopyNumber";
        // A workout report during a call sets C to 0 and clears L, leaving nothing enabled.
        QTest::newRow("workout mid-call") << "login||1; connect; workout" << 0 << 2 << false << false << "";
        // Only the exact text "1" counts as logged in; "yes" and " 1" both log the phone out.
        QTest::newRow("login yes is no") << "login||1; login||yes" << 0 << 0 << false << false << "";
        QTest::newRow("login blank-one is no") << "login||1; login|| 1" << 0 << 0 << false << false << "";
        QTest::newRow("logged out mid-call")
            << "login||1; connect; login||0" << 2 << 0 << false << false << "";
        // Commands are matched case-sensitively, so OFFHOOK and Connect change nothing.
        QTest::newRow("upper case ignored") << "login||1; OFFHOOK; Connect" << 0 << 0 << true << false
                                            << "bnCallStart bnCallWorkout bnCopyNumber";
        QTest::newRow("ring and sms change nothing") << "login||1; offhook; ring; sms" << 1 << 0 << true
                                                     << false << "bnCallHangup bn5 bn6 bnCopyNumber";
        // Every junk text leaves the state alone except the one whose v2 is the number 1, which is
        // not the text "1" and so logs the phone out.
        QTest::newRow("no cmd, numbers, junk") << "login||1; {\"v2\":\"0\"}; {\"cmd\":\"login\",\"v2\":1}; "
                                                  "{\"cmd\":[]}; nosuch; {}; not json"
                                               << 0 << 0 << false << false << "";
        QTest::newRow("reqdata without fields") << "login||1; {\"cmd\":\"reqdata\"}" << 0 << 0 << true
                                                << false << "bnCallStart bnCallWorkout bnCopyNumber";
    }
    void reports() {
        QFETCH(QString, script);
        QFETCH(int, C);
        QFETCH(int, O);
        QFETCH(bool, L);
        QFETCH(bool, S);
        QFETCH(QString, enabled);
        TfmMain& m = freshWindow();
        feed(m, script);
        QCOMPARE(int(m.callState().CallStatus), C);
        QCOMPARE(int(m.callState().OldCallStatus), O);
        QCOMPARE(m.callState().phoneLoginYN, L);
        QCOMPARE(m.callState().phoneStartYN, S);
        QCOMPARE(enabledButtons(m), enabled);
        // The phone lamp is green and the user label bold exactly when L is set.
        QCOMPARE(m.topBar().ledPhone->property("ledColor").value<QColor>(), L ? kLampOn : kLampOff);
        QCOMPARE(m.topBar().lnUserInfor->font().bold(), L);
        // Each result button has the red face only while enabled, and its normal face otherwise.
        for (QPushButton* b : m.call().bn) {
            auto* r = qobject_cast<ResultButton*>(b);
            QCOMPARE(r->faceColor(), r->isEnabled() ? kRed : r->buttonFace());
        }
    }

    void customerRecord() {
        TfmMain& m = freshWindow();
        // v[0] is ignored, and v[1] to v[5] fill the five customer boxes. The number "0212345678"
        // is shown with dashes as "02-1234-5678", and the other fields are kept exactly, quotes
        // and outer spaces included; the trailing "|" gives an empty fifth field.
        feed(m, QStringLiteral("reqdata|ignored|0212345678|정하늘|VIP \"고객\"| 앞뒤 공백 |"));
        QCOMPARE(m.customer().et[0]->text(), QStringLiteral("02-1234-5678"));
        QCOMPARE(m.customer().et[1]->text(), QStringLiteral("정하늘"));
        QCOMPARE(m.customer().et[2]->text(), QStringLiteral("VIP \"고객\""));
        QCOMPARE(m.customer().et[3]->text(), QStringLiteral(" 앞뒤 공백 "));
        QCOMPARE(m.customer().et[4]->text(), QString());
        // The next offhook clears a memo left from an earlier call.
        m.call().mmCall->setPlainText(QStringLiteral("지난 통화 메모"));
        feed(m, QStringLiteral("offhook"));
        QVERIFY(m.call().mmCall->toPlainText().isEmpty());
    }

    // The login answer: accepted ones set the identity and ask for the result
    // items on the delivering connection; refused ones clear the user code only.
    void loginAnswer_data() {
        QTest::addColumn<QString>("answers");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("ucode");
        QTest::addColumn<bool>("L");
        QTest::addColumn<int>("requests");
        // pclogin fields: v[0] the code, v[1] "1" when accepted, v[5] the phone login flag and
        // v[6] the name. The label reads code[name], and requests counts the pcresult requests
        // sent.
        QTest::newRow("accepted") << "pclogin|A1001|1||0||1|김민지"
                                  << "A1001[김민지]"
                                  << "A1001" << true << 1;
        QTest::newRow("accepted, app logged out") << "pclogin|B7|1||0||0|오세영"
                                                  << "B7[오세영]"
                                                  << "B7" << false << 1;
        QTest::newRow("empty code refused") << "pclogin||1||0||1|김민지"
                                            << "[]"
                                            << "" << false << 0;
        QTest::newRow("v2 0 refused") << "pclogin|A1001|0||0||1|김민지"
                                      << "[]"
                                      << "" << false << 0;
        // The refusal clears the code but keeps the earlier name, giving "[김민지]", and L stays true
        // from the first answer.
        QTest::newRow("refused after accepted")
            << "pclogin|A1001|1||0||1|김민지; pclogin|A1001|yes||0||0|다른이름"
            << "[김민지]"
            << "" << true << 1;
        QTest::newRow("accepted twice") << "pclogin|A1|1||||1|가; pclogin|A2|1||||1|나"
                                        << "A2[나]"
                                        << "A2" << true << 2;
    }
    void loginAnswer() {
        QFETCH(QString, answers);
        QFETCH(QString, label);
        QFETCH(QString, ucode);
        QFETCH(bool, L);
        QFETCH(int, requests);
        // With an empty identity the label starts at "-", so the label checked afterwards comes
        // from the answer alone.
        m_session.MyUCode.clear();
        m_session.MyName.clear();
        TfmMain& m = freshWindow();
        QCOMPARE(m.topBar().lnUserInfor->text(), QStringLiteral("-"));
        markSent();
        // Over the link, so that the answer goes back on the delivering connection.
        const QStringList texts = messages(answers);
        // sendToAll goes over the real link, so the pcresult request is recorded by the simulator
        // like any other sent text.
        for (const QString& t : texts)
            m_sim->sendToAll(t);
        QTRY_COMPARE(m.topBar().lnUserInfor->text(), label);
        QCOMPARE(m_session.MyUCode, ucode);
        QCOMPARE(m.callState().phoneLoginYN, L);
        const QString request = text(QStringLiteral("pcresult"), {});
        // Waits 50 ms so that a request which should not come has had time to arrive before the
        // count is checked.
        QTest::qWait(50); // a request that should not come has had its chance
        // QStringList(n, request) is n copies of the request, and none when n is 0.
        QCOMPARE(m_sim->received().mid(m_base), QStringList(qsizetype(requests), request));
    }

    void resultItems() {
        TfmMain& m = freshWindow();
        TfmEditCalledData dialog(&m);
        // The dialog is registered with the window, so pcresult captions reach its buttons as
        // well.
        m.setEditCalledData(&dialog);
        // v[0] to v[3] are the four captions and v[4] the hang-up flags; the extra fields are
        // ignored.
        feed(m, QStringLiteral("pcresult|상담완료|재통화예약|관심없음|가입완료|1010|x|y|z"));
        const QStringList captions = {QStringLiteral("상담완료"), QStringLiteral("재통화예약"),
                                      QStringLiteral("관심없음"), QStringLiteral("가입완료")};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(m.call().bn[static_cast<size_t>(i)]->text(), captions.at(i));
            QCOMPARE(dialog.bn[static_cast<size_t>(i)]->text(), captions.at(i));
        }
        // The history filter holds a leading entry, the four captions, then two fixed entries,
        // seven in all, with the first selected.
        QCOMPARE(m.history().cbResult_Called->count(), 7);
        QStringList items;
        for (int i = 0; i < 7; ++i)
            items.append(m.history().cbResult_Called->itemText(i));
        const QStringList expectedItems = QStringList{QStringLiteral("전체")} + captions +
                                          QStringList{QStringLiteral("결번"), QStringLiteral("부재")};
        QCOMPARE(items, expectedItems);
        QCOMPARE(m.history().cbResult_Called->currentIndex(), 0);

        // Character i of v[4] sets the flag of tag i+1 when it is '1', and anything else or a
        // missing character clears it: "x1y11" gives 0101 (its fifth character is ignored), and
        // "01" gives 0100.
        const std::pair<QString, QString> flags[] = {{QStringLiteral("1010"), QStringLiteral("1010")},
                                                     {QStringLiteral("0100"), QStringLiteral("0100")},
                                                     {QString(), QStringLiteral("0000")},
                                                     {QStringLiteral("01"), QStringLiteral("0100")},
                                                     {QStringLiteral("x1y11"), QStringLiteral("0101")}};
        for (const auto& [v5, expected] : flags) {
            feed(m, QStringLiteral("pcresult|a|b|c|d|") + v5);
            QString got;
            for (int tag = 1; tag <= 4; ++tag)
                got += m.call().hangUpFlag(tag) ? u'1' : u'0';
            QCOMPARE(got, expected);
        }

        // New captions change the four buttons only.
        feed(m,
             QStringLiteral("pcresult|상담완료|재통화예약|관심없음|가입완료|1010; reqresult|하나|둘|셋|넷"));
        QCOMPARE(m.call().bn[1]->text(), QStringLiteral("둘"));
        QCOMPARE(m.history().cbResult_Called->itemText(2), QStringLiteral("재통화예약"));
        QCOMPARE(dialog.bn[1]->text(), QStringLiteral("재통화예약"));
        QVERIFY(m.call().hangUpFlag(1) && !m.call().hangUpFlag(2));
    }

    // A result during, or after, a call: the texts in order, then state none,
    // every result button off and the customer fields empty.
    void results_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("texts");
        // The memo holds quotes, a backslash and a line break. Because the box holds "\n" and the
        // expected text has "\r\n", line breaks go out as CRLF.
        const QString memo = QStringLiteral("첫 줄 \"인용\"\r\n둘째 줄\\끝");
        const QString ucode = QStringLiteral("A1001");
        auto btncall = [&](const char* code) {
            return text(QStringLiteral("btncall"), {ucode, QLatin1String(code), memo});
        };
        auto hangup = [&](const char* flag) {
            return text(QStringLiteral("hangup"), {ucode, QLatin1String(flag)});
        };
        // During a live call a hangup goes out before btncall. Its flag is "1" only when the flag
        // of the clicked button's tag is set: 0100 with button 2 gives "1", and 1011 gives "0".
        QTest::newRow("connected, flagged") << "login||1; pcresult|a|b|c|d|0100; offhook; connect" << 2
                                            << QStringList{hangup("1"), btncall("2")};
        QTest::newRow("connected, unflagged") << "login||1; pcresult|a|b|c|d|1011; offhook; connect" << 2
                                              << QStringList{hangup("0"), btncall("2")};
        // Buttons 5 and 6 have no flag position, so even 1111 gives hangup "0".
        QTest::newRow("calling, 부재")
            << "login||1; pcresult|a|b|c|d|1111; offhook" << 6 << QStringList{hangup("0"), btncall("6")};
        // Once the call has ended only btncall goes out, with no hangup.
        QTest::newRow("ended after connect")
            << "login||1; pcresult|a|b|c|d|1111; connect; idle" << 4 << QStringList{btncall("4")};
        QTest::newRow("ended while calling, 결번")
            << "login||1; offhook; idle" << 5 << QStringList{btncall("5")};
        // Without a pcresult every flag is clear, so button 1 sends hangup "0".
        QTest::newRow("no captions yet")
            << "login||1; connect" << 1 << QStringList{hangup("0"), btncall("1")};
    }
    void results() {
        QFETCH(QString, script);
        QFETCH(int, button);
        QFETCH(QStringList, texts);
        TfmMain& m = freshWindow();
        feed(m, script);
        // The customer boxes are filled with values so the test can show that the result empties
        // them.
        for (int i = 0; i < 5; ++i)
            m.customer().et[static_cast<size_t>(i)]->setText(QStringLiteral("값%1").arg(i));
        m.call().mmCall->setPlainText(QStringLiteral("첫 줄 \"인용\"\n둘째 줄\\끝"));
        markSent();
        QPushButton* b = m.call().bn[static_cast<size_t>(button - 1)];
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        // sent waits for exactly as many texts as the row expects, so an extra hangup would time
        // the wait out.
        QCOMPARE(sent(int(texts.size())), texts);
        QCOMPARE(m.callState().CallStatus, csNone);
        for (QPushButton* r : m.call().bn) {
            QVERIFY(!r->isEnabled());
            QCOMPARE(qobject_cast<ResultButton*>(r)->faceColor(),
                     qobject_cast<ResultButton*>(r)->buttonFace());
        }
        for (QLineEdit* e : m.customer().et)
            QVERIFY(e->text().isEmpty());
        // The memo stays until the next call goes off hook.
        QVERIFY(!m.call().mmCall->toPlainText().isEmpty());
        // The phone's later report finds the state settled already.
        feed(m, QStringLiteral("updateresult"));
        QCOMPARE(m.callState().CallStatus, csNone);
    }

    // A syllable still being composed is part of the memo that goes out.
    void composingSyllableIsSent() {
        TfmMain& m = freshWindow();
        feed(m, QStringLiteral("login||1; connect"));
        m.call().mmCall->setFocus();
        // The committed text "안녕" goes into the box, while "하" stays as pre-edit text, which
        // toPlainText does not include.
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("안녕"));
        QApplication::sendEvent(m.call().mmCall, &typed);
        QInputMethodEvent composing(QStringLiteral("하"), {});
        QApplication::sendEvent(m.call().mmCall, &composing);
        QCOMPARE(m.call().mmCall->toPlainText(), QStringLiteral("안녕")); // not committed yet
        markSent();
        QTest::mouseClick(m.call().bn[0], Qt::LeftButton);
        // sent(2) because a hangup goes out first during a live call; the btncall memo includes
        // the syllable, and the box then holds it as committed text.
        QCOMPARE(sent(2).last(), text(QStringLiteral("btncall"),
                                      {m_session.MyUCode, QStringLiteral("1"), QStringLiteral("안녕하")}));
        QCOMPARE(m.call().mmCall->toPlainText(), QStringLiteral("안녕하"));
    }

    void callControls_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("sent");
        const QString u = QStringLiteral("A1001");
        // dial sends "call" with the number as shown, dashes included, and start, workout and
        // break send btncall with A, B and C.
        QTest::newRow("dial") << "login||1; reqdata||01012345678"
                              << "bnCallDial"
                              << text(QStringLiteral("call"), {u, QStringLiteral("010-1234-5678")});
        QTest::newRow("start") << "login||1"
                               << "bnCallStart" << text(QStringLiteral("btncall"), {u, QStringLiteral("A")});
        QTest::newRow("workout") << "login||1"
                                 << "bnCallWorkout"
                                 << text(QStringLiteral("btncall"), {u, QStringLiteral("B")});
        QTest::newRow("break") << "login||1; start"
                               << "bnCallBreak" << text(QStringLiteral("btncall"), {u, QStringLiteral("C")});
        QTest::newRow("hang up") << "login||1; offhook"
                                 << "bnCallHangup"
                                 << text(QStringLiteral("btncall"), {u, QStringLiteral("hangup")});
    }
    void callControls() {
        QFETCH(QString, script);
        QFETCH(QString, button);
        QFETCH(QString, sent);
        TfmMain& m = freshWindow();
        feed(m, script);
        const TCallStatus before = m.callState().CallStatus;
        markSent();
        auto* b = m.findChild<QPushButton*>(button);
        QVERIFY(b && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(this->sent(1), QStringList{sent});
        QCOMPARE(m.callState().CallStatus, before); // only the phone's answer changes the state
    }

    // The mark shows the time since the last change while calling or talking,
    // keeps the call's length after it and shows "-" without a call.
    void callTimer() {
        // The window reads time through Clock, so a fixed clock makes the shown times exact;
        // tmCallTimer is called directly rather than waited for.
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));
        Clock::setInstance(&clock);
        TfmMain& m = freshWindow();
        auto* mark = qobject_cast<BlinkLabel*>(m.call().lbCallDown);
        QCOMPARE(mark->text(), QStringLiteral("-"));
        feed(m, QStringLiteral("login||1; offhook"));
        QCOMPARE(mark->text(), QStringLiteral("00:00:00"));
        QVERIFY(mark->twinkle() && m.call().tmCall->isActive());
        QCOMPARE(mark->fontColor(), kBlue);
        // After 65 seconds the mark reads 00:01:05.
        clock.set(clock.now().addSecs(65));
        m.call().tmCallTimer();
        QCOMPARE(mark->text(), QStringLiteral("00:01:05"));
        // connect restarts the count from the moment of the change and turns the text red.
        feed(m, QStringLiteral("connect"));
        QCOMPARE(mark->text(), QStringLiteral("00:00:00"));
        QCOMPARE(mark->fontColor(), kRed);
        // 3725 seconds is 1 h 2 min 5 s, shown as 01:02:05.
        clock.set(clock.now().addSecs(3725));
        feed(m, QStringLiteral("idle")); // the last second is counted as the call ends
        QCOMPARE(mark->text(), QStringLiteral("01:02:05"));
        QVERIFY(!mark->twinkle() && !m.call().tmCall->isActive());
        QCOMPARE(mark->fontColor(), QColor(Qt::black));
        feed(m, QStringLiteral("updateresult"));
        QCOMPARE(mark->text(), QStringLiteral("-"));
        // The global clock is reset so later tests use real time.
        Clock::setInstance(nullptr);
    }

    // Five copied texts land in fields 1 to 5 by number, the armed label moving
    // on each time; the clipboard is emptied after each capture.
    void clipboardCapture() {
        TfmMain& m = freshWindow();
        feed(m, QStringLiteral("login||1"));
        QClipboard* clipboard = QApplication::clipboard();
        // A click on the first label arms field 1, starts the poll timer, makes the label bold,
        // sets its twinkle to red and moves focus to the field.
        QTest::mouseClick(m.customer().lb[0], Qt::LeftButton);
        QVERIFY(m.customer().isArmed(1) && m.customer().tmClipborad->isActive());
        QVERIFY(m.customer().lb[0]->font().bold());
        QCOMPARE(m.customer().infoLabel(1)->twinkleColor(), kRed);
        QVERIFY(m.customer().et[0]->hasFocus());

        m.customer().tmClipboradTimer(); // nothing on the clipboard: nothing happens
        QVERIFY(m.customer().isArmed(1));
        // A clipboard holding only an image is left alone and keeps the field armed.
        clipboard->setImage(QImage(4, 4, QImage::Format_RGB32));
        m.customer().tmClipboradTimer(); // an image is not text: it stays
        QVERIFY(m.customer().isArmed(1) && !clipboard->image().isNull());

        const QStringList copied = {QStringLiteral("010-1234-5678"), QStringLiteral("정하늘 VIP 고객"),
                                    QStringLiteral("둘째 정보"), QStringLiteral("셋째 정보"),
                                    QStringLiteral("넷째 정보")};
        // Only the first field keeps digits alone: "010-1234-5678" becomes "01012345678", while
        // the other four keep the copied text as it is.
        const QStringList expected = {QStringLiteral("01012345678"), copied.at(1), copied.at(2), copied.at(3),
                                      copied.at(4)};
        // Each capture fills the armed field, empties the clipboard and arms the next field; after
        // the fifth, no field is armed.
        for (int n = 1; n <= 5; ++n) {
            QVERIFY(m.customer().isArmed(n));
            clipboard->setText(copied.at(n - 1));
            m.customer().tmClipboradTimer();
            QCOMPARE(m.customer().et[static_cast<size_t>(n - 1)]->text(), expected.at(n - 1));
            QVERIFY(clipboard->text().isEmpty());
            QVERIFY(!m.customer().isArmed(n));
            if (n < 5)
                QVERIFY(m.customer().isArmed(n + 1));
        }
        // The second label's twinkle is still red after the captures.
        QCOMPARE(m.customer().infoLabel(2)->twinkleColor(), kRed);
        for (int n = 1; n <= 5; ++n)
            QVERIFY(!m.customer().isArmed(n));
        QVERIFY(m.customer().lb[0]->font().bold()); // a capture step leaves the fonts alone
        // The timer goes on emptying the clipboard until the capture is ended.
        QVERIFY(m.customer().tmClipborad->isActive());
        // The later copy is emptied from the clipboard but not stored; field 5 keeps its captured
        // text.
        clipboard->setText(QStringLiteral("나중 복사"));
        m.customer().tmClipboradTimer();
        QVERIFY(clipboard->text().isEmpty());
        QCOMPARE(m.customer().et[4]->text(), expected.at(4));

        // The clear button empties every field and stops the poll timer.
        QTest::mouseClick(m.customer().bnClearNumber, Qt::LeftButton);
        for (QLineEdit* e : m.customer().et)
            QVERIFY(e->text().isEmpty());
        QVERIFY(!m.customer().tmClipborad->isActive());
    }

    void armingByClick() {
        TfmMain& m = freshWindow();
        // A click on a field arms it just as a click on its label does.
        QTest::mouseClick(m.customer().et[0], Qt::LeftButton); // the box arms like its label
        QVERIFY(m.customer().isArmed(1) && m.customer().tmClipborad->isActive());
        QTest::mouseClick(m.customer().lb[2], Qt::LeftButton); // another label re-arms there
        QVERIFY(!m.customer().isArmed(1) && m.customer().isArmed(3));
        QVERIFY(!m.customer().lb[0]->font().bold() && m.customer().lb[2]->font().bold());
        // Arming another field turns the first label's twinkle back to black and removes its bold.
        QCOMPARE(m.customer().infoLabel(1)->twinkleColor(), QColor(Qt::black));
        QTest::mouseClick(m.customer().et[2], Qt::LeftButton); // a second click disarms
        QVERIFY(!m.customer().isArmed(3) && !m.customer().tmClipborad->isActive());
        QVERIFY(!m.customer().lb[2]->font().bold());
    }

    // The number field takes digits, backspace and code 16 only; an accepted
    // key ends the capture. The other fields take anything and end it too.
    void keyFilters() {
        TfmMain& m = freshWindow();
        feed(m, QStringLiteral("login||1"));
        m.customer().et[0]->setFocus();
        // Letters, dashes, spaces and dots are dropped, so "01a-2 B3.4" becomes "01234".
        QTest::keyClicks(m.customer().et[0], QStringLiteral("01a-2 B3.4"));
        QCOMPARE(m.customer().et[0]->text(), QStringLiteral("01234"));
        QVERIFY(m.customer().bnClearNumber->isEnabled()); // every change re-runs the rule
        QTest::keyClick(m.customer().et[0], Qt::Key_Backspace);
        QCOMPARE(m.customer().et[0]->text(), QStringLiteral("0123"));

        QApplication::clipboard()->setText(QStringLiteral("999"));
        // Ctrl+V counts as a refused key, so no text is pasted into the number field.
        QTest::keyClick(m.customer().et[0], Qt::Key_V, Qt::ControlModifier); // paste is a refused character
        QCOMPARE(m.customer().et[0]->text(), QStringLiteral("0123"));

        // Field 2 is armed and focus goes back to the number field, where a refused key leaves the
        // capture armed and an accepted one ends it.
        QTest::mouseClick(m.customer().lb[1], Qt::LeftButton);
        m.customer().et[0]->setFocus();
        QTest::keyClick(m.customer().et[0], Qt::Key_Minus); // refused: the capture goes on
        QVERIFY(m.customer().isArmed(2));
        QTest::keyClick(m.customer().et[0], Qt::Key_5);
        QVERIFY(!m.customer().isArmed(2) && !m.customer().tmClipborad->isActive());
        QCOMPARE(m.customer().et[0]->text(), QStringLiteral("01235"));

        // Field 4 accepts "a-" unfiltered, and typing there ends the capture armed on field 1.
        QTest::mouseClick(m.customer().lb[0], Qt::LeftButton);
        QTest::keyClicks(m.customer().et[3], QStringLiteral("a-"));
        QCOMPARE(m.customer().et[3]->text(), QStringLiteral("a-"));
        QVERIFY(!m.customer().isArmed(1) && !m.customer().tmClipborad->isActive());

        // Hangul typed through the input method into field 2 ends a capture too.
        QTest::mouseClick(m.customer().lb[4], Qt::LeftButton);
        QInputMethodEvent hangul;
        hangul.setCommitString(QStringLiteral("한"));
        QApplication::sendEvent(m.customer().et[1], &hangul);
        QCOMPARE(m.customer().et[1]->text(), QStringLiteral("한"));
        QVERIFY(!m.customer().isArmed(5));
    }

    // Ten thousand reports in a row: each is handled and the last one wins.
    void floodOfReports() {
        // 10 000 handled reports alternate offhook and connect; the last, i = 9999, is connect, so
        // the state is connected with calling before it.
        TfmMain& m = freshWindow();
        feed(m, QStringLiteral("login||1"));
        const QString offhook = text(QStringLiteral("offhook"), {});
        const QString connect = text(QStringLiteral("connect"), {});
        for (int i = 0; i < 10000; ++i)
            m.WSClientMessage(nullptr, i % 2 ? connect : offhook);
        // processEvents runs any queued work before the state is checked.
        QApplication::processEvents();
        QCOMPARE(m.callState().CallStatus, csConnected);
        QCOMPARE(m.callState().OldCallStatus, csCalling);
        QCOMPARE(enabledButtons(m), QStringLiteral("bnCallHangup bn1 bn2 bn3 bn4 bnCopyNumber"));
    }

    // A login answer whose history views fail (no database) shows the failed
    // statements; while the first box is up, the phone's reports keep moving
    // the console. The boxes then follow one another, each statement once.
    void reportsGoOnWhileAFailureBoxIsUp() {
        m_session.MyUCode.clear();
        TfmMain& m = freshWindow();
        // With no platform instance the real modal boxes appear, so the link must keep working
        // while one of them is open.
        Platform::setInstance(nullptr); // the real boxes
        // Answers stuck boxes now and then, so that a link held up behind one
        // fails this test instead of hanging it.
        QTimer unstick;
        connect(&unstick, &QTimer::timeout, this, [] {
            if (QMessageBox* box = visibleBox())
                box->button(QMessageBox::Ok)->click();
        });
        // Every 10 seconds a visible box is answered. A link held up behind a box then shows up as
        // a failed check rather than a test that never ends.
        unstick.start(10000);

        m_sim->sendToAll(text(QStringLiteral("pclogin"), {QStringLiteral("A1001"),
                                                          QStringLiteral("1"),
                                                          {},
                                                          {},
                                                          {},
                                                          QStringLiteral("1"),
                                                          QStringLiteral("김민지")}));
        QTRY_VERIFY(visibleBox());
        const QString offhook = text(QStringLiteral("offhook"), {});
        const QString connect = text(QStringLiteral("connect"), {});
        // 1000 reports alternate, ending on connect, all sent while the first box is up.
        for (int i = 0; i < 1000; ++i)
            m_sim->sendToAll(i % 2 ? connect : offhook);
        QTRY_COMPARE(m.callState().OldCallStatus, csCalling);
        QTRY_COMPARE(m.callState().CallStatus, csConnected);
        // Checked before any box is answered, which shows the reports were handled while the box
        // was still open.
        const bool boxStillUp = visibleBox() != nullptr;
        const QStringList answered = answerBoxes();
        unstick.stop();
        // The test platform is put back before the checks, since a failing QVERIFY returns at once
        // and would leave it unset for later tests.
        Platform::setInstance(m_platform);
        QVERIFY(boxStillUp);
        QCOMPARE(enabledButtons(m), QStringLiteral("bnCallHangup bn1 bn2 bn3 bn4 bnCopyNumber"));
        // Exactly three boxes, for the called, ring and SMS views in that order, with no statement
        // shown twice.
        QCOMPARE(answered, (QStringList{DbFailure::viewFailed(m.history().Q1_Called->sql()),
                                        DbFailure::viewFailed(m.history().Q1_Ring->sql()),
                                        DbFailure::viewFailed(m.history().Q1_SMS->sql())}));
        QVERIFY(!visibleBox());
    }

    // A memo code page 949 cannot carry would leave the call without its
    // record: the result is refused with the Korean message before anything
    // goes out, and the call, the customer and the memo stay on screen. Rare
    // code page 949 syllables pass.
    void memoThatCannotBeStored() {
        TfmMain& m = freshWindow();
        // A live call with every flag set and a customer on screen, so a refused result can be
        // seen to leave all of them alone.
        feed(m, QStringLiteral("login||1; pcresult|a|b|c|d|1111; offhook; connect"));
        feed(m, QStringLiteral("reqdata||01012345678|정하늘|||"));
        // typed holds a character that code page 949 cannot encode, and memo holds only syllables
        // it can.
        const QString typed = QStringLiteral("상담 완료 \U0001F600 다음 주");
        const QString memo = QStringLiteral("웻지감자 둘쨰날 똠양꿍");
        m.call().mmCall->setPlainText(typed);
        m_platform->messages.clear();
        markSent();
        QTest::mouseClick(m.call().bn[1], Qt::LeftButton);
        QCOMPARE(m_platform->messages, QStringList{TextCodec::unencodableMessage(typed)});
        QTest::qWait(50);
        // After 50 ms nothing has been sent, not even the hangup that comes before the btncall.
        QCOMPARE(m_sim->received().size(), m_base);
        QCOMPARE(m.callState().CallStatus, csConnected);
        QCOMPARE(m.customer().et[0]->text(), QStringLiteral("010-1234-5678"));
        QCOMPARE(m.customer().et[1]->text(), QStringLiteral("정하늘"));
        QCOMPARE(m.call().mmCall->toPlainText(), typed);

        m.call().mmCall->setPlainText(memo);
        QTest::mouseClick(m.call().bn[1], Qt::LeftButton);
        // sent(2) because the hangup goes out first; the memo reaches btncall unchanged, and no
        // second message is shown.
        QCOMPARE(sent(2).last(),
                 text(QStringLiteral("btncall"), {m_session.MyUCode, QStringLiteral("2"), memo}));
        QCOMPARE(m.callState().CallStatus, csNone);
        QCOMPARE(m_platform->messages.size(), 1);
    }

    // Fifty thousand unreadable texts: the box keeps one log line per few
    // seconds, not one per text, and the log file rotates within its bound.
    void floodOfUnreadableTexts() {
        // Fixed time makes the log lines exact, and old link.log files are removed so that only
        // this run's rotation is counted.
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 0)));
        Clock::setInstance(&clock);
        for (const QString& name : QDir(m_dir.path()).entryList({QStringLiteral("link.log*")}))
            QFile::remove(m_dir.filePath(name));
        TfmMain& m = freshWindow();
        // The two malformed texts alternate, and at the halfway point the clock moves 10 s, so
        // exactly one line per time is expected: 10:00:00 and 10:00:10.
        for (int i = 0; i < 50000; ++i) {
            if (i == 25000)
                clock.set(clock.now().addSecs(10));
            m.WSClientMessage(nullptr, i % 2 ? QStringLiteral("not json") : QStringLiteral("{\"cmd\":"));
        }
        Clock::setInstance(nullptr);
        const QString line = QStringLiteral("Connection.WriteData errorred(0)");
        QCOMPARE(m.message().mmSend->toPlainText(),
                 QStringLiteral("10:00:00.000: %1\n10:00:10.000: %1").arg(line));

        const QStringList files = QDir(m_dir.path()).entryList({QStringLiteral("link.log*")}, QDir::Files);
        // Exactly one rotated file exists beside the current one, each holding between 1 byte and
        // 1 MiB.
        QCOMPARE(files, (QStringList{QStringLiteral("link.log"), QStringLiteral("link.log.1")}));
        qint64 total = 0;
        for (const QString& name : files) {
            const qint64 size = QFileInfo(m_dir.filePath(name)).size();
            QVERIFY(size > 0 && size <= 1024 * 1024);
            total += size;
        }
        // A total above 1 MiB shows that the file was written line by line and rotated, while the
        // message box kept only two lines.
        QVERIFY(total > 1024 * 1024); // every line went to the file until it rotated
        QFile newest(m_dir.filePath(QStringLiteral("link.log")));
        QVERIFY(newest.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = newest.readAll().split('\n');
        // split leaves an empty element after the final newline, so the element before it is the
        // last whole line, the 10:00:10 entry.
        QCOMPARE(lines.size() > 2 ? lines.at(lines.size() - 2) : QByteArray(),
                 QStringLiteral("10:00:10.000: %1").arg(line).toUtf8());
        QCOMPARE(lines.last(), QByteArray()); // whole lines only
    }

    // Each key does exactly what its button does, from the memo, and only
    // while the button is enabled. A marker written after the key proves
    // that a refused key sent nothing before it.
    void keys_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("sent");
        const QString u = QStringLiteral("A1001");
        // An empty sent means the key must send nothing; F2 is refused while the phone is logged
        // out, and F3 and Ctrl+1 are refused without a call.
        QTest::newRow("F2 dials") << "login||1; reqdata||01012345678" << QKeySequence(Qt::Key_F2)
                                  << text(QStringLiteral("call"), {u, QStringLiteral("010-1234-5678")});
        QTest::newRow("F2, phone logged out")
            << "login||0; reqdata||01012345678" << QKeySequence(Qt::Key_F2) << QString();
        QTest::newRow("F3 hangs up") << "login||1; offhook" << QKeySequence(Qt::Key_F3)
                                     << text(QStringLiteral("btncall"), {u, QStringLiteral("hangup")});
        QTest::newRow("F3, no call") << "login||1" << QKeySequence(Qt::Key_F3) << QString();
        // After the call ends, Ctrl+5 sends btncall 5 with an empty memo and no hangup.
        QTest::newRow("Ctrl+5 after the call")
            << "login||1; offhook; idle" << QKeySequence(Qt::CTRL | Qt::Key_5)
            << text(QStringLiteral("btncall"), {u, QStringLiteral("5"), QString()});
        QTest::newRow("Ctrl+1, no call") << "login||1" << QKeySequence(Qt::CTRL | Qt::Key_1) << QString();
    }
    void keys() {
        QFETCH(QString, script);
        QFETCH(QKeySequence, key);
        QFETCH(QString, sent);
        TfmMain& m = freshWindow();
        feed(m, script);
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        m.call().mmCall->setFocus();
        markSent();
        QTest::keyClick(m.call().mmCall, Qt::Key(key[0].key()), key[0].keyboardModifiers());
        const QString marker = text(QStringLiteral("marker"), {});
        // The marker goes straight through the link client; texts on one connection arrive in
        // order, so anything the key sent would come before it.
        m.linkClient()->write(marker);
        QCOMPARE(this->sent(sent.isEmpty() ? 1 : 2),
                 sent.isEmpty() ? QStringList{marker} : QStringList({sent, marker}));
    }

    // The agent reconnects a dropped link with F9 or a click on the grey
    // lamp; the new connection logs in exactly like the first, and a call
    // under way keeps its state and buttons. While the link is open or being
    // opened neither makes a second connection. The close is a clean one.
    void reconnectByAgent() {
        TfmMain& m = freshWindow();
        // The login is the last text before m_base, and each reconnect must send this same text
        // again.
        const QString login = m_sim->received().at(m_base - 1);
        QCOMPARE(login, text(QStringLiteral("pclogin"), {m_session.MyPhone}));
        feed(m, QStringLiteral("login||1; offhook"));
        const QString buttons = enabledButtons(m);
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        m.call().mmCall->setFocus();
        auto lamp = [&] { return m.topBar().ledServer->property("ledColor").value<QColor>(); };

        // With the link open, neither F9 nor a click on the lamp changes anything, and the state
        // stays Open.
        QTest::keyClick(m.call().mmCall, Qt::Key_F9);
        QTest::mouseClick(m.topBar().ledServer, Qt::LeftButton);
        QCOMPARE(m.linkClient()->state(), LinkClient::State::Open);

        // The drop and reconnect are run once for each way of asking, checking that the call state
        // and buttons survive the drop.
        for (const char* how : {"F9", "lamp"}) {
            m_sim->dropConnections();
            QTRY_COMPARE(lamp(), kLampOff);
            QVERIFY(m.topBar().ledServer->toolTip().contains(QStringLiteral("F9")));
            QCOMPARE(m.callState().CallStatus, csCalling);
            QCOMPARE(enabledButtons(m), buttons);
            markSent();
            if (QLatin1String(how) == QLatin1String("F9"))
                QTest::keyClick(m.call().mmCall, Qt::Key_F9);
            else
                QTest::mouseClick(m.topBar().ledServer, Qt::LeftButton);
            // The request starts a connection at once; a further F9 while it is Connecting is
            // ignored, and only one connection is counted.
            QCOMPARE(m.linkClient()->state(), LinkClient::State::Connecting);
            QTest::keyClick(m.call().mmCall, Qt::Key_F9); // under way: ignored
            QTRY_COMPARE(lamp(), kLampOn);
            QCOMPARE(sent(1), QStringList{login});
            QCOMPARE(m_sim->connectionCount(), 1);
            QCOMPARE(m.callState().CallStatus, csCalling);
            QCOMPARE(enabledButtons(m), buttons);
        }

        const qsizetype closes = m_sim->closeCodes().size();
        QVERIFY(m.close());
        QTRY_COMPARE(m_sim->closeCodes().size(), closes + 1);
        // 1000 is the WebSocket normal-closure code.
        QCOMPARE(m_sim->closeCodes().last(), 1000);
    }

    // A relay that stops answering pings is a drop: the lamp turns grey and
    // F9 is offered.
    void silentRelayIsADrop() {
        SilentWebSocketPeer peer;
        // The port is set before this local window is built and started, then pointed back at the
        // simulator so the windows of later tests reach it.
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(peer.port()));
        TfmMain m(m_session);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        // Short keepalive intervals make a missed ping show as a drop within a fraction of a
        // second.
        m.linkClient()->setKeepalive(50, 50);
        QSignalSpy opened(m.linkClient(), &LinkClient::connected);
        QSignalSpy dropped(m.linkClient(), &LinkClient::disconnected);
        m.StartWebSocketSClient();
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(m_sim->port()));
        auto lamp = [&] { return m.topBar().ledServer->property("ledColor").value<QColor>(); };
        QTRY_COMPARE(opened.size(), 1); // the lamp went green
        QTRY_COMPARE(dropped.size(), 1);
        QCOMPARE(lamp(), kLampOff);
        QCOMPARE(m.linkClient()->state(), LinkClient::State::Closed);
        QVERIFY(m.canReconnect());
    }

    void closeRequest() {
        // Only this exact pair of values counts; changing either value by one is refused.
        QVERIFY(CloseRequest::isCloseRequest(0x0401, 32777));
        QVERIFY(!CloseRequest::isCloseRequest(0x0401, 32776));
        QVERIFY(!CloseRequest::isCloseRequest(0x0400, 32777));
#ifndef Q_OS_WIN
        // SIGTERM closes the window through its normal close path.
        TfmMain& m = freshWindow();
        // Once installed, SIGTERM goes through the window's normal close, which hides it.
        CloseRequest::install(&m);
        QVERIFY(m.isVisible());
        ::raise(SIGTERM);
        QTRY_VERIFY(!m.isVisible());
#endif
    }
};

QTEST_MAIN(TestLinkConsole)
#include "test_link_console.moc"
