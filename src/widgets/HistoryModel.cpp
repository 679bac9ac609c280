/*
 * Presents a RecordSet as a read-only Qt table whose cells are formatted on demand from a list of
 * GridColumn definitions. Signals of the record set drive the model: a full replacement is wrapped
 * in a model reset, during which resolveColumns maps fields to record set columns and refilter
 * rebuilds the kept rows, and arriving rows become row insertions. An optional filter maps model
 * rows to record rows through the ascending m_kept list, which recordRow and modelRow translate in
 * both directions.
 */
#include "widgets/HistoryModel.h"

#include "records/RecordSet.h"
#include "util/Develop.h"

#include <algorithm>

HistoryModel::HistoryModel(RecordSet& records, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_records(&records), m_columns(std::move(columns)) {
    resolveColumns();
    // The reset starts before the rows are replaced and ends only after columns and filter are
    // recomputed, so views never read stale indices in between.
    connect(m_records, &RecordSet::aboutToChange, this, [this] { beginResetModel(); });
    connect(m_records, &RecordSet::changed, this, [this] {
        // Field indices are looked up again because the new statement may have different columns.
        resolveColumns();
        endResetModel();
    });
    // A view that is still arriving grows at its end.
    connect(m_records, &RecordSet::rowsArrived, this, [this](int first, int last) {
        // With a filter, only accepted rows become model rows, appended after those already kept,
        // while m_rows still advances past every arrived row. Example: kept {0, 3}, rows 4..6
        // arrive and only 5 passes, so one row is inserted at model row 2.
        if (m_keep) {
            std::vector<int> kept;
            for (int r = first; r <= last; ++r) {
                if (m_keep(r))
                    kept.push_back(r);
            }
            m_rows = last + 1;
            if (kept.empty())
                return;
            const int at = static_cast<int>(m_kept.size());
            beginInsertRows({}, at, at + static_cast<int>(kept.size()) - 1);
            m_kept.insert(m_kept.end(), kept.begin(), kept.end());
            endInsertRows();
            return;
        }
        // Unfiltered, model rows equal record rows; beginInsertRows is called while m_rows still
        // holds the old count.
        beginInsertRows({}, first, last);
        m_rows = last + 1;
        endInsertRows();
    });
}

void HistoryModel::resolveColumns() {
    // -1 marks a column with no field (the row number) or a field the record set lacks.
    m_source.assign(m_columns.size(), -1);
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        if (!m_columns[c].field.isEmpty())
            m_source[c] = m_records->columnIndex(m_columns[c].field);
    }
    m_rows = m_records->rowCount();
    refilter();
}

void HistoryModel::refilter() {
    m_kept.clear();
    if (!m_keep)
        return;
    for (int r = 0; r < m_rows; ++r) {
        if (m_keep(r))
            m_kept.push_back(r);
    }
}

void HistoryModel::setRowFilter(std::function<bool(int recordRow)> keep) {
    beginResetModel();
    m_keep = std::move(keep);
    refilter();
    endResetModel();
}

// Out-of-range model rows give -1 only while filtering; unfiltered, the row is returned unchecked.
int HistoryModel::recordRow(int row) const {
    if (!m_keep)
        return row;
    return row >= 0 && row < static_cast<int>(m_kept.size()) ? m_kept[static_cast<std::size_t>(row)] : -1;
}

