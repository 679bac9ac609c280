// "엑셀출력" of the history views against the sandbox company database: the
// workbook read back by another program's reader equals the grid, and 취소
// leaves the file that was there.
#include "SandboxEnv.h"
#include "app/Main.h"
#include "panels/HistoryArea.h"
#include "records/Connection.h"
#include "records/RecordSet.h"
#include "support/ClosedPort.h"
#include "support/TestPlatform.h"
#include "util/AgentSession.h"
#include "widgets/ExportProgress.h"
#include "widgets/HistoryModel.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kAgent = u"T9xprt"_s; // a few rows of every kind
const QString kBig = u"T9xbig"_s;   // enough rows for an export to take a while

QJsonObject readBack(const QString& path) {
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {qEnvironmentVariable("QUORVEL_SOURCE_DIR") + u"/tests/support/read_xlsx.py"_s, path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What the reader should find for a grid cell: its value and data type.
std::pair<QString, QString> expectedCell(const HistoryModel& model, int row, int column) {
    const GridColumn& def = model.columns()[static_cast<std::size_t>(column)];
    QString text = model.fullText(row, column);
    text.replace(u"\r\n"_s, u"\n"_s);
    switch (def.show) {
    case GridColumn::Show::RowNumber:
        return {text, u"n"_s};
    case GridColumn::Show::Date:
        return {text + u"T00:00:00"_s, u"d"_s};
    case GridColumn::Show::Time:
        return {text + u":00"_s, u"d"_s};
    case GridColumn::Show::Check: {
        const QVariant state = model.data(model.index(row, column), Qt::CheckStateRole);
        if (!state.isValid())
            return {QString(), QString()};
        return {state.value<Qt::CheckState>() == Qt::Checked ? u"True"_s : u"False"_s, u"b"_s};
    }
    default:
        break;
    }
    if (text.isEmpty())
        return {QString(), QString()};
    if (def.moment)
        return {text.replace(u' ', u'T'), u"d"_s};
    if (def.field == u"calltime"_s)
        return {text, u"n"_s};
    return {text, u"s"_s};
}

} // namespace

class TestHistoryExport : public QObject {
    Q_OBJECT

    AgentSession m_session;
    QTemporaryDir m_dir;
    Connection m_db;
    QDate m_today;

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
            exec(u"DELETE FROM %1 WHERE ucode IN ('%2','%3');"_s.arg(QLatin1String(table), kAgent, kBig));
    }

    // The main window signed in as `agent`, its three views read for the last ten days.
    std::unique_ptr<TfmMain> openMain(const QString& agent) {
        m_session.MyUCode = agent;
        auto main = std::make_unique<TfmMain>(m_session);
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()) ||
            !QTest::qWaitFor([&main] { return main->databaseReady(); }, 10000))
            return nullptr;
        HistoryArea& h = main->history();
        for (QDateEdit* from : {h.dpCalledFrom, h.dpRingFrom, h.dpSMSFrom}) {
            const QSignalBlocker block(from);
            from->setDate(m_today.addDays(-10));
        }
        for (QDateEdit* to : {h.dpCalledTo, h.dpRingTo, h.dpSMSTo}) {
            const QSignalBlocker block(to);
            to->setDate(m_today);
        }
        h.QueryAll();
        if (!QTest::qWaitFor([&main] { return !main->C1().busy(); }, 60000))
            return nullptr;
        return main;
    }

