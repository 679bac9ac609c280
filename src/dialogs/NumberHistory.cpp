/*
 * Shows one number's past in a grid, as a window beside the main one that stays usable while it
 * reads. historyColumns sets the six columns, with the memo the only one that stretches. The
 * constructor puts a RecordSet on the lookup database's connection and a HistoryModel over it,
 * then binds them to the grid. showNumber turns the typed text into its stored forms, builds the
 * statement with a row limit and starts reading. The RecordSet's completed signal calls answered,
 * which writes the count under the grid.
 */
#include "dialogs/NumberHistory.h"

#include "records/LookupConnection.h"
#include "records/PastStatements.h"
#include "records/RecordSet.h"
#include "util/Develop.h"
#include "widgets/HistoryGrid.h"
#include "widgets/HistoryModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

std::vector<GridColumn> historyColumns() {
    // Columns are centred unless told otherwise.
    const auto column = [](const char16_t* caption, const char* field, int width, bool centred = true) {
        GridColumn c;
        c.caption = QString::fromUtf16(caption);
        c.field = QLatin1String(field);
        c.width = width;
        c.centred = centred;
        return c;
    };
    // Left-aligned, and the only column that takes spare width.
    GridColumn memo = column(u"메모·내용", "memo", 360, false);
    memo.stretch = true;
    return {column(u"구분", "kind", 50),     column(u"일시", "datetime1", 130), column(u"상담원", "ucode", 80),
            column(u"결과", "resultStr", 90), column(u"통화초", "calltime", 60),  memo};
}

} // namespace

TfmNumberHistory::TfmNumberHistory(LookupConnection& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_records(new RecordSet(db.connection(), this)),
      m_model(new HistoryModel(*m_records, historyColumns(), m_records)) {
    setObjectName(u"fmNumberHistory"_s);
    setWindowTitle(u"번호 이력"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The window does not block the main window while it is open.
    setModal(false);
    resize(860, 520);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    G3 = new QTableView(this);
    G3->setObjectName(u"G3"_s);
    G3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    G3->setSelectionBehavior(QAbstractItemView::SelectRows);
    G3->setWordWrap(false);
    G3->verticalHeader()->setVisible(false);
    G3->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    G3->verticalHeader()->setDefaultSectionSize(24);
    HistoryGrid::bind(G3, m_model);
    layout->addWidget(G3, 1);
    lbCount = new QLabel(this);
    lbCount->setObjectName(u"lbCount"_s);
    lbCount->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbCount);

    // The read runs beside the window; its end reaches answered through this signal.
    connect(m_records, &RecordSet::completed, this, &TfmNumberHistory::answered);
}

TfmNumberHistory::~TfmNumberHistory() = default;

QString TfmNumberHistory::titleFor(const QString& number) {
    return u"번호 이력 – "_s + AddToHiphone(TransNumber(number));
}

QString TfmNumberHistory::countText(qint64 total, int shown) {
    // A fixed English locale groups thousands with commas whatever the system locale: 1234 becomes
    // "1,234".
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    // Example: total 1234, shown 500 gives the cut form; total 12, shown 12 gives the plain one.
    if (total > shown)
        return u"전체 %1건 중 최근 %2건"_s.arg(c.toString(total), c.toString(shown));
    return u"전체 %1건"_s.arg(c.toString(total));
}

bool TfmNumberHistory::showNumber(const QString& number, const QString& ucode) {
    const QStringList forms = PastStatements::storedForms(number);
    // No stored form means no digits: the window is left as it was and not shown.
    if (forms.isEmpty())
        return false;
    // Another number's rows never stand under this number's title, not even
    // while this one's are read.
    if (forms.first() != m_number)
        m_records->close();
    // The first stored form is the number kept and shown in the title.
    m_number = forms.first();
    setWindowTitle(titleFor(m_number));
    lbCount->setText(u"불러오는 중…"_s);
    // A number read before is replaced: its rows never show under this title.
    m_records->setSql(PastStatements::numberHistory(Statements::escaperFor(m_db.use()), ucode, forms, kLimit));
    m_records->load();
    // Also brings an already open window forward and gives it focus.
    show();
    raise();
    activateWindow();
    return true;
}

void TfmNumberHistory::answered(bool ok) {
    // A cancelled read keeps its rows and leaves the count label empty.
    if (!ok) {
        if (!m_records->wasCancelled())
            m_records->close(); // a failed reading shows no rows
        lbCount->setText(m_records->wasCancelled() ? QString() : u"이력을 불러오지 못했습니다"_s);
        return;
    }
    // The count of all rows comes from the total column of the first row; with no rows it is 0.
    const qint64 total = m_records->rowCount() > 0 ? m_records->intValue(0, m_records->columnIndex(u"total"_s)) : 0;
    lbCount->setText(countText(total, m_records->rowCount()));
}
