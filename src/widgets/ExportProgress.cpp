#include "widgets/ExportProgress.h"

#include "platform/Platform.h"
#include "records/ExportJob.h"
#include "records/RecordSet.h"
#include "util/Cp949Table.h"
#include "util/Develop.h"
#include "util/TextCodec.h"
#include "widgets/HistoryModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace GridExport {

// How one column of the sheet is made from the copied rows.
struct ColumnPlan {
    GridColumn::Show show;
    int slot; // position among the copied cells of a row, -1 when the statement lacks the column
};

// The cells a grid shows, copied out of a record set as its bytes (code page
// 949), so that a thread of its own can read them while the record set changes.
struct RowCopy {
    static constexpr int kSliceRows = 8192;
    struct Slice {
        std::string bytes;
        std::vector<quint32> ends; // per cell, the end of its bytes in `bytes`
    };
    std::vector<ColumnPlan> plan;
    std::vector<int> sources; // record set column of each copied cell
    std::vector<Slice> slices;
    int rows = 0;

    void append(const RecordSet& records, int row) {
        if (rows % kSliceRows == 0) {
            slices.emplace_back();
            slices.back().ends.reserve(static_cast<std::size_t>(kSliceRows) * sources.size());
        }
        Slice& slice = slices.back();
        for (int source : sources) {
            const QByteArrayView cell = records.bytes(row, source);
            slice.bytes.append(cell.data(), static_cast<std::size_t>(cell.size()));
            slice.ends.push_back(static_cast<quint32>(slice.bytes.size()));
        }
        ++rows;
    }

    QByteArrayView cell(int row, int slot) const {
        const Slice& slice = slices[static_cast<std::size_t>(row / kSliceRows)];
        const std::size_t at = static_cast<std::size_t>(row % kSliceRows) * sources.size() + static_cast<std::size_t>(slot);
        const quint32 begin = at == 0 ? 0 : slice.ends[at - 1];
        return QByteArrayView(slice.bytes.data() + begin, slice.ends[at] - begin);
    }
};

} // namespace GridExport

namespace {

using GridExport::RowCopy;
using Kind = XlsxExport::Column::Kind;

bool isAscii(QByteArrayView bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// The sheet's kind of a grid column: numbers, days, times and ticks as such,
// the rest as text.
Kind kindOf(const GridColumn& column, RecordSet::ColumnKind stored) {
    switch (column.show) {
    case GridColumn::Show::RowNumber:
        return Kind::Number;
    case GridColumn::Show::Date:
        return Kind::Date;
    case GridColumn::Show::Time:
        return Kind::Time;
    case GridColumn::Show::Check:
        return Kind::Boolean;
    case GridColumn::Show::Phone:
        return Kind::Text;
    case GridColumn::Show::Text:
        break;
    }
    if (column.moment || stored == RecordSet::ColumnKind::DateTime)
        return Kind::DateTime;
    if (stored == RecordSet::ColumnKind::Integer || stored == RecordSet::ColumnKind::Real)
        return Kind::Number;
    return Kind::WrappedText;
}

} // namespace

ExportProgress::ExportProgress(QWidget* parent) : QWidget(parent), m_job(new ExportJob(this)) {
    setObjectName(u"pnExporting"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label = new QLabel(this);
    m_label->setObjectName(u"lbExporting"_s);
    m_cancel = new QPushButton(u"취소"_s, this);
    m_cancel->setObjectName(u"bnExportCancel"_s);
    m_cancel->setAutoDefault(false);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_label);
    layout->addWidget(m_cancel);
    hide();

    m_copyTurn.setInterval(0);
    connect(&m_copyTurn, &QTimer::timeout, this, &ExportProgress::copySlice);
    connect(m_cancel, &QPushButton::clicked, this, &ExportProgress::cancel);
    connect(m_job, &ExportJob::progressed, this, &ExportProgress::setPercent);
    connect(m_job, &ExportJob::finished, this, &ExportProgress::written);
}

ExportProgress::~ExportProgress() {
    stopCopy();
    // The job stops its write and waits for its thread as it goes.
}

QString ExportProgress::text(int percent) {
    return u"엑셀 저장 중… %1%"_s.arg(percent);
}

bool ExportProgress::isRunning() const {
    return m_copyTurn.isActive() || m_job->isRunning();
}

bool ExportProgress::start(const HistoryModel& model, const QTableView& grid, const QString& sheetName,
                           const QString& path) {
    if (isRunning())
        return false;
    RecordSet& records = model.records();
    auto copy = std::make_shared<RowCopy>();
    XlsxExport::Table table;
    table.sheetName = sheetName;
    const std::vector<GridColumn>& columns = model.columns();
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        const GridColumn& def = columns[static_cast<std::size_t>(c)];
        const int source = def.field.isEmpty() ? -1 : records.columnIndex(def.field);
        int slot = -1;
        if (source >= 0) {
            slot = static_cast<int>(copy->sources.size());
            copy->sources.push_back(source);
        }
        copy->plan.push_back({def.show, slot});
        table.columns.push_back({def.caption, grid.columnWidth(c), kindOf(def, records.columnKind(source))});
    }
    table.rowCount = records.rowCount();
    // Read on the writing thread only, with a converter of its own.
    auto decoder = std::make_shared<TextCodec::Cp949Decoder>();
    table.cell = [copy, decoder](int row, int column) -> QString {
        const GridExport::ColumnPlan& plan = copy->plan[static_cast<std::size_t>(column)];
        if (plan.show == GridColumn::Show::RowNumber)
            return QString::number(row + 1);
        if (plan.slot < 0)
            return {};
        const QByteArrayView raw = copy->cell(row, plan.slot);
        switch (plan.show) {
        case GridColumn::Show::Check:
            return raw == "1" ? u"1"_s : u"0"_s;
        case GridColumn::Show::Date:
            return HistoryModel::shownDate(raw);
        case GridColumn::Show::Time:
            return HistoryModel::shownTime(raw);
        default:
            break;
        }
        const QString text =
            raw.isEmpty() ? QString() : isAscii(raw) ? QString::fromLatin1(raw) : Cp949Table::text(raw, *decoder);
        return plan.show == GridColumn::Show::Phone ? AddToHiphone(text) : text;
    };

