// The history area's pages and their filter bars.
#include "widgets/Widgets.h"
#include "panels/HistoryArea.h"
#include "widgets/PanelParts.h"
#include "widgets/SideScrollBar.h"
#include "widgets/HistoryGrid.h"
#include "widgets/HistoryModel.h"
#include "widgets/LoadProgress.h"
#include "widgets/ExportProgress.h"
#include "records/RecordSet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Widgets;

namespace {

// A small magnifier for the icon-only search button.
QIcon searchIcon() {
    // Draws on a transparent 16×16 pixmap: a 2-pixel dark grey circle 8.5 across near the top
    // left, and a handle from its lower right edge to the corner, smoothed by antialiasing.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    painter.drawEllipse(QRectF(2, 2, 8.5, 8.5));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return QIcon(pixmap);
}

// The names of one view's controls, written whole so that each is found by grep.
struct ViewNames {
    const char16_t* page;
    const char16_t* bar;
    const char16_t* term;
    const char16_t* from;
    const char16_t* to;
    const char16_t* grid;
    const char16_t* done; // none on the outgoing calls
};

// Maps a view to its controls' object names. SMS breaks out of the switch to the last return, so
// SMS and any value the cases do not name get the SMS names. Only the outgoing calls leave `done`
// null, and buildHistoryPage reads it only for the other views.
ViewNames viewNames(HistoryView view) {
    switch (view) {
    case HistoryView::Called:
        return {u"tsCalled", u"pnFilter_Called", u"cbTerm_Called", u"dpCalledFrom", u"dpCalledTo", u"G1_Called",
                nullptr};
    case HistoryView::Ring:
        return {u"tsRing", u"pnFilter_Ring", u"cbTerm_Ring", u"dpRingFrom", u"dpRingTo", u"G1_Ring", u"bnDone_ring"};
    case HistoryView::SMS:
        break;
    }
    return {u"tsSMS", u"pnFilter_SMS", u"cbTerm_SMS", u"dpSMSFrom", u"dpSMSTo", u"G1_SMS", u"bnDone_SMS"};
}

} // namespace

// Builds the customer list page: a fixed-height filter bar above a grid that fills the rest. The
// page is returned without a parent, for the caller to place. Q1_UserData is dereferenced here, so
// it must exist before this runs.
QWidget* HistoryArea::buildUserDataPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsUserData"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The customer list is laid out but has no data source: nothing here acts.
    auto* bar = makePanel(page, QStringLiteral("pnFilter_UserData"));
    bar->setFixedHeight(PanelParts::kBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 3, 3, 3);
    row->setSpacing(4);
    row->addWidget(PanelParts::barCaption(bar, QStringLiteral("보기조건")));
    row->addWidget(makeLabel(bar, QString(), QStringLiteral("최근결과")));
    auto* result = new QComboBox(bar);
    result->setObjectName(QStringLiteral("cbResult_UserData"));
    result->setFixedWidth(110);
    row->addWidget(result);
    auto* open = new QRadioButton(QStringLiteral("미완료만 보기"), bar);
    open->setObjectName(QStringLiteral("rbOpen_UserData"));
    open->setChecked(true);
    auto* all = new QRadioButton(QStringLiteral("전체자료보기"), bar);
    all->setObjectName(QStringLiteral("rbAll_UserData"));
    row->addWidget(open);
    row->addWidget(all);
    // The search button has no caption, only the drawn icon, and is square at the button height.
    QPushButton* search = makeButton(bar, QStringLiteral("bnSearch_CallData"), QString());
    search->setIcon(searchIcon());
    search->setFixedSize(PanelParts::kButtonHeight, PanelParts::kButtonHeight);
    row->addWidget(search);
    row->addStretch(1);
    // The three action buttons are made in one loop from name and caption pairs. Each gets the
    // fixed button size and sits right of the stretch.
    for (const auto& [name, caption] :
         {std::pair{"bnEdit_UserData", u"자료수정"}, std::pair{"bnDelete_UserData", u"자료삭제"},
          std::pair{"bnDone_UserData", u"완료처리"}}) {
        QPushButton* b = makeButton(bar, QLatin1String(name), QString::fromUtf16(caption));
        b->setFixedSize(PanelParts::kButtonWidth, PanelParts::kButtonHeight);
        row->addWidget(b);
    }
    // Nothing in this tab acts, so nothing invites a press: its inputs are
    // shown disabled (the radio buttons keep showing which one is chosen).
    for (QWidget* input : std::initializer_list<QWidget*>{result, open, all, search})
        input->setEnabled(false);
    // findChildren searches the whole bar, so this disables every push button in it, the three
    // action buttons included.
    for (QPushButton* b : bar->findChildren<QPushButton*>())
        b->setEnabled(false);
    layout->addWidget(new SideScrollBar(bar, page));
    // The model is parented to Q1_UserData, so it is deleted with the record set it reads.
    G1_UserData = makeGrid(page, QStringLiteral("G1_UserData"), kGridHeaderHeight, kGridRowHeight);
    HistoryGrid::bind(G1_UserData,
                      new HistoryModel(*Q1_UserData, HistoryGrid::userDataColumns(), Q1_UserData));
    layout->addWidget(G1_UserData, 1);
    return page;
}

