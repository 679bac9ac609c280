// The history views, period presets, row mark and result edit of the main
// window against the sandbox company database.
#include "SandboxEnv.h"
#include "app/Main.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/MessagePanel.h"
#include "panels/TopBar.h"
#include "support/TestPlatform.h"
#include "records/Connection.h"
#include "records/DbFailure.h"
#include "dialogs/EditCalledData.h"
#include "widgets/HistoryModel.h"
#include "records/RecordSet.h"
#include "support/ClosedPort.h"
#include "support/PausedServer.h"
#include "support/ServerLog.h"
#include "util/AgentSession.h"
#include "app/Program.h"
#include "widgets/SideScrollBar.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QScopeGuard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Rows of this test carry these user codes and numbers; they are removed afterwards.
const QString kAgent = u"T9hist"_s;
const QString kOther = u"T9oth"_s;
const QString kCalledTwice = u"0107770001"_s; // called by both agents
const QString kNeverCalled = u"0107770002"_s;

// The agent's outgoing calls: days before today and result.
struct Call {
    int daysAgo;
    int result;
};
const QList<Call> kCalls{{0, 1},  {0, 0},  {1, 2},  {2, 3},  {3, 7},  {6, 4},  {7, 5},  {8, 6},
                         {13, 3}, {20, 1}, {27, 2}, {31, 3}, {33, 4}, {45, 5}, {62, 1}, {70, 6}};
const QList<int> kRings{0, 0, 1, 2, 6, 8, 20, 40};
const QList<int> kMessages{0, 1, 3, 9, 35};

void choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

    AgentSession m_session; // the signed-in agent the windows are given

    QTemporaryDir m_dir;
    Connection m_db; // the test's own connection, for fixtures and checks
    QDate m_today;   // the server's CURDATE()
    int m_twiceOwnId = 0;

    QString scalar(const QString& sql) {
        RecordSet rs(m_db);
        rs.setSql(sql);
        if (!rs.open() || rs.rowCount() != 1)
            return u"<failed: "_s + rs.lastError() + u'>';
        return rs.text(0, 0);
    }

    bool exec(const QString& sql) {
        const bool ok = m_db.execute(sql);
        if (!ok)
            qWarning() << sql << m_db.lastError();
        return ok;
    }

    void removeFixtures() {
        if (!m_db.isOpen())
            return;
        for (const char* table : {"called", "ring", "sms"})
            exec(u"DELETE FROM %1 WHERE ucode IN ('%2','%3');"_s.arg(QLatin1String(table), kAgent, kOther));
    }

    // A main window on the sandbox, signed in as the test agent, showing the
    // outgoing calls with all of the fixture in its dates.
    std::unique_ptr<TfmMain> openMain() {
        m_session.MyUCode = kAgent;
        auto main = std::make_unique<TfmMain>(m_session);
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()) ||
            !QTest::qWaitFor([&main] { return main->databaseReady(); }, 10000))
            return nullptr;
        main->history().PageControl->setCurrentIndex(1);
        for (QDateEdit* from :
             {main->history().dpCalledFrom, main->history().dpRingFrom, main->history().dpSMSFrom}) {
            const QSignalBlocker block(from);
            from->setDate(m_today.addDays(-100));
        }
        for (QDateEdit* to :
             {main->history().dpCalledTo, main->history().dpRingTo, main->history().dpSMSTo}) {
            const QSignalBlocker block(to);
            to->setDate(m_today);
        }
        main->history().cbResult_Called->addItems(
            {u"전체"_s, u"상담완료"_s, u"재통화예약"_s, u"관심없음"_s, u"가입완료"_s, u"결번"_s, u"부재"_s});
        main->history().cbResult_Called->setCurrentIndex(0);
        main->history().QueryAll();
        if (!settled(*main))
            return nullptr;
        return main;
    }

    // The server's thread id of the window's connection.
    static qulonglong threadOf(TfmMain& main) {
        RecordSet session(main.C1());
        session.setSql(u"SELECT CONNECTION_ID();"_s);
        return session.open() ? session.text(0, 0).toULongLong() : 0;
    }

    // Waits until the window's connection has answered everything asked of it.
    static bool settled(TfmMain& main) {
        return QTest::qWaitFor([&main] { return !main.C1().busy(); }, 20000);
    }

    static int column(const TfmMain& main, int view, const QString& field) {
        const auto& columns = main.history().historyModel(static_cast<HistoryView>(view))->columns();
        for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
            if (columns[static_cast<std::size_t>(c)].field == field)
                return c;
        }
        return -1;
    }

    static QString cell(const TfmMain& main, int view, int row, const QString& field,
                        int role = Qt::DisplayRole) {
        const HistoryModel* model = main.history().historyModel(static_cast<HistoryView>(view));
        return model->data(model->index(row, column(main, view, field)), role).toString();
    }

    // Clicks a column header of the outgoing calls, as the agent does.
    static void clickHeader(TfmMain& main, int section) {
        QTableView* grid = main.history().G1_Called;
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid->columnViewportPosition(section) + 5, 5));
    }

    // Waits until the window's connection runs a statement on the server.
    bool running(qulonglong thread) {
        const QString sql =
            u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1 AND COMMAND='Query';"_s.arg(thread);
        return QTest::qWaitFor([&] { return scalar(sql) == u"1"_s; }, 10000);
    }

    static void showTab(TfmMain& main, const QString& caption) {
        QTabWidget* tabs = main.history().PageControl;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == caption)
                tabs->setCurrentIndex(i);
        }
    }

    // Opens the result dialog on the current row; `act` runs inside it.
    static void editCurrentRow(TfmMain& main, const std::function<void(TfmEditCalledData&)>& act) {
        auto* dialog = main.findChild<TfmEditCalledData*>();
        main.history().bnEdit_Called->click();
        QVERIFY(dialog->isVisible());
        act(*dialog);
        // The change, then the view read again, each answered.
        QVERIFY(settled(main));
    }

    // The period each preset stands for, from the server's today.
    QPair<QDate, QDate> expectedPeriod(int index) const {
        const QDate t = m_today;
        const QDate monday = t.addDays(1 - t.dayOfWeek());
        const QDate firstOfMonth(t.year(), t.month(), 1);
        const QDate firstOfLast = firstOfMonth.addMonths(-1);
        switch (index) {
        case 0:
            return {t, t};
        case 1:
            return {t.addDays(-1), t.addDays(-1)};
        case 2:
            return {t.addDays(-2), t.addDays(-2)};
        case 3:
            return {monday, t};
        case 4:
            return {monday.addDays(-7), monday.addDays(-1)};
        case 5:
            return {firstOfMonth, t};
        default:
            return {firstOfLast, firstOfMonth.addDays(-1)};
        }
    }

    int countIn(const QList<int>& daysAgo, QPair<QDate, QDate> period) const {
        int n = 0;
        for (int d : daysAgo) {
            const QDate day = m_today.addDays(-d);
            n += day >= period.first && day <= period.second;
        }
        return n;
    }

    QList<int> callDays() const {
        QList<int> days;
        for (const Call& c : kCalls)
            days << c.daysAgo;
        return days << 0; // the agent's call to kCalledTwice
    }

