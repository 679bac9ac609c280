// The window of an incoming call or message, the day's chart: the console
// against the sandbox company database and the phone simulator, driven as
// the agent drives it.
#include "PhoneSim.h"
#include "SandboxEnv.h"
#include "app/Main.h"
#include "dialogs/NumberHistory.h"
#include "dialogs/TodayChart.h"
#include "panels/CallPanel.h"
#include "panels/CallerPopup.h"
#include "panels/CallerPopups.h"
#include "panels/CustomerPanel.h"
#include "panels/TopBar.h"
#include "records/Connection.h"
#include "records/RecordSet.h"
#include "support/TestPlatform.h"
#include "util/AgentSession.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kAgent = u"T9pop"_s;
const QString kContact = u"0107792301"_s; // in the book hyphenated, called twice
const QString kStranger = u"0107792302"_s;

} // namespace

class TestCallerPopup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    AgentSession m_session;
    Connection m_db;
    TestPlatform* m_platform = nullptr;
    PhoneSim* m_sim = nullptr;
    TfmMain* m_main = nullptr;

    bool exec(const QString& sql) {
        const bool ok = m_db.execute(sql);
        if (!ok)
            qWarning() << sql << m_db.lastError();
        return ok;
    }

    void removeFixtures() {
        for (const char* table : {"called", "ring", "sms"})
            exec(u"DELETE FROM %1 WHERE ucode='%2';"_s.arg(QLatin1String(table), kAgent));
        exec(u"DELETE FROM phone WHERE number IN ('010-7792-301','010-779-2301','0107792301');"_s);
    }

    QList<CallerPopup*> popups() const { return m_main->callerPopups().shown(); }

    void closeAll() {
        for (CallerPopup* popup : popups())
            QTest::mouseClick(popup->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(popups().isEmpty());
    }

private slots:
    void initTestCase() {
        QUORVEL_REQUIRE_SANDBOX();
        QDir::setCurrent(m_dir.path());
        m_session.CurDir = m_dir.path();
        QVERIFY2(SandboxEnv::openCompany(m_db), qPrintable(m_db.lastError()));
        removeFixtures();
        QVERIFY(exec(u"INSERT INTO called (ucode,date,time,number,calltime,result,note) VALUES "
                     "('T9pop','2025-01-01','09:00:00','0107792301',10,1,'첫 통화'),"
                     "('T9pop','2025-03-04','14:02:37','0107792301',30,2,'오후 3시에 다시 연락\\r\\n배우자와 상의'),"
                     "('T9pop',CURDATE(),'09:00:00','0107792399',60,1,''),"
                     "('T9pop',CURDATE(),'09:40:00','0107792398',95,2,''),"
                     "('T9pop',CURDATE(),'13:10:00','0107792397',0,3,'');"_s));
        // The book holds the number in its hyphenated form.
        QVERIFY(exec(u"INSERT INTO phone (number,name,grName,address,note) VALUES "
                     "('010-779-2301','웻지감자 사장','둘쨰날 똠','','');"_s));

        m_platform = new TestPlatform;
        PhoneSim::Options options;
        options.userCode = kAgent;
        options.userName = u"테스트"_s;
        options.connectDelayMs = -1;
        m_sim = new PhoneSim(options);
        QVERIFY(m_sim->listen(0));
        QVERIFY(m_sim->openDatabase(SandboxEnv::host(), SandboxEnv::companyPort()));
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(m_sim->port()));
        m_session.MyHost = SandboxEnv::host();
        m_session.MyPhone = u"01012345678"_s;
        m_main = new TfmMain(m_session);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
        QTRY_VERIFY_WITH_TIMEOUT(m_main->databaseReady(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_main->topBar().lnUserInfor->text(), u"T9pop[테스트]"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_main->topBar().lbTally->text().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->callerPopups().ready(), 10000);
    }

    void cleanupTestCase() {
        delete m_main;
        delete m_sim;
        delete m_platform;
        if (m_db.isOpen())
            removeFixtures();
    }

    // A ring for a contact: the window shows the number, the contact (found
    // under its other stored form) and the past, at the bottom right, while
    // the keyboard stays in the memo the agent is typing; "호출정보로" puts
    // the number and contact into the customer panel, "번호 이력" opens the
    // number's history.
    void ringShowsTheCaller() {
        QPlainTextEdit* memo = m_main->call().mmCall;
        m_main->activateWindow();
        memo->setFocus();
        QTest::keyClicks(memo, u"memo "_s);
        QTRY_VERIFY(memo->hasFocus());

        m_sim->ringIn(kContact);
        QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 1, 10000);
        const QPointer<CallerPopup> popup = popups().at(0);
        QCOMPARE(popup->titleLabel()->text(), u"수신전화 010-779-2301"_s);
        QTRY_COMPARE(popup->contactLabel()->text(), u"웻지감자 사장 · 둘쨰날 똠"_s);
        QTRY_VERIFY(!popup || popup->pastLabel()->text() != u"이전 통화 확인 중…"_s);
        QVERIFY(popup);
        QCOMPARE(popup->pastLabel()->text(), u"이전 통화 2건 · 최근 2025-03-04 14:02 재통화예약 · 오후 3시에 다시 연락"_s);
        QVERIFY(popup->isVisible());
        QVERIFY(popup->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(popup->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        const QRect room = m_main->screen()->availableGeometry();
        QVERIFY(popup->geometry().right() <= room.right() && popup->geometry().right() > room.right() - 40);
        QVERIFY(popup->geometry().bottom() <= room.bottom() && popup->geometry().bottom() > room.bottom() - 40);

        // The agent goes on typing where they were.
        QTRY_COMPARE(QApplication::focusWidget(), memo);
        QVERIFY(!popup->isActiveWindow());
        QTest::keyClicks(QApplication::focusWidget(), u"goes on"_s);
        QCOMPARE(memo->toPlainText(), u"memo goes on"_s);

        QVERIFY(popup->fillButton()->isEnabled());
        QTest::mouseClick(popup->fillButton(), Qt::LeftButton);
        QCOMPARE(m_main->customer().field(1)->text(), u"010-779-2301"_s);
        QCOMPARE(m_main->customer().field(2)->text(), u"웻지감자 사장"_s);
        QCOMPARE(m_main->customer().field(3)->text(), u"둘쨰날 똠"_s);

        QTest::mouseClick(popup->historyButton(), Qt::LeftButton);
        QVERIFY(m_main->numberHistory());
        QTRY_VERIFY(m_main->numberHistory()->isVisible());
        QCOMPARE(m_main->numberHistory()->number(), kContact);
        m_main->numberHistory()->close();
        closeAll();
    }

    // Several rings stack, newest at the bottom, at most three; the rest are
    // counted. Each window answers for its own number only. A message shows
    // its first line.
    void ringsStackAndMessagesShowTheirLine() {
        closeAll(); // whatever an earlier case left
        m_sim->ringIn(kStranger);
        m_sim->ringIn(kContact);
        m_sim->smsIn(kStranger, u"내일 방문 가능할까요?\n두 번째 줄"_s);
        m_sim->ringIn(u"0107792303"_s);
        QTRY_COMPARE_WITH_TIMEOUT(popups().size(), 3, 10000);
        QTest::qWaitFor([this] { return m_main->callerPopups().hiddenCount() == 1; }, 10000);
        QList<CallerPopup*> shown = popups();
        QStringList titles;
        for (CallerPopup* popup : shown)
            titles << popup->titleLabel()->text();
        QVERIFY2(m_main->callerPopups().hiddenCount() == 1, qPrintable(titles.join(u" | "_s)));
        QCOMPARE(titles.size(), 3);
        QVERIFY(titles.contains(u"수신전화 010-779-2303"_s));
        // The top one counts those that gave way; the newest sits lowest.
        CallerPopup* top = shown.first();
        QTRY_VERIFY(top->findChild<QLabel*>(u"lbPopupMore"_s)->isVisible());
        QCOMPARE(top->findChild<QLabel*>(u"lbPopupMore"_s)->text(), u"이전 수신 1건 더"_s);
        QVERIFY(shown.last()->geometry().top() > top->geometry().top());
        for (CallerPopup* popup : shown) {
            const bool contact = popup->number() == kContact;
            QTRY_VERIFY(!popup->pastLabel()->text().endsWith(u"…"_s));
            QCOMPARE(popup->contactLabel()->isVisible(), contact);
            QCOMPARE(popup->pastLabel()->text().startsWith(u"이전 통화 2건"_s), contact);
            if (popup->titleLabel()->text().startsWith(u"수신문자"_s))
                QCOMPARE(popup->findChild<QLabel*>(u"lbPopupMessage"_s)->text(), u"내일 방문 가능할까요?"_s);
        }
        closeAll();
        QCOMPARE(m_main->callerPopups().hiddenCount(), 0);
    }

    // Signed in a moment ago: the phone's report comes while the first
    // reading (what is already there) still runs. A row seconds old is the
    // one reported and shows; an agent's ring of an hour ago does not.
    void ringReportedDuringTheFirstReadingShows_data() {
        QTest::addColumn<QString>("ucode");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("shows");
        QTest::newRow("written just now") << u"T9pop2"_s << u"NOW()"_s << true;
        QTest::newRow("an hour ago") << u"T9pop3"_s << u"NOW()-INTERVAL 1 HOUR"_s << false;
    }
    void ringReportedDuringTheFirstReadingShows() {
        QFETCH(QString, ucode);
        QFETCH(QString, written);
        QFETCH(bool, shows);
        const auto clean = qScopeGuard([&] { exec(u"DELETE FROM ring WHERE ucode='%1';"_s.arg(ucode)); });
        QVERIFY(exec(u"INSERT INTO ring (ucode,date,time,number) VALUES ('%1',DATE(%2),TIME(%2),'0107792304');"_s.arg(
            ucode, written)));
        CallerPopups popups(m_main->lookups(), m_main);
        popups.start(ucode);
        popups.arrived(false);
        QTRY_VERIFY_WITH_TIMEOUT(popups.ready(), 10000);
        if (shows) {
            QTRY_COMPARE_WITH_TIMEOUT(popups.shown().size(), 1, 10000);
            QCOMPARE(popups.shown().at(0)->titleLabel()->text(), u"수신전화 010-779-2304"_s);
        }
        // The look again a second later finds nothing more, and nothing shows twice.
        QTest::qWait(2 * CallerPopups::kRetryMs);
        QCOMPARE(popups.shown().size(), shows ? 1 : 0);
    }

    // A click on the tally opens the day's chart; its totals read as the tally.
    void chartTotalsEqualTheTally() {
        QTRY_COMPARE(m_main->topBar().lbTally->text().left(4), u"오늘 3"_s);
        QTest::mouseClick(m_main->topBar().lbTally, Qt::LeftButton);
        TfmTodayChart* chart = m_main->todayChart();
        QVERIFY(chart);
        // Until the day is read no count stands there to be taken for it.
        QCOMPARE(chart->totalsLabel()->text(), u"오늘의 통화를 불러오는 중…"_s);
        QTRY_VERIFY(chart->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(chart->totalsLabel()->text(), m_main->topBar().lbTally->text(), 10000);
        qint64 calls = 0;
        for (const TfmTodayChart::HourRow& row : chart->rows())
            calls += row.calls;
        QCOMPARE(calls, 3);
        QCOMPARE(chart->rows().size(), std::size_t{3}); // 9시: two results, 13시: one

        // A result given: the chart follows the tally.
        QVERIFY(exec(u"INSERT INTO called (ucode,date,time,number,calltime,result,note) VALUES "
                     "('T9pop',CURDATE(),'15:30:00','0107792396',3600,2,'');"_s));
        m_sim->sendToAll(u"{\"cmd\":\"updateresult\"}"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->topBar().lbTally->text().startsWith(u"오늘 4통"_s), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(chart->totalsLabel()->text(), m_main->topBar().lbTally->text(), 10000);
        chart->close();
    }
};

QTEST_MAIN(TestCallerPopup)
#include "test_caller_popup.moc"
