// The history tabs and the result dialog offscreen, without a company
// database: layout, failing statements, the sort alternation, change marks.
#include "app/Main.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/MessagePanel.h"
#include "panels/TopBar.h"
#include "support/TestPlatform.h"
#include "dialogs/EditCalledData.h"
#include "widgets/HistoryModel.h"
#include "records/Connection.h"
#include "records/DbFailure.h"
#include "records/RecordSet.h"
#include "support/ClosedPort.h"
#include "util/AgentSession.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QStringList captions(const QTableView* grid) {
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Chooses an item the way the agent does.
void choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

class TestHistoryWindow : public QObject {
    Q_OBJECT

    AgentSession m_session; // the signed-in agent the windows are given

    // Waits until the window's connection has answered everything asked of it.
    static bool settled(TfmMain& main) {
        return QTest::qWaitFor([&main] { return !main.C1().busy(); }, 10000);
    }

    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        QDir::setCurrent(m_dir.path());
        // No company database and no phone link: every statement fails.
        m_session.MyHost = u"127.0.0.1"_s;
        qputenv("QUORVEL_DB_PORT", QByteArray::number(closedPort()));
        qputenv("QUORVEL_LINK_PORT", QByteArray::number(closedPort()));
        m_session.MyUCode = u"A1001"_s;
    }

    void gridsAndBars() {
        TestPlatform platform;
        TfmMain main(m_session);
        QCOMPARE(main.history().PageControl->currentIndex(), 0);
        QCOMPARE(captions(main.history().G1_Called),
                 (QStringList{u"#"_s, u"일자"_s, u"시간"_s, u"전화번호"_s, u"상담초"_s, u"녹취화일"_s,
                              u"콜결과"_s, u"콜메모"_s}));
        QCOMPARE(captions(main.history().G1_Ring),
                 (QStringList{u"#"_s, u"수신일자"_s, u"수신시간"_s, u"전화번호"_s, u"최근호출일시"_s,
                              u"최근결과"_s, u"콜메모"_s, u"확인"_s}));
        QCOMPARE(captions(main.history().G1_SMS),
                 (QStringList{u"#"_s, u"수신일자"_s, u"수신시간"_s, u"전화번호"_s, u"최근호출일시"_s,
                              u"최근결과"_s, u"문자내용"_s, u"확인"_s}));
        // Widths of the fixed columns; the stretching ones take what is left.
        const QList<int> calledWidths{60, -1, 60, 100, 60, 260, -1, -1};
        const QList<int> incomingWidths{60, -1, 60, 100, 140, 70, -1, 60};
        const QList<std::pair<QTableView*, QList<int>>> grids{{main.history().G1_Called, calledWidths},
                                                              {main.history().G1_Ring, incomingWidths},
                                                              {main.history().G1_SMS, incomingWidths}};
        for (const auto& [grid, widths] : grids) {
            for (int c = 0; c < widths.size(); ++c) {
                if (widths[c] > 0)
                    QCOMPARE(grid->columnWidth(c), widths[c]);
            }
            QCOMPARE(grid->horizontalHeader()->height(), HistoryArea::kGridHeaderHeight);
            QCOMPARE(grid->verticalHeader()->defaultSectionSize(), HistoryArea::kGridRowHeight);
            QCOMPARE(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
            QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
            QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        }
        // The memo columns stretch; the talk seconds and message text are not centred.
        QCOMPARE(main.history().G1_Called->horizontalHeader()->sectionResizeMode(7), QHeaderView::Stretch);
        QCOMPARE(main.history().G1_SMS->horizontalHeader()->sectionResizeMode(6), QHeaderView::Stretch);
        QVERIFY(!main.history().historyModel(HistoryView::Called)->columns()[4].centred);
        QVERIFY(!main.history().historyModel(HistoryView::SMS)->columns()[6].centred);
        QVERIFY(main.history().historyModel(HistoryView::Called)->columns()[7].centred);

        const QStringList periods{u"오늘"_s,   u"어제"_s,   u"그제"_s,  u"이번주"_s,
                                  u"지난주"_s, u"이번달"_s, u"지닌달"_s};
        for (QComboBox* box :
             {main.history().cbTerm_Called, main.history().cbTerm_Ring, main.history().cbTerm_SMS}) {
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            QCOMPARE(items, periods);
            QCOMPARE(box->currentIndex(), -1);
            QCOMPARE(box->width(), 90);
        }
        QCOMPARE(main.history().cbResult_Called->count(), 0);
        QVERIFY(!main.history().bnEdit_Called->isEnabled());

        // The customer list: its bar and empty grid, with the id column hidden.
        auto* page = main.history().PageControl->widget(0);
        for (const char* name : {"cbResult_UserData", "bnSearch_CallData", "bnEdit_UserData",
                                 "bnDelete_UserData", "bnDone_UserData"})
            QVERIFY2(page->findChild<QWidget*>(QLatin1String(name)), name);
        QVERIFY(page->findChild<QRadioButton*>(u"rbOpen_UserData"_s)->isChecked());
        QCOMPARE(main.history().G1_UserData->model()->rowCount(), 0);
        QCOMPARE(captions(main.history().G1_UserData).size(), 12);
        QVERIFY(main.history().G1_UserData->isColumnHidden(1));
    }

    // A failing view shows its own statement and stays empty; QueryAll goes on.
    void failingViewsShowTheirStatements() {
        TestPlatform platform;
        TfmMain main(m_session);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.history().QueryAll();
        QVERIFY(settled(main));
        QCOMPARE(platform.messages, (QStringList{DbFailure::viewFailed(main.history().Q1_Called->sql()),
                                                 DbFailure::viewFailed(main.history().Q1_Ring->sql()),
                                                 DbFailure::viewFailed(main.history().Q1_SMS->sql())}));
        // One Korean sentence with what to do, then the statement as it ran.
        for (const QString& text : platform.messages) {
            const QString sentence = text.section(u"\n\n"_s, 0, 0);
            const QString statement = text.section(u"\n\n"_s, 1);
            QVERIFY2(sentence.contains(u"불러오지 못했습니다"_s) && sentence.contains(u"F5"_s), qPrintable(text));
            QVERIFY2(statement.startsWith(u"SELECT "_s) && statement.contains(u"'A1001'"_s), qPrintable(text));
        }
        for (RecordSet* set : {main.history().Q1_Called, main.history().Q1_Ring, main.history().Q1_SMS}) {
            QVERIFY(!set->isOpen());
            QCOMPARE(set->rowCount(), 0);
        }
        QVERIFY(!main.history().bnEdit_Called->isEnabled());
        QCOMPARE(main.windowTitle(), u"Quorvel"_s);
    }

    // A failing preset goes to the default error report with the library's
    // text; the dates stay and the preset's statement is emptied.
    void failingPresetIsReported() {
        TestPlatform platform;
        TfmMain main(m_session);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QDate from = main.history().dpRingFrom->date();
        const QDate to = main.history().dpRingTo->date();
        choose(main.history().cbTerm_Ring, 4);
        QVERIFY(settled(main));
        QCOMPARE(platform.messages.size(), 1);
        QVERIFY(!platform.messages[0].startsWith(u"SELECT"_s));
        QCOMPARE(platform.messages[0], main.history().termRecords(HistoryView::Ring)->lastError());
        QCOMPARE(platform.messages[0], u"데이터베이스에 연결되어 있지 않습니다."_s); // no database here
        QCOMPARE(main.history().termRecords(HistoryView::Ring)->sql(), QString());
        QCOMPARE(main.history().dpRingFrom->date(), from);
        QCOMPARE(main.history().dpRingTo->date(), to);
        QCOMPARE(main.history().cbTerm_Ring->currentIndex(), 4);
    }

    // Only the outgoing calls' date boxes query on a change, and only once the
    // window is up; the other views wait for the next QueryAll.
    void dateChangesQueryOnlyTheCalls() {
        TestPlatform platform;
        TfmMain main(m_session);
        QVERIFY(platform.messages.isEmpty()); // creation set the dates without querying
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.history().dpRingFrom->setDate(QDate(2024, 5, 1));
        main.history().dpSMSTo->setDate(QDate(2024, 5, 1));
        QVERIFY(settled(main));
        QVERIFY(platform.messages.isEmpty());
        main.history().dpCalledFrom->setDate(QDate(2024, 5, 1));
        QVERIFY(settled(main));
        QCOMPARE(platform.messages.size(), 1);
        QVERIFY(platform.messages[0].contains(u"date BETWEEN '2024-05-01' AND '"_s));
        main.history().cbResult_Called->addItems({u"전체"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s});
        QCOMPARE(platform.messages.size(), 1); // filling the box is not a choice
        choose(main.history().cbResult_Called, 3);
        QVERIFY(settled(main));
        QCOMPARE(platform.messages.size(), 2);
        QVERIFY(platform.messages[1].endsWith(u"  AND C.result=3 ORDER BY Id ASC;"_s));
    }

    // The direction alternates on every header click, whichever column; the
    // header's arrow shows the order in force.
    void headerClickSort() {
        TestPlatform platform;
        TfmMain main(m_session);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QList<std::pair<int, QString>> clicks{
            {0, u"ORDER BY Id asc;"_s},       {0, u"ORDER BY Id desc;"_s},
            {1, u"ORDER BY date asc;"_s},     {6, u"ORDER BY resultStr desc;"_s},
            {4, u"ORDER BY calltime asc;"_s}, {7, u"ORDER BY note desc;"_s},
        };
        QCOMPARE(main.history().Id_Called_Sort, u"ASC"_s);
        QHeaderView* header = main.history().G1_Called->horizontalHeader();
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        for (const auto& [column, tail] : clicks) {
            QVERIFY(!header->isSectionHidden(column));
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
            QVERIFY2(main.history().Q1_Called->sql().endsWith(u"'  "_s + tail),
                     qPrintable(main.history().Q1_Called->sql()));
            QCOMPARE(header->sortIndicatorSection(), column);
            QCOMPARE(header->sortIndicatorOrder(),
                     tail.contains(u"desc"_s) ? Qt::DescendingOrder : Qt::AscendingOrder);
        }
        QCOMPARE(main.history().Key_Called_Sort, u"note"_s);
        QCOMPARE(main.history().Id_Called_Sort, u"desc"_s);
    }

    void dialogLayout() {
        TfmEditCalledData dialog;
        QCOMPARE(dialog.size(), QSize(540, 271));
        QCOMPARE(dialog.windowTitle(), u"결과수정"_s);
        QStringList texts;
        for (QPushButton* b : dialog.bn)
            texts << b->text();
        QCOMPARE(texts, (QStringList{u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"결번"_s, u"부재"_s}));
        QCOMPARE(dialog.lbNumber->text(), u"-"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The two bottom buttons stand side by side in the middle.
        const int left = dialog.bnOK->geometry().left();
        const int right = dialog.pnMenu->width() - dialog.bnCancel->geometry().right() - 1;
        QVERIFY2(qAbs(left - right) <= 2, qPrintable(u"%1 %2"_s.arg(left).arg(right)));
        // The current result's green button is as wide as its neighbours,
        // whatever its caption.
        for (int shown : {5, 1, 6}) {
            dialog.SetResultBtn(shown);
            QApplication::processEvents();
            QStringList widths;
            for (QPushButton* b : dialog.bn)
                widths << QString::number(b->width());
            widths.removeDuplicates();
            QVERIFY2(widths.size() == 1 || (widths.size() == 2 && qAbs(widths[0].toInt() - widths[1].toInt()) <= 1),
                     qPrintable(widths.join(u' ')));
        }
    }

    void resultButtonColours_data() {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("green");
        QTest::newRow("result 1") << 1 << 1;
        QTest::newRow("result 6") << 6 << 6;
        QTest::newRow("no result") << 0 << 0;
        QTest::newRow("outside 1 to 6") << 7 << 0;
        QTest::newRow("negative") << -1 << 0;
    }
    void resultButtonColours() {
        QFETCH(int, shown);
        QFETCH(int, green);
        TfmEditCalledData dialog;
        dialog.SetResultBtn(3);
        dialog.SetResultBtn(shown);
        for (int n = 1; n <= 6; ++n) {
            const QColor face =
                dialog.bn[static_cast<std::size_t>(n - 1)]->property("faceColor").value<QColor>();
            QCOMPARE(face == TfmEditCalledData::green(), n == green);
        }
    }

    // Filling the dialog before it shows is not an edit; a result button or
    // any memo change is, even one that restores the text or repeats the result.
    void changeMarks() {
        TfmEditCalledData dialog;
        dialog.mmNote->setPlainText(u"메모"_s);
        dialog.SetResultBtn(2);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.chosenResult(), 0);
        QVERIFY(!dialog.memoChanged());
        QVERIFY(!dialog.bnOK->isEnabled());

        dialog.bn[1]->click(); // the green one again
        QCOMPARE(dialog.chosenResult(), 2);
        QVERIFY(dialog.bnOK->isEnabled());
        QVERIFY(!dialog.memoChanged());
        dialog.bn[4]->click();
        QCOMPARE(dialog.chosenResult(), 5);
        QCOMPARE(dialog.bn[4]->property("faceColor").value<QColor>(), TfmEditCalledData::green());
        QVERIFY(!dialog.bn[1]->property("faceColor").isValid());
        dialog.hide();

        dialog.show(); // a new showing clears both marks
        QCOMPARE(dialog.chosenResult(), 0);
        QVERIFY(!dialog.bnOK->isEnabled());
        QTest::keyClick(dialog.mmNote, Qt::Key_X);
        QTest::keyClick(dialog.mmNote, Qt::Key_Backspace);
        QCOMPARE(dialog.mmNote->toPlainText(), u"메모"_s);
        QVERIFY(dialog.memoChanged());
        QVERIFY(dialog.bnOK->isEnabled());
    }

    void closingGivesCancel_data() {
        QTest::addColumn<bool>("byCloseIcon");
        QTest::newRow("취소") << false;
        QTest::newRow("close icon") << true;
    }
    void closingGivesCancel() {
        QFETCH(bool, byCloseIcon);
        TfmEditCalledData dialog;
        QTimer::singleShot(0, &dialog, [&] {
            dialog.bn[0]->click();
            if (byCloseIcon)
                dialog.close();
            else
                dialog.bnCancel->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }

    // A memo the database cannot carry is refused at "확인": the dialog stays
    // open with the text, and a Korean message says why.
    void emojiMemoRefusedAtOk() {
        TestPlatform platform;
        TfmEditCalledData dialog;
        bool stillOpen = false;
        QTimer::singleShot(0, &dialog, [&] {
            dialog.mmNote->setPlainText(u"고객 만족 😀"_s);
            dialog.bnOK->click();
            stillOpen = dialog.isVisible();
            dialog.mmNote->setPlainText(u"고객 만족"_s);
            dialog.bnOK->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(stillOpen);
        QCOMPARE(platform.messages.size(), 1);
        QVERIFY(platform.messages[0].contains(u"😀"_s));
        QVERIFY(platform.messages[0].contains(u"저장할 수 없는"_s));
    }
};

QTEST_MAIN(TestHistoryWindow)
#include "test_history_window.moc"