private slots:
    void initTestCase() {
        QUORVEL_REQUIRE_SANDBOX();
        QDir::setCurrent(m_dir.path());
        m_session.MyHost = SandboxEnv::host();
        qputenv("QUORVEL_DB_PORT", QByteArray::number(SandboxEnv::companyPort()));
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(closedPort()));
        QVERIFY2(SandboxEnv::openCompany(m_db), qPrintable(m_db.lastError()));
        m_today = QDate::fromString(scalar(u"SELECT CURDATE();"_s), Qt::ISODate);
        QVERIFY(m_today.isValid());
        removeFixtures();

        int i = 0;
        for (const Call& c : kCalls) {
            QVERIFY(exec(
                u"INSERT INTO called (ucode,date,time,number,calltime,recfile,result,note) VALUES "
                "('%1',CURDATE()-INTERVAL %2 DAY,'%3','01055500%4',%5,'rec%4.mp3',%6,'%7');"_s.arg(kAgent)
                    .arg(c.daysAgo)
                    .arg(QTime(9, 0).addSecs(i * 997).toString(u"HH:mm:ss"_s))
                    .arg(i, 2, 10, QLatin1Char('0'))
                    .arg(30 + i)
                    .arg(c.result)
                    .arg(i == 1 ? u"첫 줄\\n둘째 줄"_s : u"메모 %1"_s.arg(i))));
            ++i;
        }
        // kCalledTwice: the agent's call, then a later row (larger Id, older day) of another agent.
        QVERIFY(exec(u"INSERT INTO called (ucode,date,time,number,result,note) VALUES "
                     "('%1',CURDATE(),'08:00:00','%2',1,'내 메모');"_s.arg(kAgent, kCalledTwice)));
        m_twiceOwnId = static_cast<int>(m_db.lastInsertId());
        QVERIFY(exec(u"INSERT INTO called (ucode,date,time,number,result,note) VALUES "
                     "('%1',CURDATE()-INTERVAL 5 DAY,'17:30:45','%2',4,'다른 상담원 메모');"_s.arg(
                         kOther, kCalledTwice)));
        for (int d : kRings) {
            const QString number = d == 0   ? kCalledTwice
                                   : d == 1 ? kNeverCalled
                                            : u"01055500%1"_s.arg(d, 2, 10, QLatin1Char('0'));
            QVERIFY(exec(
                u"INSERT INTO ring (ucode,date,time,number) VALUES ('%1',CURDATE()-INTERVAL %2 DAY,'10:11:12','%3');"_s
                    .arg(kAgent)
                    .arg(d)
                    .arg(number)));
        }
        for (int d : kMessages) {
            QVERIFY(exec(u"INSERT INTO sms (ucode,date,time,number,content,done) VALUES "
                         "('%1',CURDATE()-INTERVAL %2 DAY,'18:00:00','%3','문자 %2',%4);"_s.arg(kAgent)
                             .arg(d)
                             .arg(d == 0 ? kCalledTwice : kNeverCalled)
                             .arg(d % 2)));
        }
    }

    void cleanupTestCase() { removeFixtures(); }

    // The views show the agent's rows of the period, in the grid's formats,
    // and the model passes Qt's model checks across re-queries.
    void viewsShowTheAgentsRows() {
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (int view = 0; view < 3; ++view)
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                main->history().historyModel(static_cast<HistoryView>(view)), QAbstractItemModelTester::FailureReportingMode::QtTest));
        main->history().QueryAll();
        QVERIFY(settled(*main));
        QVERIFY(platform.messages.isEmpty());
        QCOMPARE(main->history().Q1_Called->rowCount(),
                 countIn(callDays(), {m_today.addDays(-100), m_today}));
        QCOMPARE(main->history().Q1_Ring->rowCount(), kRings.size());
        QCOMPARE(main->history().Q1_SMS->rowCount(), kMessages.size());
        QVERIFY(main->history().bnEdit_Called->isEnabled());

        // Outgoing calls in Id order: the fixture's first rows.
        QCOMPARE(cell(*main, 0, 0, QString()), u"1"_s);
        QCOMPARE(cell(*main, 0, 0, u"date"_s), m_today.addDays(-kCalls[0].daysAgo).toString(Qt::ISODate));
        QCOMPARE(cell(*main, 0, 0, u"time"_s), u"09:00"_s);
        QCOMPARE(cell(*main, 0, 0, u"calltime"_s), u"30"_s);
        QCOMPARE(cell(*main, 0, 0, u"resultStr"_s), u"상담완료"_s);
        QCOMPARE(cell(*main, 0, 1, u"resultStr"_s), QString()); // result 0
        QCOMPARE(cell(*main, 0, 4, u"resultStr"_s), QString()); // result 7
        QCOMPARE(cell(*main, 0, 1, u"note"_s), u"첫 줄 둘째 줄"_s);
        QCOMPARE(cell(*main, 0, 1, u"note"_s, Qt::ToolTipRole), u"첫 줄\n둘째 줄"_s);

        // Incoming calls: the latest call to the number is the largest Id, of any agent.
        int twice = -1;
        int never = -1;
        for (int r = 0; r < main->history().Q1_Ring->rowCount(); ++r) {
            const QString number = cell(*main, 1, r, u"number"_s);
            twice = number == kCalledTwice ? r : twice;
            never = number == kNeverCalled ? r : never;
        }
        QVERIFY(twice >= 0 && never >= 0);
        QCOMPARE(cell(*main, 1, twice, u"datetime1"_s),
                 m_today.addDays(-5).toString(Qt::ISODate) + u" 17:30:45"_s);
        QCOMPARE(cell(*main, 1, twice, u"callNote"_s), u"다른 상담원 메모"_s);
        QCOMPARE(cell(*main, 1, twice, u"resultStr"_s), u"가입완료"_s);
        QCOMPARE(cell(*main, 1, twice, u"time"_s), u"10:11"_s);
        for (const char* field : {"datetime1", "callNote", "resultStr"})
            QCOMPARE(cell(*main, 1, never, QLatin1String(field)), QString());
        // The incoming calls select no "done": the column stays empty.
        QVERIFY(!main->history()
                     .historyModel(HistoryView::Ring)
                     ->data(main->history().historyModel(HistoryView::Ring)->index(0, 7), Qt::CheckStateRole)
                     .isValid());

        // Messages: ticked exactly for done = 1.
        for (int r = 0; r < main->history().Q1_SMS->rowCount(); ++r) {
            const QVariant state = main->history().historyModel(HistoryView::SMS)->data(
                main->history().historyModel(HistoryView::SMS)->index(r, 7), Qt::CheckStateRole);
            const bool done =
                main->history().Q1_SMS->text(r, main->history().Q1_SMS->columnIndex(u"done"_s)) == u"1"_s;
            QCOMPARE(state.value<Qt::CheckState>(), done ? Qt::Checked : Qt::Unchecked);
        }
        main->history().QueryAll(); // a second reset under the tester
        QVERIFY(settled(*main));
    }

    // Each preset sets its view's dates from the server's today and queries it once.
    void presets_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 7; ++i)
            QTest::addRow("preset %d", i) << i;
    }
    void presets() {
        QFETCH(int, index);
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        const QPair<QDate, QDate> period = expectedPeriod(index);
        struct Case {
            QComboBox* box;
            QDateEdit* from;
            QDateEdit* to;
            RecordSet* records;
            QList<int> days;
        };
        const QList<Case> cases{
            {main->history().cbTerm_Called, main->history().dpCalledFrom, main->history().dpCalledTo,
             main->history().Q1_Called, callDays()},
            {main->history().cbTerm_Ring, main->history().dpRingFrom, main->history().dpRingTo,
             main->history().Q1_Ring, kRings},
            {main->history().cbTerm_SMS, main->history().dpSMSFrom, main->history().dpSMSTo,
             main->history().Q1_SMS, kMessages},
        };
        for (const Case& c : cases) {
            QSignalSpy queries(c.records, &RecordSet::changed);
            choose(c.box, index);
            QVERIFY(settled(*main));
            QCOMPARE(c.from->date(), period.first);
            QCOMPARE(c.to->date(), period.second);
            QCOMPARE(queries.count(), 1);
            QCOMPARE(c.records->rowCount(), countIn(c.days, period));
            for (const HistoryView view : {HistoryView::Called, HistoryView::Ring, HistoryView::SMS})
                QCOMPARE(main->history().termRecords(view)->sql(), QString());
        }
        QCOMPARE(platform.messages, QStringList());
    }

    void firstDayAfterLastGivesNoRows() {
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        main->history().dpCalledTo->setDate(m_today.addDays(-5));
        main->history().dpCalledFrom->setDate(m_today);
        QVERIFY(settled(*main));
        QVERIFY(main->history().Q1_Called->isOpen());
        QCOMPARE(main->history().Q1_Called->rowCount(), 0);
        QVERIFY(!main->history().bnEdit_Called->isEnabled());
        QCOMPARE(platform.messages, QStringList());
    }

    void resultFilterAndSort() {
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        choose(main->history().cbResult_Called, 3);
        QVERIFY(settled(*main));
        int threes = 0;
        for (const Call& c : kCalls)
            threes += c.result == 3;
        QCOMPARE(main->history().Q1_Called->rowCount(), threes);
        for (int r = 0; r < threes; ++r)
            QCOMPARE(cell(*main, 0, r, u"resultStr"_s), u"관심없음"_s);
        choose(main->history().cbResult_Called, 0);
        QVERIFY(settled(*main));
        QCOMPARE(main->history().Q1_Called->rowCount(), callDays().size());

        // "#" twice: by Id ascending, then descending; then "일자" ascending.
        const QString firstId =
            main->history().Q1_Called->text(0, main->history().Q1_Called->columnIndex(u"Id"_s));
        main->history().G1_CalledHeaderClick(0);
        QVERIFY(settled(*main));
        QCOMPARE(main->history().Q1_Called->text(0, main->history().Q1_Called->columnIndex(u"Id"_s)),
                 firstId);
        main->history().G1_CalledHeaderClick(0);
        QVERIFY(settled(*main));
        QCOMPARE(main->history().Q1_Called->text(main->history().Q1_Called->rowCount() - 1,
                                                 main->history().Q1_Called->columnIndex(u"Id"_s)),
                 firstId);
        main->history().G1_CalledHeaderClick(1);
        QVERIFY(settled(*main));
        QCOMPARE(cell(*main, 0, 0, u"date"_s), m_today.addDays(-70).toString(Qt::ISODate));
        QCOMPARE(platform.messages, QStringList());
    }

    // Double clicks on the outgoing calls mark a row and put its number in
    // et1; the same row again unmarks it; nothing while a call is up.
    void rowMark_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("marked");
        QTest::addColumn<int>("numberOfRow"); // -1: et1 stays empty
        QTest::newRow("mark row 3") << int(csNone) << QList<int>{3} << 3 << 3;
        QTest::newRow("unmark keeps the number") << int(csNone) << QList<int>{3, 3} << -1 << 3;
        QTest::newRow("move the mark") << int(csNone) << QList<int>{3, 5} << 5 << 5;
        QTest::newRow("mark again after unmark") << int(csNone) << QList<int>{3, 3, 3} << 3 << 3;
        QTest::newRow("call in progress") << int(csCalling) << QList<int>{3} << -1 << -1;
        QTest::newRow("connected") << int(csConnected) << QList<int>{3, 5} << -1 << -1;
    }
    void rowMark() {
        QFETCH(int, status);
        QFETCH(QList<int>, clicks);
        QFETCH(int, marked);
        QFETCH(int, numberOfRow);
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        main->customer().et[0]->clear();
        main->callState().setCallStatus(TCallStatus(status));
        QTableView* grid = main->history().G1_Called;
        for (int row : clicks) {
            const QRect cellRect = grid->visualRect(grid->model()->index(row, 3));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cellRect.center());
        }
        QCOMPARE(main->history().page(HistoryView::Called).Row, marked);
        QCOMPARE(main->history().historyModel(HistoryView::Called)->markedRow(), marked);
        const QString expected = numberOfRow < 0 ? QString() : cell(*main, 0, numberOfRow, u"number"_s);
        QCOMPARE(main->customer().et[0]->text(), expected);
        QCOMPARE(main->windowTitle(), u"Quorvel"_s);
        // A re-query keeps the mark: it is a row position.
        main->history().QueryCalled();
        QVERIFY(settled(*main));
        QCOMPARE(main->history().historyModel(HistoryView::Called)->markedRow(), marked);
    }

    // The memo is stored exactly as typed, whatever it holds, and shows at once.
    void resultEditRoundTrip_data() {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<int>("result"); // 0: no result button pressed
        QTest::newRow("quotes") << u"고객: \"내일 다시\" it's fine"_s << 4;
        QTest::newRow("backslashes") << u"C:\\녹취\\0105550000\\"_s << 0;
        QTest::newRow("statement in memo") << u"'; DROP TABLE called; --"_s << 2;
        QTest::newRow("backslash quote") << u"\\' OR 1=1 -- \\\\"_s << 0;
        QTest::newRow("cp949-only syllables") << u"똠방각하 뷁 햏"_s << 6;
        QTest::newRow("line breaks") << u"첫 줄\n둘째 줄\n\n넷째 줄\n"_s << 0;
        QTest::newRow("emptied") << QString() << 0;
    }
    void resultEditRoundTrip() {
        QFETCH(QString, memo);
        QFETCH(int, result);
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        main->setEditCalledData(new TfmEditCalledData(main.get()));
        const int row = 2;
        main->history().G1_Called->setCurrentIndex(main->history().historyModel(HistoryView::Called)->index(row, 0));
        QCOMPARE(main->history().Q1_Called->recNo(), row + 1);
        const QString id = main->history().Q1_Called->value(u"Id"_s);
        const QString oldResult = main->history().Q1_Called->value(u"result"_s);

        QString shownNumber;
        editCurrentRow(*main, [&](TfmEditCalledData& dialog) {
            shownNumber = dialog.lbNumber->text();
            dialog.mmNote->setPlainText(memo.isEmpty() ? u"x"_s : memo);
            if (memo.isEmpty())
                dialog.mmNote->clear();
            if (result > 0)
                dialog.bn[static_cast<std::size_t>(result - 1)]->click();
            dialog.bnOK->click();
        });
        QCOMPARE(platform.messages, QStringList());
        QCOMPARE(shownNumber, u"010-555-0002"_s);
        // Line breaks are stored as CR LF, as the console sends memos.
        const QString stored = QString(memo).replace(u'\n', u"\r\n"_s);
        QCOMPARE(scalar(u"SELECT note FROM called WHERE Id=%1;"_s.arg(id)), stored);
        QCOMPARE(scalar(u"SELECT result FROM called WHERE Id=%1;"_s.arg(id)),
                 result > 0 ? QString::number(result) : oldResult);
        // Refreshed at once, on the same row.
        QCOMPARE(main->history().Q1_Called->recNo(), row + 1);
        QCOMPARE(cell(*main, 0, row, u"note"_s, Qt::ToolTipRole), stored);
    }

    // F5 through the window runs again exactly the view of the tab on show,
    // whatever the tabs' order; the customer list has none and sends nothing.
    void f5RefreshesTheTabOnShow_data() {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("records"); // the record set whose statement must arrive, or none
        QTest::newRow("통화내역") << u"통화내역"_s << u"Q1_Called"_s;
        QTest::newRow("수신전화") << u"수신전화"_s << u"Q1_Ring"_s;
        QTest::newRow("수신문자") << u"수신문자"_s << u"Q1_SMS"_s;
        QTest::newRow("호출자료") << u"호출자료"_s << QString();
    }
    void f5RefreshesTheTabOnShow() {
        QFETCH(QString, tab);
        QFETCH(QString, records);
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        QTabWidget* tabs = main->history().PageControl;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == tab)
                tabs->setCurrentIndex(i);
        }
        QCOMPARE(tabs->tabText(tabs->currentIndex()), tab);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));

        const qulonglong thread = threadOf(*main);
        QVERIFY(ServerLog::start());
        QTest::keyClick(main.get(), Qt::Key_F5);
        QVERIFY(settled(*main));
        const QStringList sent = ServerLog::statementsOf(thread);
        ServerLog::stop();

        const std::map<QString, RecordSet*> sets{{u"Q1_Called"_s, main->history().Q1_Called},
                                                 {u"Q1_Ring"_s, main->history().Q1_Ring},
                                                 {u"Q1_SMS"_s, main->history().Q1_SMS}};
        // The server's log keeps a statement without its closing blanks and semicolon.
        QStringList expected;
        if (!records.isEmpty())
            expected << sets.at(records)->sql().remove(QRegularExpression(u"[\\s;]+$"_s));
        QCOMPARE(sent, expected);
        QCOMPARE(platform.messages, QStringList());
    }

    // The result edit's change and the view read again reach the server in
    // that order, each exactly once.
    void resultEditReachesTheServerInOrder() {
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        main->setEditCalledData(new TfmEditCalledData(main.get()));
        const QString id = main->history().Q1_Called->value(u"Id"_s);
        const qulonglong thread = threadOf(*main);
        QVERIFY(ServerLog::start());
        editCurrentRow(*main, [](TfmEditCalledData& dialog) {
            dialog.mmNote->setPlainText(u"순서 확인: 웻지감자, 둘쨰날 똠"_s);
            dialog.bnOK->click();
        });
        const QStringList sent = ServerLog::statementsOf(thread);
        ServerLog::stop();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0), u"UPDATE called SET note='순서 확인: 웻지감자, 둘쨰날 똠' WHERE Id="_s + id);
        QCOMPARE(sent.at(1), main->history().Q1_Called->sql().remove(QRegularExpression(u"[\\s;]+$"_s)));
        QCOMPARE(platform.messages, QStringList());
    }

    // A view held up on the server (its table locked by another session)
    // shows that it is reading, and 취소 or Esc in the grid ends the statement
    // on the server; the rows shown before stay and the connection goes on.
    void cancelEndsTheViewOnTheServer_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("취소") << false;
        QTest::newRow("Esc in the grid") << true;
    }
    void cancelEndsTheViewOnTheServer() {
        QFETCH(bool, byEscape);
        TestPlatform platform;
        // A 1366 × 768 screen in the console's font: the reading bar must fit
        // the filter bar without a sideways scroll bar.
        platform.setScreenSize(QSize(1366, 768));
        const QFont font = QApplication::font();
        ApplyConsoleFont(*qApp);
        const auto restoreFont = qScopeGuard([&font] { QApplication::setFont(font); });
        auto main = openMain();
        QVERIFY(main);
        HistoryArea& h = main->history();
        const int rows = h.Q1_Called->rowCount();
        QVERIFY(rows > 0);
        const qulonglong thread = threadOf(*main);
        const QString running =
            u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1 AND COMMAND='Query';"_s.arg(thread);
        Connection locker;
        QVERIFY(SandboxEnv::openCompany(locker));
        QVERIFY(locker.execute(u"LOCK TABLES called WRITE;"_s));

        h.G1_CalledHeaderClick(1);
        QTRY_COMPARE_WITH_TIMEOUT(scalar(running), u"1"_s, 10000);
        auto* progress = h.G1_Called->parentWidget()->findChild<QWidget*>(u"pnLoading"_s);
        QVERIFY(progress);
        QTRY_VERIFY(progress->isVisible());
        QCOMPARE(progress->findChild<QLabel*>(u"lbLoading"_s)->text(), u"불러오는 중… 0건"_s);
        // It takes the place of the bar's right part and fits: no scroll bar,
        // 취소 whole inside the bar.
        auto* holder = main->findChild<SideScrollBar*>(u"pnFilter_Called_scroll"_s);
        QVERIFY(holder);
        QApplication::processEvents();
        QVERIFY(!holder->scrolls());
        QVERIFY(!h.bnEdit_Called->isVisible());
        auto* cancel = progress->findChild<QPushButton*>(u"bnLoadCancel"_s);
        const QRect cancelRect(cancel->mapTo(holder->viewport(), QPoint(0, 0)), cancel->size());
        QVERIFY(holder->viewport()->rect().contains(cancelRect));
        if (byEscape) {
            h.G1_Called->setFocus();
            QTest::keyClick(h.G1_Called, Qt::Key_Escape);
        } else {
            QTest::mouseClick(progress->findChild<QPushButton*>(u"bnLoadCancel"_s), Qt::LeftButton);
        }
        QVERIFY(!h.Q1_Called->isLoading());
        QVERIFY(!progress->isVisible());
        QVERIFY(h.bnEdit_Called->isVisible()); // the bar's right part is back
        QCOMPARE(h.Q1_Called->rowCount(), rows);
        QTRY_COMPARE_WITH_TIMEOUT(scalar(running), u"0"_s, 10000);
        QVERIFY(locker.execute(u"UNLOCK TABLES;"_s));

        main->history().QueryCalled();
        QVERIFY(settled(*main));
        QCOMPARE(h.Q1_Called->rowCount(), rows);
        QCOMPARE(platform.messages, QStringList());
    }

    // Cancel, or a refused emoji then cancel, writes nothing and does not refresh.
    void cancelWritesNothing() {
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        main->setEditCalledData(new TfmEditCalledData(main.get()));
        const QString id = main->history().Q1_Called->value(u"Id"_s);
        const QString before = scalar(u"SELECT CONCAT(result,'|',note) FROM called WHERE Id=%1;"_s.arg(id));
        QSignalSpy refreshed(main->history().Q1_Called, &RecordSet::changed);
        editCurrentRow(*main, [](TfmEditCalledData& dialog) {
            dialog.bn[3]->click();
            dialog.mmNote->setPlainText(u"웃음 😀"_s);
            dialog.bnOK->click(); // refused: the dialog stays
            dialog.bnCancel->click();
        });
        QCOMPARE(platform.messages.size(), 1);
        QVERIFY(platform.messages[0].contains(u"😀"_s));
        QCOMPARE(scalar(u"SELECT CONCAT(result,'|',note) FROM called WHERE Id=%1;"_s.arg(id)), before);
        QCOMPARE(refreshed.count(), 0);
    }

    // The update goes to the row read before the dialog opened, even when the
    // view was queried again meanwhile and another row became current.
    void editUsesTheRowShown() {
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        main->setEditCalledData(new TfmEditCalledData(main.get()));
        const QString shownId = main->history().Q1_Called->value(u"Id"_s);
        QString currentWhenClosed;
        editCurrentRow(*main, [&](TfmEditCalledData& dialog) {
            main->history().G1_CalledHeaderClick(0);
            main->history().G1_CalledHeaderClick(0); // now by Id descending
            QVERIFY(settled(*main));
            // The re-sorted view keeps the row by its Id; another one becomes current.
            QCOMPARE(main->history().Q1_Called->value(u"Id"_s), shownId);
            main->history().G1_Called->setCurrentIndex(main->history().historyModel(HistoryView::Called)->index(0, 0));
            currentWhenClosed = main->history().Q1_Called->value(u"Id"_s);
            dialog.bn[4]->click();
            dialog.bnOK->click();
        });
        QVERIFY(currentWhenClosed != shownId);
        QCOMPARE(scalar(u"SELECT result FROM called WHERE Id=%1;"_s.arg(shownId)), u"5"_s);
        QCOMPARE(scalar(u"SELECT result FROM called WHERE Id=%1;"_s.arg(currentWhenClosed)), u"1"_s);
    }

    // A result edit whose update fails keeps the dialog open with what the
    // agent typed and says why; the change is never sent twice, and the next
    // "확인" (after the agent's correction, if any) stores it. A lost session
    // is reopened for the next statement, so the views work again at once.
    void failedEditKeepsTheMemo_data() {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<bool>("killSession"); // the session dies before the update
        QTest::addColumn<QString>("reason");   // the start of the box's text
        QTest::addColumn<QString>("retryMemo");
        // Killed moments before 확인: the change meets the dead session, its
        // outcome is read back, and it is found missing.
        QTest::newRow("session killed")
            << u"연결 끊김 후 메모 '따옴표'"_s << true
            << u"데이터베이스 서버와의 연결이 끊어졌고, 다시 읽어 확인하니 저장되지 않았습니다."_s
            << u"연결 끊김 후 메모 '따옴표'"_s;
        QTest::newRow("too long for the column")
            << QString(70000, u'가') << false << u"내용이 너무 길어"_s << u"줄인 메모"_s;
    }
    void failedEditKeepsTheMemo() {
        QFETCH(QString, memo);
        QFETCH(bool, killSession);
        QFETCH(QString, reason);
        QFETCH(QString, retryMemo);
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        main->setEditCalledData(new TfmEditCalledData(main.get()));
        const int rows = main->history().Q1_Called->rowCount();
        QVERIFY(rows > 0);
        const QString id = main->history().Q1_Called->value(u"Id"_s);
        const QString note = scalar(u"SELECT note FROM called WHERE Id=%1;"_s.arg(id));
        if (killSession) {
            RecordSet session(main->C1());
            session.setSql(u"SELECT CONNECTION_ID();"_s);
            QVERIFY(session.open());
            QVERIFY(exec(u"KILL CONNECTION %1;"_s.arg(session.text(0, 0))));
        }

        bool stayedOpen = false;
        QString keptMemo;
        QString noteAfterFailure;
        editCurrentRow(*main, [&](TfmEditCalledData& dialog) {
            dialog.mmNote->setPlainText(memo);
            dialog.bnOK->click();
            QVERIFY(!dialog.bnOK->isEnabled()); // busy until the server answers
            QVERIFY(settled(*main));
            stayedOpen = dialog.isVisible();
            keptMemo = dialog.mmNote->toPlainText();
            noteAfterFailure = scalar(u"SELECT note FROM called WHERE Id=%1;"_s.arg(id));
            dialog.mmNote->setPlainText(retryMemo);
            dialog.bnOK->click();
            QVERIFY(settled(*main));
            if (dialog.isVisible())
                dialog.bnCancel->click();
        });
        QVERIFY(stayedOpen);
        QCOMPARE(keptMemo, memo);
        QCOMPARE(noteAfterFailure, note); // nothing applied by the failed update
        QCOMPARE(platform.messages.size(), 1);
        QVERIFY2(platform.messages[0].startsWith(reason), qPrintable(platform.messages[0].left(200)));
        QVERIFY(platform.messages[0].contains(u"\n\nUPDATE called SET note='"_s));
        QVERIFY(platform.messages[0].endsWith(u" WHERE Id="_s + id + u';'));
        QCOMPARE(scalar(u"SELECT note FROM called WHERE Id=%1;"_s.arg(id)), retryMemo);
        QCOMPARE(main->history().Q1_Called->rowCount(), rows);

        platform.messages.clear();
        main->history().QueryAll();
        QVERIFY(settled(*main));
        QCOMPARE(platform.messages, QStringList());
        QCOMPARE(main->history().Q1_Called->rowCount(), rows);
        exec(u"UPDATE called SET note='%1' WHERE Id=%2;"_s.arg(m_db.escape(note), id));
    }

    // A view the server fails shows no rows (its statement is told), never the
    // rows of the period before under the new choice.
    void failedViewIsEmpty() {
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        HistoryArea& h = main->history();
        QVERIFY(h.Q1_Ring->rowCount() > 0);
        showTab(*main, u"수신전화"_s);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        const qulonglong thread = threadOf(*main);
        Connection locker;
        QVERIFY(SandboxEnv::openCompany(locker));
        QVERIFY(locker.execute(u"LOCK TABLES ring WRITE;"_s));
        QTest::keyClick(main.get(), Qt::Key_F5);
        QVERIFY(running(thread));
        QVERIFY(exec(u"KILL QUERY %1;"_s.arg(thread))); // the server refuses the statement
        QTRY_COMPARE(platform.messages, QStringList{DbFailure::viewFailed(h.Q1_Ring->sql())});
        QCOMPARE(h.Q1_Ring->rowCount(), 0);
        QCOMPARE(h.historyModel(HistoryView::Ring)->rowCount(), 0);
        QVERIFY(locker.execute(u"UNLOCK TABLES;"_s));
    }

    // A view the agent cancels brings back the rows shown before and the
    // controls that produced them: period, dates, result filter and sort.
    void cancelRestoresRowsAndControls_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("result filter") << u"result"_s;
        QTest::newRow("sort") << u"sort"_s;
        QTest::newRow("period") << u"period"_s;
        QTest::newRow("date typed") << u"date"_s;
    }
    void cancelRestoresRowsAndControls() {
        QFETCH(QString, change);
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        HistoryArea& h = main->history();
        choose(h.cbTerm_Called, 5); // 이번달: the rows and controls to come back to
        QVERIFY(settled(*main));
        const auto controls = [&h] {
            QHeaderView* header = h.G1_Called->horizontalHeader();
            return QStringList{QString::number(h.cbTerm_Called->currentIndex()),
                               h.dpCalledFrom->date().toString(Qt::ISODate),
                               h.dpCalledTo->date().toString(Qt::ISODate),
                               QString::number(h.cbResult_Called->currentIndex()),
                               h.Key_Called_Sort + u' ' + h.Id_Called_Sort,
                               QString::number(header->sortIndicatorSection()) + u' ' +
                                   QString::number(header->sortIndicatorOrder())};
        };
        const QStringList before = controls();
        const int rows = h.Q1_Called->rowCount();
        QVERIFY(rows > 0);
        const qulonglong thread = threadOf(*main);
        Connection locker;
        QVERIFY(SandboxEnv::openCompany(locker));
        QVERIFY(locker.execute(u"LOCK TABLES called WRITE;"_s));
        if (change == u"result"_s) {
            choose(h.cbResult_Called, 3);
        } else if (change == u"sort"_s) {
            clickHeader(*main, column(*main, 0, u"date"_s));
        } else if (change == u"period"_s) {
            choose(h.cbTerm_Called, 6);
        } else {
            h.dpCalledFrom->setFocus();
            QTest::keyClick(h.dpCalledFrom, Qt::Key_Down);
        }
        QVERIFY(running(thread));
        QVERIFY(controls() != before);
        h.G1_Called->setFocus();
        QTest::keyClick(h.G1_Called, Qt::Key_Escape);
        QVERIFY(!h.Q1_Called->isLoading());
        QCOMPARE(h.Q1_Called->rowCount(), rows);
        QCOMPARE(controls(), before);
        QVERIFY(locker.execute(u"UNLOCK TABLES;"_s));
        // The next view runs with what the controls show.
        QTest::keyClick(main.get(), Qt::Key_F5);
        QVERIFY(settled(*main));
        QCOMPARE(h.Q1_Called->rowCount(), rows);
        QCOMPARE(platform.messages, QStringList());
    }

    // Each view keeps its own period preset: choices on other tabs while the
    // first one's dates are still asked for drop none of them, and a date the
    // agent types after choosing a preset is not overwritten by its answer.
    void presetsPerView() {
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        HistoryArea& h = main->history();
        const QPair<QDate, QDate> lastMonth = expectedPeriod(6);
        const QPair<QDate, QDate> today = expectedPeriod(0);
        QDate typed;
        {
            const PausedServer paused(companyPid());
            choose(h.cbTerm_Called, 6);
            choose(h.cbTerm_Ring, 0);
            choose(h.cbTerm_SMS, 1);
            h.dpSMSFrom->setFocus();
            QTest::keyClick(h.dpSMSFrom, Qt::Key_Down);
            typed = h.dpSMSFrom->date();
        }
        QVERIFY(settled(*main));
        QCOMPARE(h.cbTerm_Called->currentIndex(), 6);
        QCOMPARE(qMakePair(h.dpCalledFrom->date(), h.dpCalledTo->date()), lastMonth);
        QCOMPARE(h.Q1_Called->rowCount(), countIn(callDays(), lastMonth));
        QCOMPARE(qMakePair(h.dpRingFrom->date(), h.dpRingTo->date()), today);
        QCOMPARE(h.Q1_Ring->rowCount(), countIn(kRings, today));
        QCOMPARE(h.dpSMSFrom->date(), typed);
        QCOMPARE(platform.messages, QStringList());
        for (const HistoryView view : {HistoryView::Called, HistoryView::Ring, HistoryView::SMS})
            QCOMPARE(h.termRecords(view)->sql(), QString());
    }

    // The current row stays the same call, by its Id, across every re-read:
    // one the agent picks while the view is read, and the one a result edit
    // changed, even when the edit moves it in the sort.
    void currentRowKeptById() {
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        HistoryArea& h = main->history();
        main->setEditCalledData(new TfmEditCalledData(main.get()));
        showTab(*main, u"통화내역"_s);
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main.get()));
        const qulonglong thread = threadOf(*main);
        Connection locker;
        QVERIFY(SandboxEnv::openCompany(locker));
        QVERIFY(locker.execute(u"LOCK TABLES called WRITE;"_s));
        QTest::keyClick(main.get(), Qt::Key_F5);
        QVERIFY(running(thread));
        const QPoint third = h.G1_Called->visualRect(h.historyModel(HistoryView::Called)->index(2, 1)).center();
        QTest::mouseClick(h.G1_Called->viewport(), Qt::LeftButton, {}, third);
        QCOMPARE(h.Q1_Called->recNo(), 3);
        const QString picked = h.Q1_Called->value(u"Id"_s);
        QVERIFY(locker.execute(u"UNLOCK TABLES;"_s));
        QVERIFY(settled(*main));
        QCOMPARE(h.Q1_Called->value(u"Id"_s), picked);
        QCOMPARE(h.Q1_Called->recNo(), 3);

        // Sorted by result name, a call given another result moves; the agent stays on it.
        clickHeader(*main, column(*main, 0, u"resultStr"_s));
        QVERIFY(settled(*main));
        h.G1_Called->setCurrentIndex(h.historyModel(HistoryView::Called)->index(0, 0));
        const QString id = h.Q1_Called->value(u"Id"_s);
        editCurrentRow(*main, [](TfmEditCalledData& dialog) {
            dialog.bn[5]->click(); // 부재: sorts after every other name here
            dialog.bnOK->click();
        });
        QCOMPARE(scalar(u"SELECT result FROM called WHERE Id=%1;"_s.arg(id)), u"6"_s);
        QVERIFY(h.Q1_Called->recNo() > 1);
        QCOMPARE(h.Q1_Called->value(u"Id"_s), id);
        QCOMPARE(platform.messages, QStringList());
    }

    // A view whose session was lost runs again on a new one; statements that
    // fail for other reasons still show the statement, and the preset the
    // library's text.
    void lostSessionIsReopenedForQueries() {
        TestPlatform platform;
        auto main = openMain();
        QVERIFY(main);
        const int rows = main->history().Q1_Called->rowCount();
        QVERIFY(rows > 0);
        QVERIFY(!main->C1().execute(u"KILL CONNECTION_ID();"_s));
        main->history().QueryAll();
        QVERIFY(settled(*main));
        QCOMPARE(platform.messages, QStringList());
        QCOMPARE(main->history().Q1_Called->rowCount(), rows);

        main->C1().close(); // closed on purpose: nothing reopens it
        main->history().QueryAll();
        QVERIFY(settled(*main));
        QCOMPARE(platform.messages, (QStringList{DbFailure::viewFailed(main->history().Q1_Called->sql()),
                                                 DbFailure::viewFailed(main->history().Q1_Ring->sql()),
                                                 DbFailure::viewFailed(main->history().Q1_SMS->sql())}));
        // A failed view shows no rows.
        QCOMPARE(main->history().Q1_Called->rowCount(), 0);

        platform.messages.clear();
        const QDate from = main->history().dpSMSFrom->date();
        choose(main->history().cbTerm_SMS, 0);
        QVERIFY(settled(*main));
        QCOMPARE(platform.messages.size(), 1);
        QVERIFY(!platform.messages[0].startsWith(u"SELECT"_s));
        QCOMPARE(main->history().dpSMSFrom->date(), from);
        QCOMPARE(main->history().termRecords(HistoryView::SMS)->sql(), QString());
        QVERIFY(main->isVisible());
    }
};

QTEST_MAIN(TestHistory)
#include "test_history.moc"