    m_records = &records;
    m_copy = std::move(copy);
    m_table = std::move(table);
    m_path = path;
    // Rows that change under the copy would mix two views in one file.
    const auto changed = [this] {
        if (!m_copyTurn.isActive())
            return;
        stopCopy();
        end();
        Platform::instance().notify(window(), u"엑셀로 저장하는 동안 목록이 바뀌어 저장을 멈췄습니다.\n"
                                              u"목록을 다 불러온 뒤 다시 저장해 주세요."_s);
    };
    m_watch[0] = connect(&records, &RecordSet::aboutToChange, this, changed);
    m_watch[1] = connect(&records, &RecordSet::rowsArrived, this, changed);
    m_copyTurn.start();
    setPercent(0);
    show();
    emit runningChanged(true);
    return true;
}

void ExportProgress::copySlice() {
    if (!m_records) {
        stopCopy();
        end();
        return;
    }
    const int total = m_table.rowCount;
    const int last = qMin(total, m_copy->rows + kCopySlice);
    for (int row = m_copy->rows; row < last; ++row)
        m_copy->append(*m_records, row);
    if (m_copy->rows < total)
        return;
    stopCopy();
    m_job->start(m_path, std::move(m_table));
    m_table = {};
}

void ExportProgress::stopCopy() {
    m_copyTurn.stop();
    for (QMetaObject::Connection& c : m_watch)
        disconnect(c);
    m_copy.reset();
}

void ExportProgress::cancel() {
    if (m_copyTurn.isActive()) {
        stopCopy();
        m_table = {};
        end();
        return;
    }
    m_job->cancel();
}

void ExportProgress::setPercent(int percent) {
    m_label->setText(text(percent));
}

void ExportProgress::written(const QString& path, const QString& error, const XlsxExport::Written& written) {
    end();
    if (written.cancelled)
        return; // the agent stopped it; the old file stays and nothing needs saying
    // A failure names its cause in Korean, the library's own words (if any)
    // apart under it; a success names the file and what did not fit as it was.
    Platform::instance().notify(window(), error.isEmpty() ? XlsxExport::doneText(path, written)
                                                          : XlsxExport::failureText(error, written.libraryWords));
}

void ExportProgress::end() {
    hide();
    emit runningChanged(false);
}