private slots:
    void initTestCase() {
        QUORVEL_REQUIRE_SANDBOX();
        if (!QFile::exists(u"/usr/bin/python3"_s))
            QSKIP("python3 with openpyxl reads the workbooks back");
        QDir::setCurrent(m_dir.path());
        m_session.CurDir = m_dir.path();
        m_session.MyHost = SandboxEnv::host();
        qputenv("QUORVEL_DB_PORT", QByteArray::number(SandboxEnv::companyPort()));
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(closedPort()));
        QVERIFY2(SandboxEnv::openCompany(m_db), qPrintable(m_db.lastError()));
        RecordSet today(m_db);
        today.setSql(u"SELECT CURDATE();"_s);
        QVERIFY(today.open());
        m_today = today.dateValue(0, 0);
        removeFixtures();

        // Hangul with the rare syllables, quotes, a line break, a zero-second call.
        const QStringList notes{u"웻지감자 둘쨰날 똠"_s, u"첫 줄\\r\\n둘째 줄"_s, u"O''Neil \"따옴표\" 100%"_s,
                                QString()};
        for (int i = 0; i < notes.size(); ++i) {
            QVERIFY(exec(u"INSERT INTO called (ucode,date,time,number,calltime,recfile,result,note) VALUES "
                         "('%1',CURDATE()-INTERVAL %2 DAY,'%3','0105558%4',%5,'rec_%4.mp3',%6,'%7');"_s.arg(kAgent)
                             .arg(i)
                             .arg(QTime(9, 5, 7).addSecs(i * 3671).toString(u"HH:mm:ss"_s))
                             .arg(i, 3, 10, QLatin1Char('0'))
                             .arg(i == 3 ? 0 : 30 + i * 61)
                             .arg(i + 1)
                             .arg(notes.at(i))));
        }
        for (int i = 0; i < 3; ++i) {
            // The first numbers were called (a latest call to show); the last never.
            QVERIFY(exec(u"INSERT INTO ring (ucode,date,time,number) VALUES "
                         "('%1',CURDATE()-INTERVAL %2 DAY,'1%2:11:12','0105558%3');"_s.arg(kAgent)
                             .arg(i)
                             .arg(i == 2 ? 999 : i, 3, 10, QLatin1Char('0'))));
            QVERIFY(exec(u"INSERT INTO sms (ucode,date,time,number,content,done) VALUES "
                         "('%1',CURDATE()-INTERVAL %2 DAY,'18:0%2:00','0105558%3','문자 %2 똠\\n둘쨰 줄',%4);"_s
                             .arg(kAgent)
                             .arg(i)
                             .arg(i == 2 ? 999 : i, 3, 10, QLatin1Char('0'))
                             .arg(i % 2)));
        }
        // 100,000 calls of today for the cancel.
        const QString digit = u"(SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL "
                              "SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL "
                              "SELECT 8 UNION ALL SELECT 9)"_s;
        QVERIFY(exec(u"INSERT INTO called (ucode,date,time,number,calltime,recfile,result,note) "
                     "SELECT '%1',CURDATE(),'10:00:00',CONCAT('010',a.d,b.d,c.d,e.d,f.d),a.d*10+b.d,"
                     "'rec.mp3',1,'메모 웻지감자' FROM %2 a,%2 b,%2 c,%2 e,%2 f;"_s.arg(kBig, digit)));
    }

    void cleanupTestCase() { removeFixtures(); }

    // Each view's workbook: the tab's name on the sheet and in the proposed
    // file, the grid's captions, and every cell as the grid shows it, with
    // days and times as dates, counts and seconds as numbers, ticks as true
    // or false and texts whole (line breaks kept, Hangul exact).
    void workbookEqualsTheGrid_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("tab");
        QTest::newRow("통화내역") << int(HistoryView::Called) << u"통화내역"_s;
        QTest::newRow("수신전화") << int(HistoryView::Ring) << u"수신전화"_s;
        QTest::newRow("수신문자") << int(HistoryView::SMS) << u"수신문자"_s;
    }
    void workbookEqualsTheGrid() {
        QFETCH(int, view);
        QFETCH(QString, tab);
        TestPlatform platform;
        auto main = openMain(kAgent);
        QVERIFY(main);
        HistoryArea& h = main->history();
        const auto v = static_cast<HistoryView>(view);
        const HistoryModel& model = *h.historyModel(v);
        QVERIFY(model.rowCount() >= 3);
        h.PageControl->setCurrentIndex(view + 1);

        const QString path = m_dir.filePath(tab + u".xlsx"_s);
        platform.nextSaveFileName = path;
        QPushButton* excel = h.excelButton(v);
        QVERIFY(excel->isEnabled());
        QTest::mouseClick(excel, Qt::LeftButton);
        QCOMPARE(platform.saveDialogProposals,
                 QStringList{QDir::toNativeSeparators(m_dir.filePath(u"%1_%2_%3.xlsx"_s.arg(
                     tab, m_today.addDays(-10).toString(Qt::ISODate), m_today.toString(Qt::ISODate))))});
        QTRY_COMPARE_WITH_TIMEOUT(platform.messages,
                                  QStringList{u"엑셀 파일을 저장했습니다.\n%1"_s.arg(QDir::toNativeSeparators(path))},
                                  20000);
        QVERIFY(excel->isEnabled());

        const QJsonArray sheets = readBack(path).value(u"sheets"_s).toArray();
        QCOMPARE(sheets.size(), 1);
        const QJsonObject sheet = sheets.at(0).toObject();
        QCOMPARE(sheet.value(u"name"_s).toString(), tab);
        QCOMPARE(sheet.value(u"freeze"_s).toString(), u"A2"_s);
        QCOMPARE(sheet.value(u"filter"_s).toString(), u"A1:H%1"_s.arg(model.rowCount() + 1));
        const QJsonArray rows = sheet.value(u"rows"_s).toArray();
        QCOMPARE(rows.size(), model.rowCount() + 1);
        for (int c = 0; c < model.columnCount(); ++c)
            QCOMPARE(rows.at(0).toArray().at(c).toObject().value(u"v"_s).toString(),
                     model.headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model.rowCount(); ++r) {
            const QJsonArray cells = rows.at(r + 1).toArray();
            for (int c = 0; c < model.columnCount(); ++c) {
                const auto [value, type] = expectedCell(model, r, c);
                const QJsonObject cell = cells.at(c).toObject();
                QCOMPARE(cell.value(u"v"_s).toString(), value);
                if (!type.isEmpty())
                    QCOMPARE(cell.value(u"t"_s).toString(), type);
            }
        }
    }

    // 취소 while the rows are copied and while the workbook is written: the
    // older file stays byte for byte, nothing else is left in the folder, no
    // box is shown, and the button can be pressed again.
    void cancelKeepsTheOldFile() {
        TestPlatform platform;
        platform.setScreenSize(QSize(1366, 768));
        auto main = openMain(kBig);
        QVERIFY(main);
        HistoryArea& h = main->history();
        QCOMPARE(h.Q1_Called->rowCount(), 100000);
        h.PageControl->setCurrentIndex(1);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"통화내역.xlsx"_s);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the workbook of yesterday");
        old.close();

        ExportProgress* progress = h.exportProgress(HistoryView::Called);
        QPushButton* cancel = progress->cancelButton();
        // While the rows are copied: the copy runs a slice per turn of the event loop.
        platform.nextSaveFileName = path;
        QTest::mouseClick(h.excelButton(HistoryView::Called), Qt::LeftButton);
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->label()->text(), u"엑셀 저장 중… 0%"_s);
        QVERIFY(!h.excelButton(HistoryView::Called)->isEnabled());
        // On a 1366 screen the progress takes the export button's place and
        // the bar keeps 결과수정 and the progress whole.
        QApplication::processEvents();
        if (qEnvironmentVariableIsSet("QUORVEL_KEEP_SHOTS"))
            h.bnEdit_Called->parentWidget()->grab().save(QDir::temp().filePath(u"export-bar-1366.png"_s));
        QVERIFY(!h.excelButton(HistoryView::Called)->isVisible());
        QVERIFY(h.bnEdit_Called->isVisible());
        QVERIFY(h.bnEdit_Called->parentWidget()->rect().contains(h.bnEdit_Called->geometry()));
        QVERIFY(progress->label()->width() >= progress->label()->sizeHint().width());
        QVERIFY(cancel->width() >= cancel->sizeHint().width());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!progress->isRunning());
        QVERIFY(!progress->isVisible());

        // While the workbook is written on its own thread.
        platform.nextSaveFileName = path;
        QTest::mouseClick(h.excelButton(HistoryView::Called), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(progress->label()->text() != u"엑셀 저장 중… 0%"_s, 20000);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!progress->isRunning(), 20000);
        QVERIFY(!progress->isVisible());
        QCOMPARE(bytesOf(path), QByteArray("the workbook of yesterday"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"통화내역.xlsx"_s});
        QCOMPARE(platform.messages, QStringList());
        QVERIFY(h.excelButton(HistoryView::Called)->isEnabled());
        QVERIFY(h.excelButton(HistoryView::Called)->isVisible());
    }
};

QTEST_MAIN(TestHistoryExport)
#include "test_history_export.moc"
