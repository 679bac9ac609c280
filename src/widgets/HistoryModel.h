#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class RecordSet;

// One column of a history grid: what it shows and how.
struct GridColumn {
    enum class Show {
        RowNumber, // running row number, 1 for the first row
        Text,      // the text as stored (line breaks shown as blanks)
        Date,      // the day of a date or date and time, YYYY-MM-DD
        Time,      // hours and minutes, "hh:mm"
        Check,     // a check box, ticked for "1"
        Phone,     // a phone number shown with hyphens; the stored digits stay as they are
    };
    QString caption;
    QString field; // column of the statement, matched ignoring case; empty for the row number
    Show show = Show::Text;
    int width = 0; // pixels; 0 takes the grid's default
    bool centred = true;
    bool stretch = false; // takes the width the other columns leave
    bool hidden = false;
    QColor foreground; // invalid: the grid's text colour
    bool moment = false; // text holding "YYYY-MM-DD HH:MM:SS": a date and time in exports
};

// A read-only table over the rows of a record set. Every cell is read from
// the record set when asked for, so a million rows cost no more than the
// record set's own bytes and each data() call does a fixed amount of work.
// The model resets itself whenever the record set's rows are replaced.
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    HistoryModel(RecordSet& records, std::vector<GridColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::vector<GridColumn>& columns() const { return m_columns; }
    // A cell's whole text as the grid shows it, but with its line breaks kept
    // (for copies and exports); empty for a check box.
    QString fullText(int row, int column) const;
    RecordSet& records() const { return *m_records; }

    // Keeps only the record set's rows that `keep` accepts (given the record
    // set's 0-based row), in their order; none keeps every row. The running
    // row number counts the rows kept. Applied again whenever rows arrive.
    void setRowFilter(std::function<bool(int recordRow)> keep);
    bool filtering() const { return static_cast<bool>(m_keep); }
    // The record set's row of a model row, and the model row of a record set's
    // row (-1 when that row is not kept).
    int recordRow(int row) const;
    int modelRow(int recordRow) const;
    // A cell's whole text by the record set's row, filter or not (exports).
    QString recordText(int recordRow, int column) const;

    // How a Date and a Time column show a stored value: "YYYY-MM-DD" and "hh:mm".
    static QString shownDate(QByteArrayView raw);
    static QString shownTime(QByteArrayView raw);

    // The row shown with the mark colour; -1 for none. The mark is a row
    // position and stays when the rows are replaced.
    int markedRow() const { return m_marked; }
    void setMarkedRow(int row);
    static QColor markColor() { return QColor(0xFF, 0xEC, 0xB3); }

private:
    void resolveColumns();
    QString displayText(int row, int column) const;
    QString cellText(int recordRow, int column) const;
    void refilter();

    RecordSet* m_records;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_source; // record set column of each grid column, -1 when missing
    int m_rows = 0;
    std::function<bool(int)> m_keep;
    std::vector<int> m_kept; // record rows kept, ascending, while filtering
    int m_marked = -1;
};