// Builds one history view's page: a filter bar (period, date range, load and export progress,
// buttons) over the view's grid. It stores the widgets in the view's members and wires them. The
// view's integer value is set as the "view" property on both the page and the period box, so
// either widget alone tells which view it belongs to.
QWidget* HistoryArea::buildHistoryPage(HistoryView view) {
    const ViewNames names = viewNames(view);
    const QVariant tag = static_cast<int>(view);

    auto* page = new QWidget;
    page->setObjectName(QString::fromUtf16(names.page));
    page->setProperty("view", tag);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = makePanel(page, QString::fromUtf16(names.bar));
    bar->setFixedHeight(PanelParts::kBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 3, 3, 3);
    row->setSpacing(4);
    row->addWidget(PanelParts::barCaption(bar, QStringLiteral("보기조건")));
    row->addWidget(makeLabel(bar, QString(), QStringLiteral("기간")));
    auto* term = new QComboBox(bar);
    term->setObjectName(QString::fromUtf16(names.term));
    term->setFixedWidth(90);
    term->setProperty("view", tag);
    term->addItems({QStringLiteral("오늘"), QStringLiteral("어제"), QStringLiteral("그제"),
                    QStringLiteral("이번주"), QStringLiteral("지난주"), QStringLiteral("이번달"),
                    QStringLiteral("지닌달")});
    term->setCurrentIndex(-1); // no period is chosen at start
    // The two date boxes follow the period box with a "~" between them, reading "from ~ to".
    auto* from = makeDateBox(bar, QString::fromUtf16(names.from));
    auto* to = makeDateBox(bar, QString::fromUtf16(names.to));
    row->addWidget(term);
    row->addWidget(from);
    row->addWidget(makeLabel(bar, QString(), QStringLiteral("~")));
    row->addWidget(to);
    QTableView* grid = makeGrid(page, QString::fromUtf16(names.grid), kGridHeaderHeight, kGridRowHeight);
    // "불러오는 중… N건" with 취소 while the view's statement takes long; Esc in the grid stops it too.
    auto* progress = new LoadProgress(*parts(view).records, bar);
    progress->stopOnEscape(grid);
    // The bar's buttons make way for it while a view is read, so the bar
    // stays whole on a narrow screen.
    progress->replaceRightPart(true);

    // "엑셀출력" and, while it writes, "엑셀 저장 중… 45%" with 취소.
    auto* exporting = new ExportProgress(bar);
    // Indexed by the view's integer value, so the names must stay in the order of the enum's
    // values.
    static const char16_t* const excelNames[] = {u"bnExcel_Called", u"bnExcel_Ring", u"bnExcel_SMS"};
    QPushButton* excel = makeButton(bar, QString::fromUtf16(excelNames[static_cast<int>(view)]), QStringLiteral("엑셀출력"));
    excel->setFixedSize(PanelParts::kButtonWidth, PanelParts::kButtonHeight);
    // The button and its export progress are kept per view under the same index(view) slot.
    m_excel.at(index(view)) = excel;
    m_exports.at(index(view)) = exporting;

    // Stays null for the outgoing calls, whose bar has no confirm button, and is stored below only
    // for Ring and SMS.
    QPushButton* done = nullptr;
    // In both branches the progress widgets sit left of the stretch and the buttons right of it.
    // Only the outgoing calls add the call result box before them and the result edit button after
    // the excel button.
    if (view == HistoryView::Called) {
        row->addWidget(makeLabel(bar, QString(), QStringLiteral("콜결과")));
        cbResult_Called = new QComboBox(bar);
        cbResult_Called->setObjectName(QStringLiteral("cbResult_Called"));
        cbResult_Called->setFixedWidth(110);
        row->addWidget(cbResult_Called);
        row->addWidget(progress);
        row->addWidget(exporting);
        row->addStretch(1);
        row->addWidget(excel);
        bnEdit_Called = makeButton(bar, QStringLiteral("bnEdit_Called"), QStringLiteral("결과수정"));
        bnEdit_Called->setFixedSize(PanelParts::kButtonWidth, PanelParts::kButtonHeight);
        row->addWidget(bnEdit_Called);
    } else {
        row->addWidget(progress);
        row->addWidget(exporting);
        row->addStretch(1);
        row->addWidget(excel);
        done = makeButton(bar, QString::fromUtf16(names.done), QStringLiteral("확인처리"));
        done->setFixedSize(PanelParts::kButtonWidth, PanelParts::kButtonHeight);
        row->addWidget(done);
    }
    switch (view) {
    case HistoryView::Called:
        cbTerm_Called = term;
        dpCalledFrom = from;
        dpCalledTo = to;
        G1_Called = grid;
        break;
    case HistoryView::Ring:
        cbTerm_Ring = term;
        dpRingFrom = from;
        dpRingTo = to;
        bnDone_ring = done;
        G1_Ring = grid;
        break;
    case HistoryView::SMS:
        cbTerm_SMS = term;
        dpSMSFrom = from;
        dpSMSTo = to;
        bnDone_SMS = done;
        G1_SMS = grid;
        break;
    }
    // The grid gets stretch 1, so it takes all the height the fixed-height bar leaves.
    layout->addWidget(new SideScrollBar(bar, page));
    layout->addWidget(grid, 1);
    // Wiring comes last, after the switch above has stored this view's widgets in the members.
    wireHistoryView(view);
    return page;
}