int HistoryModel::modelRow(int recordRow) const {
    if (!m_keep)
        return recordRow >= 0 && recordRow < m_rows ? recordRow : -1;
    // m_kept is ascending, so a binary search finds the model row. Example: kept {2, 5, 9}, record
    // row 5 gives 1 and record row 6 gives -1.
    const auto it = std::lower_bound(m_kept.begin(), m_kept.end(), recordRow);
    return it != m_kept.end() && *it == recordRow ? static_cast<int>(it - m_kept.begin()) : -1;
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return m_keep ? static_cast<int>(m_kept.size()) : m_rows;
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

Qt::ItemFlags HistoryModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QString HistoryModel::displayText(int row, int column) const {
    // The running number counts model rows, so under a filter it runs 1, 2, 3 over the kept rows.
    if (m_columns[static_cast<std::size_t>(column)].show == GridColumn::Show::RowNumber)
        return QString::number(row + 1);
    return cellText(recordRow(row), column);
}

QString HistoryModel::cellText(int row, int column) const {
    const GridColumn& def = m_columns[static_cast<std::size_t>(column)];
    const int source = m_source[static_cast<std::size_t>(column)];
    switch (def.show) {
    case GridColumn::Show::RowNumber:
        // Reached through recordText, where the number is the record row plus one.
        return QString::number(row + 1);
    case GridColumn::Show::Check:
        // The box itself comes from CheckStateRole in data().
        return {};
    case GridColumn::Show::Date:
        return shownDate(m_records->bytes(row, source));
    case GridColumn::Show::Time:
        return shownTime(m_records->bytes(row, source));
    case GridColumn::Show::Phone:
        return AddToHiphone(m_records->text(row, source));
    case GridColumn::Show::Text:
        break;
    }
    QString text = m_records->text(row, source);
    // A memo's line breaks would draw lines over each other in a one-line cell.
    if (text.contains(u'\n') || text.contains(u'\r')) {
        // "\r\n" is replaced first so one such line break becomes one blank, not two.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(u'\n', u' ').replace(u'\r', u' ');
    }
    return text;
}

QString HistoryModel::shownDate(QByteArrayView raw) {
    // Keeps at most the first 10 bytes, the date part of a stored date and time.
    return QString::fromLatin1(raw.first(qMin<qsizetype>(raw.size(), 10)));
}

QString HistoryModel::shownTime(QByteArrayView raw) {
    // "HH:MM:SS" (or a date and time): drop the seconds and any date.
    const qsizetype blank = raw.lastIndexOf(' ');
    // Example: a value ending in " 13:05:42" is cut to "13:05:42", then cutting at the last colon
    // leaves "13:05"; a value with one colon or none is kept as it is.
    if (blank >= 0)
        raw = raw.sliced(blank + 1);
    const qsizetype first = raw.indexOf(':');
    const qsizetype last = raw.lastIndexOf(':');
    if (first >= 0 && last > first)
        raw = raw.first(last);
    return QString::fromLatin1(raw);
}

QString HistoryModel::fullText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // Text columns return the stored text with its line breaks; other kinds fall back to what the
    // grid shows.
    if (m_columns[static_cast<std::size_t>(column)].show == GridColumn::Show::Text)
        return m_records->text(recordRow(row), m_source[static_cast<std::size_t>(column)]);
    return displayText(row, column);
}

QString HistoryModel::recordText(int recordRow, int column) const {
    if (recordRow < 0 || recordRow >= m_rows || column < 0 || column >= columnCount())
        return {};
    if (m_columns[static_cast<std::size_t>(column)].show == GridColumn::Show::Text)
        return m_records->text(recordRow, m_source[static_cast<std::size_t>(column)]);
    return cellText(recordRow, column);
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const int column = index.column();
    const GridColumn& def = m_columns[static_cast<std::size_t>(column)];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, column);
    case Qt::ToolTipRole:
        // The tooltip shows a text cell whole, including what a narrow column cuts off.
        if (def.show == GridColumn::Show::Text)
            return m_records->text(recordRow(row), m_source[static_cast<std::size_t>(column)]);
        return {};
    case Qt::CheckStateRole: {
        const int source = m_source[static_cast<std::size_t>(column)];
        if (def.show != GridColumn::Show::Check || source < 0)
            return {};
        // Any stored value other than exactly "1" shows unticked.
        return m_records->bytes(recordRow(row), source) == "1" ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::TextAlignmentRole:
        return def.centred ? QVariant(Qt::Alignment(Qt::AlignCenter))
                           : QVariant(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        return def.foreground.isValid() ? QVariant(def.foreground) : QVariant();
    case Qt::BackgroundRole:
        return row == m_marked ? QVariant(markColor()) : QVariant();
    default:
        return {};
    }
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and out-of-range sections get the base class's defaults.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[static_cast<std::size_t>(section)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::Alignment(Qt::AlignCenter));
    return {};
}

void HistoryModel::setMarkedRow(int row) {
    if (row == m_marked)
        return;
    const int old = m_marked;
    m_marked = row;
    // Only the rows losing and gaining the mark are repainted, each across all columns and for the
    // background role only; -1 or an out-of-range row is skipped.
    for (int r : {old, row}) {
        if (r >= 0 && r < rowCount())
            emit dataChanged(index(r, 0), index(r, columnCount() - 1), {Qt::BackgroundRole});
    }
}
