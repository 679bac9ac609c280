// The customer's past at a glance, through the main window against the
// sandbox and the phone simulator: the line under the customer fields, the
// number history window, today's tally, the incoming tabs' badges and the
// contact book's search box.
#include "PhoneSim.h"
#include "SandboxEnv.h"
#include "app/Main.h"
#include "dialogs/NumberHistory.h"
#include "dialogs/ViewPhone.h"
#include "link/LinkMessage.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/NumberPastLine.h"
#include "panels/TopBar.h"
#include "records/Connection.h"
#include "records/LookupConnection.h"
#include "records/RecordSet.h"
#include "support/PausedServer.h"
#include "support/ServerLog.h"
#include "support/TestPlatform.h"
#include "util/AgentSession.h"
#include "util/Develop.h"
#include "widgets/HistoryModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Rows of this test carry these user codes and numbers; they go afterwards.
const QString kAgent = u"T9past"_s;
const QString kOther = u"T9pas2"_s;
const QString kNone = u"0107790000"_s;  // never called
const QString kOne = u"0107790001"_s;   // one call, a memo of two lines
const QString kMany = u"0107790002"_s;  // both stored forms, a call and a message in; two other agents too
const QString kLots = u"0107790003"_s;  // 510 calls
const QString kContact = u"0107790301"_s;

const QString kOneLine = u"이전 통화 1건 · 최근 2025-03-04 14:02 재통화예약 · 오후 3시에 다시 연락"_s;
const QString kManyLine = u"이전 통화 2건 · 최근 2025-02-02 10:10 · 둘째 줄 메모 똠"_s;

// Typed as an input method commits Hangul.
void typeHangul(QWidget* box, const QString& text) {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(box, &commit);
}

} // namespace

class TestNumberPast : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    AgentSession m_session;
    Connection m_db; // the test's own connection, for fixtures and checks
    TestPlatform* m_platform = nullptr;
    PhoneSim* m_sim = nullptr;
    TfmMain* m_main = nullptr;

    bool exec(const QString& sql) {
        const bool ok = m_db.execute(sql);
        if (!ok)
            qWarning() << sql << m_db.lastError();
        return ok;
    }

    QString scalar(const QString& sql) {
        RecordSet rs(m_db);
        rs.setSql(sql);
        return rs.open() && rs.rowCount() == 1 ? rs.text(0, 0) : u"<failed>"_s;
    }

    void removeFixtures() {
        for (const char* table : {"called", "ring", "sms"})
            exec(u"DELETE FROM %1 WHERE ucode IN ('%2','%3','T9pas3');"_s.arg(QLatin1String(table), kAgent, kOther));
        exec(u"DELETE FROM phone WHERE number LIKE '0107790%';"_s);
    }

    NumberPastLine& line() const { return m_main->pastLine(); }
    QLineEdit* et1() const { return m_main->customer().field(1); }

    void typeNumber(const QString& number) {
        QTest::mouseClick(m_main->customer().bnClearNumber, Qt::LeftButton);
        QTest::keyClicks(et1(), number);
    }

    QWidget* tabPage(HistoryView view) const {
        QTabWidget* tabs = m_main->history().PageControl;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->property("view").toInt() == static_cast<int>(view))
                return tabs->widget(i);
        }
        return nullptr;
    }
    QString tabCaption(HistoryView view) const {
        QTabWidget* tabs = m_main->history().PageControl;
        return tabs->tabText(tabs->indexOf(tabPage(view)));
    }
    void clickTab(HistoryView view) {
        QTabWidget* tabs = m_main->history().PageControl;
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(tabPage(view))).center());
    }

