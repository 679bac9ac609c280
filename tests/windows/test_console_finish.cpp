// What the agent meets at the console, driven through the window: text the
// program sets kept whole, the number field's input, "번호복사", presses
// while the link is down and the word after a reconnect, the bar of a lost
// link in both window sizes, what buttons that did nothing say, and the focus
// and Tab keys of the memo when a call starts.
#include "PhoneSim.h"
#include "app/Main.h"
#include "link/LinkClient.h"
#include "link/LinkMessage.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/TopBar.h"
#include "support/ClosedPort.h"
#include "support/FixedClock.h"
#include "support/OfflineConsole.h"
#include "support/TestPlatform.h"
#include "util/AgentSession.h"
#include "util/ConsoleNotices.h"
#include "widgets/NoticeBar.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestConsoleFinish : public QObject {
    Q_OBJECT

    AgentSession m_session;
    QTemporaryDir m_dir;
    TestPlatform* m_platform = nullptr;
    PhoneSim* m_sim = nullptr;
    TfmMain* m_main = nullptr;
    qsizetype m_base = 0;

    // A window with its link open to a simulator that only records, and the
    // phone app logged in.
    TfmMain& freshWindow() {
        delete m_main;
        m_main = nullptr;
        [&] { QTRY_COMPARE(m_sim->connectionCount(), 0); }();
        m_main = new TfmMain(m_session);
        m_main->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_main)); }();
        const qsizetype before = m_sim->received().size();
        m_main->StartWebSocketSClient();
        m_main->call().SetCallStatus(csNone);
        m_main->ButtonsEnabled();
        [&] { QTRY_COMPARE(m_sim->received().size(), before + 1); }(); // its login
        feed(u"login"_s, {QString(), u"1"_s});
        m_base = m_sim->received().size();
        return *m_main;
    }
    void feed(const QString& cmd, std::initializer_list<QString> fields) {
        m_main->WSClientMessage(nullptr, LinkMessage::make(cmd, fields).toText());
    }
    // What the console sent since the window was made, once a marker written
    // after it arrived: proves that nothing else went out before it.
    QStringList sentBeforeMarker() {
        const QString marker = LinkMessage::make(u"marker"_s).toText();
        m_main->linkClient()->write(marker);
        [&] { QTRY_VERIFY(!m_sim->received().isEmpty() && m_sim->received().constLast() == marker); }();
        QStringList sent = m_sim->received().mid(m_base);
        sent.removeLast();
        m_base = m_sim->received().size();
        return sent;
    }
    QColor lamp() const { return m_main->topBar().ledServer->property("ledColor").value<QColor>(); }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_platform = new TestPlatform;
        m_sim = startOfflineConsole(m_session, m_dir.path());
        QVERIFY(m_sim);
        m_session.MyUCode = u"A1001"_s;
    }
    void init() {
        m_platform->messages.clear();
        m_platform->notices.clear();
        m_platform->notes.clear();
    }
    void cleanupTestCase() {
        delete m_main;
        delete m_sim;
        delete m_platform;
    }

    // A pushed record keeps its texts whole, a two-line note included, and
    // the box shows it on one line; its number loses what the field cannot
    // show, and the number dialled is the number shown. What the agent
    // pastes still keeps its first line only.
    void pushedRecordKeptWhole() {
        TfmMain& m = freshWindow();
        const QString note = u"첫 줄\r\n둘쨰날 웻지감자"_s;
        const QString number = u"010"_s + QChar(0) + QChar(0x1b) + u"12345678"_s;
        feed(u"reqdata"_s, {QString(), number, u"똠"_s, QString(), QString(), note});
        QLineEdit* et5 = m.customer().et[4];
        QCOMPARE(et5->text(), note);
        QVERIFY(!et5->displayText().contains(u'\n') && !et5->displayText().contains(u'\r'));
        QVERIFY(et5->displayText().startsWith(u"첫 줄"_s) && et5->displayText().endsWith(u"둘쨰날 웻지감자"_s));
        QCOMPARE(m.customer().et[0]->text(), u"010-1234-5678"_s);

        QTest::mouseClick(m.call().bnCallDial, Qt::LeftButton);
        QCOMPARE(sentBeforeMarker(),
                 QStringList{LinkMessage::make(u"call"_s, {u"A1001"_s, u"010-1234-5678"_s}).toText()});

        // The agent's paste at the end of the kept note: its first line only.
        QApplication::clipboard()->setText(u" 추가\r\n버릴 줄"_s);
        et5->setFocus();
        et5->end(false);
        QTest::keyClick(et5, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(et5->text(), note + u" 추가"_s);
        // Typed over and taken back: the whole text returns.
        et5->selectAll();
        QTest::keyClick(et5, Qt::Key_X);
        QCOMPARE(et5->text(), u"x"_s);
        QTest::keyClick(et5, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(et5->text(), note + u" 추가"_s);
    }

    // The number field keeps only digits of what arrives by the input method,
    // as it does of typed keys.
    void numberFieldInputMethod() {
        TfmMain& m = freshWindow();
        QLineEdit* et1 = m.customer().et[0];
        et1->setFocus();
        QTest::keyClicks(et1, u"010"_s);
        QInputMethodEvent hangul;
        hangul.setCommitString(u"가1나2"_s);
        QApplication::sendEvent(et1, &hangul);
        QCOMPARE(et1->text(), u"01012"_s);
    }

    // "번호복사" takes the number from the clipboard, shown as the panel shows
    // numbers, with the field's change handling; a clipboard without a number
    // is told and changes nothing.
    void copyNumber() {
        TfmMain& m = freshWindow();
        CustomerPanel& c = m.customer();
        QVERIFY(c.bnCopyNumber->isEnabled());
        QApplication::clipboard()->setText(u"내일 다시 전화 주세요"_s);
        QTest::mouseClick(c.bnCopyNumber, Qt::LeftButton);
        QCOMPARE(c.et[0]->text(), QString());
        QCOMPARE(m_platform->messages.size(), 1);
        QVERIFY(m_platform->messages.at(0).contains(u"클립보드에 전화번호가 없습니다"_s));

        QApplication::clipboard()->setText(u"김민지 고객 010-2345-6789\r\n"_s);
        QTest::mouseClick(c.bnCopyNumber, Qt::LeftButton);
        QCOMPARE(c.et[0]->text(), u"010-2345-6789"_s);
        QVERIFY(m.call().bnCallDial->isEnabled()); // the change ran the button rule
        QVERIFY(!c.bnCopyNumber->isEnabled());
        QCOMPARE(m_platform->messages.size(), 1);
    }

    // With the link down the buttons keep their states (the phone's word
    // decides them), but a press that cannot reach the phone is told and
    // sends nothing; F9 brings the link back and says so.
    void pressesWhileTheLinkIsDown() {
        TfmMain& m = freshWindow();
        feed(u"reqdata"_s, {QString(), u"01012345678"_s});
        m_sim->dropConnections();
        QTRY_COMPARE(lamp(), QColor(0xC0, 0xC0, 0xC0));
        QVERIFY(m.call().bnCallDial->isEnabled());
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        m.call().mmCall->setFocus();
        QTest::keyClick(m.call().mmCall, Qt::Key_F2);
        QTest::mouseClick(m.call().bnCallWorkout, Qt::LeftButton);
        QCOMPARE(m_platform->messages, QStringList(2, CallPanel::linkDownText()));
        QVERIFY(CallPanel::linkDownText().contains(u"F9"_s));

        m_base = m_sim->received().size();
        QTest::keyClick(m.call().mmCall, Qt::Key_F9);
        QTRY_COMPARE(lamp(), QColor(0x00, 0xFF, 0x00));
        QCOMPARE(m_platform->notes, QStringList{u"휴대폰 중계와 다시 연결되었습니다."_s});
        // The new connection's login is all that went out: the refused presses were not kept.
        QCOMPARE(sentBeforeMarker(), QStringList{LinkMessage::make(u"pclogin"_s, {m_session.MyPhone}).toText()});
    }

    // A reconnect that fails is told too.
    void reconnectThatFails() {
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(closedPort()));
        TfmMain m(m_session);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.StartWebSocketSClient();
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(m_sim->port()));
        QTRY_COMPARE(m.linkClient()->state(), LinkClient::State::Closed);
        QVERIFY(m_platform->notices.isEmpty()); // the first attempt is not the agent's
        QTest::mouseClick(m.topBar().ledServer, Qt::LeftButton);
        QTRY_COMPARE(m_platform->notices.size(), 1);
        QVERIFY(m_platform->notices.at(0).contains(u"다시 연결하지 못했습니다"_s));
        QVERIFY(m_platform->notes.isEmpty());
    }

    // A lost link is said in a bar over the customer panel until it is back,
    // in the full window and in the compact one (where the lamps are hidden);
    // nothing reconnects by itself, the bar's button and F9 do.
    void lostLinkBarInBothSizes() {
        TfmMain& m = freshWindow();
        NoticeBar& bar = m.linkBar();
        QVERIFY(!bar.isVisible());
        const auto shownInWindow = [&m, &bar] {
            const QRect at(bar.mapTo(&m, QPoint(0, 0)), bar.size());
            return bar.isVisible() && bar.height() > 0 && m.rect().contains(at);
        };
        for (const bool compact : {false, true}) {
            if (compact) {
                QTest::mouseClick(m.bnWinSizeChange, Qt::LeftButton);
                QVERIFY(!m.pnLeft->isVisible());
            }
            m_sim->dropConnections();
            QTRY_VERIFY(shownInWindow());
            QCOMPARE(bar.text(), ConsoleNotices::linkLost(true));
            QVERIFY(bar.toolTip().size() > bar.text().size()); // the socket's own words
            QTest::qWait(300);
            QCOMPARE(m_sim->connectionCount(), 0);
            QVERIFY(bar.isVisible());
            const qsizetype before = m_sim->received().size();
            if (compact)
                QTest::keyClick(m.call().mmCall, Qt::Key_F9);
            else
                QTest::mouseClick(bar.button(), Qt::LeftButton);
            QTRY_COMPARE(lamp(), QColor(0x00, 0xFF, 0x00));
            QVERIFY(!bar.isVisible());
            QTRY_COMPARE(m_sim->received().size(), before + 1); // the new connection's login
        }
        // A connection that never opens is told apart from a lost one.
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(closedPort()));
        m.StartWebSocketSClient();
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(m_sim->port()));
        QTRY_VERIFY(shownInWindow());
        QCOMPARE(bar.text(), ConsoleNotices::linkLost(false));
        // Both lamps say what they show and that a click reconnects.
        for (const QFrame* led : {m.topBar().ledPhone, m.topBar().ledServer})
            QVERIFY2(led->toolTip().contains(u"휴대폰"_s) && led->toolTip().contains(u"F9"_s),
                     qPrintable(led->objectName()));
        // The phone lamp reconnects as well (here to the same refused port).
        QTest::mouseClick(m.topBar().ledPhone, Qt::LeftButton);
        QCOMPARE(m.linkClient()->state(), LinkClient::State::Connecting);
        QCOMPARE(bar.text(), ConsoleNotices::linkReconnecting());
        QTRY_COMPARE(bar.text(), ConsoleNotices::linkLost(false));
        // Only the answer to the agent's own failed try is a box.
        QCOMPARE(m_platform->messages.size(), 1);
        QVERIFY(m_platform->messages.at(0).contains(u"다시 연결하지 못했습니다"_s));
    }

    // Buttons that change nothing on screen say what happened: the end of
    // work (until the phone logs in again), a manual no browser can open (its
    // address given), a number search that cannot be a number, and the
    // contact book before the company database answered.
    void buttonsThatDidNothingSaySo() {
        TfmMain& m = freshWindow();
        NoticeBar& work = m.workBar();
        QTest::mouseClick(m.call().bnCallWorkout, Qt::LeftButton);
        QCOMPARE(sentBeforeMarker(), QStringList{LinkMessage::make(u"btncall"_s, {u"A1001"_s, u"B"_s}).toText()});
        QVERIFY(!work.isVisible()); // said when the phone reports it
        feed(u"workout"_s, {});
        QVERIFY(work.isVisible());
        QCOMPARE(work.text(), u"업무를 종료했습니다. 휴대폰 앱에서 다시 로그인하면 이어집니다."_s);
        feed(u"login"_s, {QString(), u"1"_s});
        QVERIFY(!work.isVisible());

        m_platform->openUrlWorks = false;
        QTest::mouseClick(m.topBar().bnHelp, Qt::LeftButton);
        m_platform->openUrlWorks = true;
        QCOMPARE(m_platform->openedUrls.size(), 1);
        const QString address = m_platform->openedUrls.constFirst().toString();
        QVERIFY(address.contains(u"/help/zarn/manual/r8/"_s));
        QCOMPARE(m_platform->notices, QStringList{ConsoleNotices::helpNotOpened(address)});
        QTest::mouseClick(m.topBar().bnHelp, Qt::LeftButton);
        QCOMPARE(m_platform->notices.size(), 1); // a browser that opened it says nothing

        QLineEdit* search = m.topBar().etNumberSearch;
        for (const QString& typed : {u"1234"_s, u"010-12ab-5678"_s, u"010-5551-3377"_s}) {
            search->clear();
            QTest::keyClicks(search, typed);
            QTest::keyClick(search, Qt::Key_Return);
        }
        QCOMPARE(m_platform->notes, (QStringList{ConsoleNotices::numberSearchProblem(u"1234"_s),
                                                 ConsoleNotices::numberSearchProblem(u"010-12ab-5678"_s),
                                                 ConsoleNotices::databaseNeeded()}));
        QVERIFY(!m.numberHistory()); // no empty history opened
        m_platform->notes.clear();
        QTest::mouseClick(m.customer().findChild<QPushButton*>(u"bnViewPhone"_s), Qt::LeftButton);
        QCOMPARE(m_platform->notes, QStringList{ConsoleNotices::databaseNeeded()});
        QCOMPARE(m_platform->messages.size(), 1); // only the manual's
    }

    // When a call starts the focus goes to the memo, unless the agent is
    // typing in another box at that moment. Tab leaves the memo; Ctrl+Tab
    // writes a tab into it.
    void focusAtCallStart() {
        FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        Clock::setInstance(&clock);
        TfmMain& m = freshWindow();
        QPlainTextEdit* memo = m.call().mmCall;
        QLineEdit* info = m.customer().et[1];

        info->setFocus();
        QTest::keyClicks(info, u"kim"_s);
        feed(u"offhook"_s, {});
        QCOMPARE(m.focusWidget(), info); // typing there now: left alone
        feed(u"idle"_s, {});
        feed(u"updateresult"_s, {});

        clock.set(clock.now().addSecs(5)); // the agent stopped typing a while ago
        feed(u"offhook"_s, {});
        QCOMPARE(m.focusWidget(), memo);

        QTest::keyClicks(memo, u"memo"_s);
        QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), u"memo\t"_s);
        QTest::keyClick(memo, Qt::Key_Tab);
        QVERIFY(m.focusWidget() != memo);
        QCOMPARE(memo->toPlainText(), u"memo\t"_s);
        Clock::setInstance(nullptr);
    }
};

QTEST_MAIN(TestConsoleFinish)
#include "test_console_finish.moc"