private slots:
    void initTestCase() {
        QUORVEL_REQUIRE_SANDBOX();
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
        m_session.CurDir = m_dir.path();
        QVERIFY2(SandboxEnv::openCompany(m_db), qPrintable(m_db.lastError()));
        removeFixtures();

        // In Id order: for kMany the largest Id, and the newest day, is another
        // agent's call; the agent's own latest is the hyphenated row.
        const QString insert = u"INSERT INTO called (ucode,date,time,number,calltime,result,note) VALUES "_s;
        QVERIFY(exec(insert + u"('T9pas3','2024-12-31','08:00:00','0107790002',0,5,''),"
                              "('T9past','2025-03-04','14:02:37','0107790001',30,2,'오후 3시에 다시 연락\\r\\n배우자와 상의'),"
                              "('T9past','2025-01-01','09:00:00','0107790002',10,1,'첫 통화'),"
                              "('T9past','2025-02-02','10:10:10','010-779-0002',20,99,"
                              "'\\r\\n둘째 줄 메모 똠\\r\\n셋째 줄'),"
                              "('T9pas2','2025-03-09','10:00:00','0107790002',5,2,'다른 상담원의 메모'),"
                              // today's calls of the agent, for the tally
                              "('T9past',CURDATE(),'09:00:00','0107790100',60,1,''),"
                              "('T9past',CURDATE(),'09:10:00','0107790101',40,1,''),"
                              "('T9past',CURDATE(),'09:20:00','0107790102',0,3,'');"_s));
        QVERIFY(exec(u"INSERT INTO ring (ucode,date,time,number) VALUES ('T9past','2025-02-03','11:00:00','0107790002'),"
                     "('T9pas2','2025-03-10','11:00:00','0107790002');"_s));
        QVERIFY(exec(u"INSERT INTO sms (ucode,date,time,number,content,done) VALUES "
                     "('T9past','2025-02-04','12:00:00','010-779-0002','문자 내용 웻지감자\\n둘째 줄',0),"
                     "('T9pas3','2025-03-11','12:00:00','0107790002','다른 상담원의 문자',0);"_s));
        QVERIFY(exec(u"INSERT INTO called (ucode,date,time,number,calltime,result,note) "
                     "WITH RECURSIVE seq (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < 510) "
                     "SELECT 'T9past','2024-01-01'+INTERVAL n DAY,'10:00:00','0107790003',n,1,CONCAT('메모 ',n) FROM seq;"_s));
        QVERIFY(exec(u"INSERT INTO phone (number,name,grName,address,note) VALUES "
                     "('0107790301','웻지감자 사장','T9그룹','서울 마포구','첫 줄\\r\\n둘쨰날 방문'),"
                     "('0107790302','똠양꿍 T9','T9그룹','','');"_s));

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
        QTRY_COMPARE_WITH_TIMEOUT(m_main->topBar().lnUserInfor->text(), u"T9past[테스트]"_s, 10000);
    }

    void cleanupTestCase() {
        delete m_main;
        delete m_sim;
        delete m_platform;
        if (m_db.isOpen())
            removeFixtures();
    }

    // After the sign-in the top bar tells the agent's day, names as the buttons show them.
    void tallyAfterSignIn() {
        QTRY_COMPARE(m_main->call().bn[1]->text(), u"재통화예약"_s);
        QTRY_COMPARE(m_main->topBar().lbTally->text(), u"오늘 3통 · 통화 0:01:40 · 상담완료 2 · 관심없음 1"_s);
    }

    // The line for numbers pushed by the phone and typed by the agent.
    void pastLine_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("never called, pushed") << kNone << false << u"처음 연락하는 번호"_s;
        QTest::newRow("one call, typed") << kOne << true << kOneLine;
        QTest::newRow("both forms, no result name, others' calls left out, pushed") << kMany << false << kManyLine;
        QTest::newRow("both forms, others' calls left out, typed") << kMany << true << kManyLine;
    }

    void pastLine() {
        QFETCH(QString, number);
        QFETCH(bool, typed);
        QFETCH(QString, expected);
        if (typed)
            typeNumber(number);
        else
            m_sim->pushCustomer({number, {u"가"_s, u"나"_s, u"다"_s, u"라"_s}});
        QTRY_COMPARE(line().text(), expected);
        QCOMPARE(TransNumber(line().number()), number);
        // An empty number field shows nothing.
        QTest::mouseClick(m_main->customer().bnClearNumber, Qt::LeftButton);
        QCOMPARE(line().text(), QString());
    }

    // A typed number is looked up only once it has 9 digits and the typing paused.
    void shortTypedNumberIsNotLookedUp() {
        QSignalSpy shown(&line(), &NumberPastLine::lineShown);
        typeNumber(u"01077900"_s);
        QTest::qWait(3 * NumberPastLine::kTypingPauseMs);
        QCOMPARE(line().text(), QString());
        QTest::keyClicks(et1(), u"01"_s); // now 0107790001
        QTRY_COMPARE(line().text(), kOneLine);
        QCOMPARE(shown.size(), 1);
    }

    // The answer for a number the field no longer holds is never shown, and
    // the window stays with the agent while the server does not answer.
    void lateAnswerDropped() {
        m_sim->pushCustomer({kNone, {}});
        QTRY_COMPARE(line().text(), u"처음 연락하는 번호"_s);
        QSignalSpy shown(&line(), &NumberPastLine::lineShown);
        {
            PausedServer paused(companyPid());
            m_sim->pushCustomer({kOne, {u"첫 고객"_s}});
            QTRY_COMPARE(et1()->text(), u"010-779-0001"_s);
            // Still answering: the agent types a memo, the next customer arrives.
            QTest::keyClicks(m_main->call().mmCall, u"wait"_s);
            typeHangul(m_main->call().mmCall, u" 대기 중"_s);
            QCOMPARE(m_main->call().mmCall->toPlainText(), u"wait 대기 중"_s);
            m_sim->pushCustomer({kMany, {u"둘째 고객"_s}});
            QTRY_COMPARE(et1()->text(), u"010-779-0002"_s);
            QCOMPARE(line().text(), QString());
            // The call keys reach the phone; Ctrl+H opens the window, which waits.
            m_main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_main));
            QTest::keyClick(m_main->call().mmCall, Qt::Key_F2);
            QTRY_COMPARE(m_sim->line(), PhoneSim::Line::Dialling);
            QTest::keyClick(m_main->call().mmCall, Qt::Key_F3);
            QTRY_COMPARE(m_sim->line(), PhoneSim::Line::Ended);
            QTest::keyClick(m_main->call().mmCall, Qt::Key_H, Qt::ControlModifier);
            QTRY_VERIFY(m_main->numberHistory() && m_main->numberHistory()->isVisible());
            QCOMPARE(m_main->numberHistory()->lbCount->text(), u"불러오는 중…"_s);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_main->numberHistory()->lbCount->text(), u"전체 4건"_s, 10000);
        m_main->numberHistory()->close();
        m_sim->sendToAll(LinkMessage::make(u"updateresult"_s).toText()); // the call is over
        QTRY_COMPARE_WITH_TIMEOUT(line().text(), kManyLine, 10000);
        QTest::qWait(200);
        for (const QList<QVariant>& signal : shown)
            QVERIFY2(signal.at(0).toString() != kOneLine, "the first customer's past was shown");
        QCOMPARE(line().text(), kManyLine);
        m_main->call().mmCall->clear();
    }

    // A lookup that fails on the server says so; the next number tries again.
    void failedLookup() {
        QVERIFY(exec(u"LOCK TABLES called WRITE;"_s));
        m_sim->pushCustomer({kOne, {}});
        QTRY_COMPARE(et1()->text(), u"010-779-0001"_s);
        Connection killer;
        QVERIFY(SandboxEnv::openCompany(killer));
        // The lookup's session, found by the statement it waits in.
        const auto waiting = [&killer] {
            RecordSet rs(killer);
            rs.setSql(u"SELECT ID FROM information_schema.PROCESSLIST WHERE "
                      "INFO LIKE 'SELECT (SELECT COUNT(*) FROM called%';"_s);
            return rs.open() && rs.rowCount() == 1 ? rs.text(0, 0) : QString();
        };
        QTRY_VERIFY(!waiting().isEmpty());
        QVERIFY(killer.execute(u"KILL QUERY "_s + waiting() + u';'));
        QTRY_COMPARE(line().text(), u"이력을 불러오지 못했습니다"_s);
        QVERIFY(exec(u"UNLOCK TABLES;"_s));
        m_sim->pushCustomer({kMany, {}});
        QTRY_COMPARE(line().text(), kManyLine);
    }

    // The line answers while a big view waits on the server: the lookups have
    // a connection of their own, opened with the records connection's session.
    void pastLineBesideAWaitingView() {
        Connection locker;
        QVERIFY(SandboxEnv::openCompany(locker));
        QVERIFY(locker.execute(u"LOCK TABLES ring WRITE;"_s));
        // The agent chooses 오늘 on 수신전화: the view waits for the table.
        clickTab(HistoryView::Ring);
        QComboBox* term = m_main->history().cbTerm_Ring;
        term->setCurrentIndex(0);
        emit term->activated(0);
        const auto viewWaits = [this] {
            return scalar(u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE "
                          "'SELECT R.Id,R.date%ring R WHERE R.ucode=%';"_s) == u"1"_s;
        };
        QTRY_VERIFY(viewWaits());
        m_sim->pushCustomer({kOne, {u"기다리지 않는 고객"_s}});
        QTRY_COMPARE(line().text(), kOneLine);
        QVERIFY(viewWaits());
        QVERIFY(m_main->history().Q1_Ring->isLoading());
        // The lookup session speaks as the records session does.
        Connection& lookup = m_main->lookups().connection();
        QCOMPARE(lookup.sessionStatements(), m_main->C1().sessionStatements());
        RecordSet session(lookup);
        QTRY_VERIFY(!lookup.busy());
        session.setSql(u"SELECT @@session.wait_timeout,@@session.interactive_timeout,@@character_set_connection;"_s);
        QVERIFY(session.open());
        QCOMPARE(session.text(0, 0) + u' ' + session.text(0, 1) + u' ' + session.text(0, 2), u"829440 829440 euckr"_s);
        session.close();
        QVERIFY(locker.execute(u"UNLOCK TABLES;"_s));
        QTRY_VERIFY(!m_main->history().Q1_Ring->isLoading());
        clickTab(HistoryView::Called);
    }

    // Unused for its idle time, the lookup session closes; the next lookup opens it again.
    void lookupSessionClosesWhenIdle() {
        LookupConnection& lookups = m_main->lookups();
        QVERIFY(lookups.inUse());
        lookups.setIdleInterval(300);
        m_sim->pushCustomer({kNone, {}});
        QTRY_COMPARE(line().text(), u"처음 연락하는 번호"_s);
        QTRY_VERIFY(!lookups.inUse());
        QVERIFY(!lookups.connection().isOpen());
        lookups.setIdleInterval(LookupConnection::kIdleMs);
        m_sim->pushCustomer({kOne, {}});
        QTRY_COMPARE(line().text(), kOneLine);
        QVERIFY(lookups.inUse());
    }

    // The whole history of a number: the click on the line, Ctrl+H, and the search box.
    void historyWindow() {
        m_sim->pushCustomer({kMany, {}});
        QTRY_COMPARE(line().text(), kManyLine);
        QTest::mouseClick(&line(), Qt::LeftButton);
        QTRY_VERIFY(m_main->numberHistory() && m_main->numberHistory()->isVisible());
        TfmNumberHistory* window = m_main->numberHistory();
        QCOMPARE(window->windowTitle(), u"번호 이력 – 010-779-0002"_s);
        QTRY_COMPARE(window->lbCount->text(), u"전체 4건"_s);
        const HistoryModel* model = window->model();
        QStringList rows;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells.append(model->data(model->index(r, c)).toString());
            rows.append(cells.join(u'|'));
        }
        // Only the agent's own: the other agents' later call, ring and message are left out.
        QCOMPARE(rows, (QStringList{u"문자|2025-02-04 12:00|T9past|||문자 내용 웻지감자 둘째 줄"_s,
                                    u"수신|2025-02-03 11:00|T9past|||"_s,
                                    u"통화|2025-02-02 10:10|T9past||20| 둘째 줄 메모 똠 셋째 줄"_s,
                                    u"통화|2025-01-01 09:00|T9past|상담완료|10|첫 통화"_s}));
        // The whole text in the tooltip.
        QCOMPARE(model->data(model->index(0, 5), Qt::ToolTipRole).toString(), u"문자 내용 웻지감자\n둘째 줄"_s);

        // Ctrl+H in the main window: the number in the customer field; the newest 500 of all.
        window->close();
        m_sim->pushCustomer({kLots, {}});
        QTRY_COMPARE(line().text().left(10), u"이전 통화 510건"_s);
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        QTest::keyClick(m_main->call().mmCall, Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), u"번호 이력 – 010-779-0003"_s);
        QTRY_COMPARE(window->lbCount->text(), u"전체 510건 중 최근 500건"_s);
        QCOMPARE(model->rowCount(), 500);
        QCOMPARE(model->data(model->index(0, 5)).toString(), u"메모 510"_s);

        // "번호 검색": any number as typed, Enter.
        window->close();
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        QLineEdit* search = m_main->topBar().etNumberSearch;
        QCOMPARE(search->placeholderText(), u"번호 검색"_s);
        QTest::mouseClick(search, Qt::LeftButton);
        QTest::keyClicks(search, u"010 779-0001"_s);
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), u"번호 이력 – 010-779-0001"_s);
        QTRY_COMPARE(window->lbCount->text(), u"전체 1건"_s);
        window->close();
    }

    // The history window never shows one number's rows under another's title:
    // while the next number is read, and when its reading fails, it is empty.
    void historyKeepsRowsWithTheirNumber() {
        m_sim->pushCustomer({kMany, {}});
        QTRY_COMPARE(line().text(), kManyLine);
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        QTest::keyClick(m_main->call().mmCall, Qt::Key_H, Qt::ControlModifier);
        QTRY_VERIFY(m_main->numberHistory() && m_main->numberHistory()->isVisible());
        TfmNumberHistory* window = m_main->numberHistory();
        QTRY_COMPARE(window->lbCount->text(), u"전체 4건"_s);
        QLineEdit* search = m_main->topBar().etNumberSearch;
        QVERIFY(exec(u"LOCK TABLES sms WRITE;"_s));
        search->clear();
        QTest::keyClicks(search, kOne);
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(window->windowTitle(), u"번호 이력 – 010-779-0001"_s);
        QCOMPARE(window->model()->rowCount(), 0);
        Connection killer;
        QVERIFY(SandboxEnv::openCompany(killer));
        const auto reading = [&killer] {
            RecordSet rs(killer);
            rs.setSql(u"SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE 'SELECT H.kind%';"_s);
            return rs.open() && rs.rowCount() == 1 ? rs.text(0, 0) : QString();
        };
        QTRY_VERIFY(!reading().isEmpty());
        QVERIFY(killer.execute(u"KILL QUERY "_s + reading() + u';'));
        QTRY_COMPARE(window->lbCount->text(), u"이력을 불러오지 못했습니다"_s);
        QCOMPARE(window->model()->rowCount(), 0);
        QVERIFY(exec(u"UNLOCK TABLES;"_s));
        window->close();
    }

    // A result written and "updateresult": the tally reads the day again.
    void tallyAfterResult() {
        QVERIFY(exec(u"INSERT INTO called (ucode,date,time,number,calltime,result,note) VALUES "
                     "('T9past',CURDATE(),'09:30:00','0107790103',3600,2,'');"_s));
        m_sim->sendToAll(LinkMessage::make(u"updateresult"_s).toText());
        QTRY_COMPARE(m_main->topBar().lbTally->text(),
                     u"오늘 4통 · 통화 1:01:40 · 상담완료 2 · 재통화예약 1 · 관심없음 1"_s);
    }

    // "ring" and "sms": the incoming tabs count what the agent has not seen;
    // nothing is sent and the call does not change.
    void incomingBadges() {
        clickTab(HistoryView::Called);
        QTRY_COMPARE(tabCaption(HistoryView::Ring), u"수신전화"_s);
        m_sim->pushCustomer({kOne, {u"통화 중 고객"_s}});
        QTRY_COMPARE(et1()->text(), u"010-779-0001"_s);
        const qsizetype sent = m_sim->received().size();
        const TCallStatus status = m_main->callState().CallStatus;

        m_sim->ringIn(u"0107790201"_s);
        QTRY_COMPARE(tabCaption(HistoryView::Ring), u"수신전화 (1)"_s);
        m_sim->ringIn(u"0107790202"_s);
        QTRY_COMPARE(tabCaption(HistoryView::Ring), u"수신전화 (2)"_s);
        m_sim->smsIn(u"0107790203"_s, u"문자 왔어요"_s);
        QTRY_COMPARE(tabCaption(HistoryView::SMS), u"수신문자 (1)"_s);
        QCOMPARE(tabCaption(HistoryView::Ring), u"수신전화 (2)"_s);

        QCOMPARE(m_sim->received().size(), sent);
        QCOMPARE(m_main->callState().CallStatus, status);
        QCOMPARE(et1()->text(), u"010-779-0001"_s);

        // Opening the tab clears its count; the other keeps its own.
        clickTab(HistoryView::Ring);
        QCOMPARE(tabCaption(HistoryView::Ring), u"수신전화"_s);
        QCOMPARE(tabCaption(HistoryView::SMS), u"수신문자 (1)"_s);
        // A ring while the tab is open adds nothing to count.
        m_sim->ringIn(u"0107790204"_s);
        QTest::qWait(500);
        QCOMPARE(tabCaption(HistoryView::Ring), u"수신전화"_s);
        clickTab(HistoryView::SMS);
        QCOMPARE(tabCaption(HistoryView::SMS), u"수신문자"_s);
    }

    // The phone's reports read the views again beside the agent. Reports that
    // come while the views of a sign-in are being read ask for nothing more:
    // the records connection sends each view once, in the sign-in's order.
    // A re-read that fails opens no box: its tab says so, with the reason in
    // its tooltip and in link.log, and the next report tries again.
    void linkRereads() {
        clickTab(HistoryView::Called);
        QTRY_VERIFY_WITH_TIMEOUT(!m_main->C1().busy(), 10000);
        RecordSet session(m_main->C1());
        session.setSql(u"SELECT CONNECTION_ID();"_s);
        QVERIFY(session.open());
        const QString thread = session.text(0, 0);
        session.close();
        const QString login =
            LinkMessage::make(u"pclogin"_s, {kAgent, u"1"_s, QString(), QString(), QString(), u"1"_s, u"테스트"_s})
                .toText();
        QVERIFY(ServerLog::start());
        {
            const PausedServer paused(companyPid());
            m_sim->sendToAll(login); // the views of a sign-in, again
            for (const char* report : {"ring", "sms", "updateresult", "ring"})
                m_sim->sendToAll(LinkMessage::make(QString::fromLatin1(report)).toText());
            QTest::qWait(500); // the reports reach the window while the server is stopped
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_main->C1().busy(), 20000);
        const QStringList sent = ServerLog::statementsOf(thread.toULongLong());
        ServerLog::stop();
        HistoryArea& h = m_main->history();
        QStringList expected;
        for (RecordSet* view : {h.Q1_Called, h.Q1_Ring, h.Q1_SMS})
            expected << view->sql().remove(QRegularExpression(u"[\\s;]+$"_s));
        QCOMPARE(sent, expected);

        // A failed re-read of the incoming calls.
        const qsizetype boxes = m_platform->messages.size();
        Connection killer;
        QVERIFY(SandboxEnv::openCompany(killer));
        QVERIFY(exec(u"LOCK TABLES ring WRITE;"_s));
        m_sim->sendToAll(LinkMessage::make(u"ring"_s).toText());
        const auto waiting = [&killer, &thread] {
            RecordSet rs(killer);
            rs.setSql(u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID="_s + thread +
                      u" AND INFO LIKE 'SELECT R.Id%';"_s);
            return rs.open() && rs.text(0, 0) == u"1"_s;
        };
        QTRY_VERIFY(waiting());
        QVERIFY(killer.execute(u"KILL QUERY "_s + thread + u';'));
        QTRY_COMPARE(tabCaption(HistoryView::Ring), u"수신전화 (!)"_s);
        QTabWidget* tabs = h.PageControl;
        QVERIFY(tabs->tabToolTip(tabs->indexOf(tabPage(HistoryView::Ring))).startsWith(u"다시 읽지 못했습니다: "_s));
        QCOMPARE(m_platform->messages.size(), boxes);
        QFile log(QDir(m_dir.path()).filePath(u"link.log"_s));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(u"수신전화 다시 읽기 실패: "_s));
        QVERIFY(exec(u"UNLOCK TABLES;"_s));
        m_sim->sendToAll(LinkMessage::make(u"ring"_s).toText());
        QTRY_COMPARE(tabCaption(HistoryView::Ring), u"수신전화"_s);
        QCOMPARE(tabs->tabToolTip(tabs->indexOf(tabPage(HistoryView::Ring))), QString());
    }

    // The contact book's search box filters the book as the agent types.
    void contactSearch() {
        const int all = scalar(u"SELECT COUNT(*) FROM phone;"_s).toInt();
        Connection db; // the book's own: the list arrives beside the window
        QVERIFY(SandboxEnv::openCompany(db));
        TfmViewPhone book(db, m_dir.path(), m_main);
        book.show();
        QVERIFY(QTest::qWaitForWindowExposed(&book));
        QTRY_COMPARE(book.model()->rowCount(), all);
        QTRY_VERIFY(!book.records()->isLoading());
        new QAbstractItemModelTester(book.model(), QAbstractItemModelTester::FailureReportingMode::QtTest, &book);
        QCOMPARE(book.etSearch->placeholderText(), u"검색"_s);
        const QString allText = QLocale(QLocale::English, QLocale::UnitedStates).toString(all);

        // The counter keeps reading current/all (the current row as the "#"
        // column numbers it); what the search finds is counted apart.
        const auto current = [&book] { return QString::number(book.G2->currentIndex().row() + 1); };
        QVERIFY(!book.lbSearchCount->isVisible());
        typeHangul(book.etSearch, u"감자 사장"_s);
        QCOMPARE(book.lbCounter1->text(), u"1/"_s + allText);
        QCOMPARE(book.lbSearchCount->text(), u"검색 1건"_s);
        QVERIFY(book.lbSearchCount->isVisible());
        QCOMPARE(book.model()->data(book.model()->index(0, 2)).toString(), u"웻지감자 사장"_s);
        QCOMPARE(book.model()->data(book.model()->index(0, 0)).toString(), u"1"_s);

        book.etSearch->clear();
        QVERIFY(!book.lbSearchCount->isVisible());
        QTest::keyClicks(book.etSearch, u"779-03"_s); // digits across the hyphen
        QCOMPARE(book.lbSearchCount->text(), u"검색 2건"_s);
        QCOMPARE(book.lbCounter1->text(), current() + u"/"_s + allText);
        // The sort acts on the filtered rows: name, descending.
        QTest::mouseClick(book.G2->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(book.G2->columnViewportPosition(2) + 5, 5));
        QTRY_COMPARE(book.model()->data(book.model()->index(0, 2)).toString(), u"웻지감자 사장"_s);
        QCOMPARE(book.model()->data(book.model()->index(1, 2)).toString(), u"똠양꿍 T9"_s);
        QCOMPARE(book.lbSearchCount->text(), u"검색 2건"_s);

        // The double click hands over the row shown.
        QSignalSpy chosen(&book, &TfmViewPhone::customerChosen);
        const QPoint at = book.G2->visualRect(book.model()->index(1, 1)).center();
        QTest::mouseClick(book.G2->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(book.lbCounter1->text(), u"2/"_s + allText);
        QTest::mouseDClick(book.G2->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), u"0107790302"_s);
        QVERIFY(book.bnEdit->isEnabled());

        // Nothing found: nothing to edit.
        typeHangul(book.etSearch, u"없는"_s);
        QCOMPARE(book.lbCounter1->text(), u"0/"_s + allText);
        QCOMPARE(book.lbSearchCount->text(), u"검색 0건"_s);
        QVERIFY(!book.bnEdit->isEnabled());
        book.etSearch->clear();
        QCOMPARE(book.model()->rowCount(), all);
        book.hide();
    }
};

QTEST_MAIN(TestNumberPast)
#include "test_number_past.moc"
