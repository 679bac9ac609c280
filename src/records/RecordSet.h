#pragma once

#include "records/RowStore.h"
#include "util/TextCodec.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

#include <vector>

class Connection;

// The rows of one statement on a Connection, with a current row. Rows are held
// as the server's bytes and decoded to text only when a cell is read, so that
// a history view of a million calls loads about as fast as the server sends it.
// The connection must outlive the record set.
class RecordSet : public QObject {
    Q_OBJECT
public:
    enum class ColumnKind { Text, Integer, Real, Date, Time, DateTime, Other };

    explicit RecordSet(Connection& connection, QObject* parent = nullptr);
    ~RecordSet() override;

    void setSql(const QString& sql) { m_sql = sql; }
    QString sql() const { return m_sql; }

    // Runs the statement text; its rows replace the content and the first row
    // becomes current. On failure the record set is closed and empty.
    bool open();
    // Runs the current statement text again. On failure the previous rows stay.
    bool refresh();
    void close();
    bool isOpen() const { return m_open; }
    QString lastError() const { return m_lastError; }

    int rowCount() const { return m_rows.rowCount(); }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    QStringList columnNames() const;
    QString columnName(int col) const;
    ColumnKind columnKind(int col) const;
    // Column position by name, ignoring case; -1 when the statement has no such column.
    int columnIndex(const QString& name) const;

    // Current row: 1-based, 0 when closed or empty.
    int recNo() const { return m_current + 1; }
    void first();
    // Moves to the next row; at the last row it stays there and eof() turns true.
    void next();
    bool setRecNo(int recNo);
    bool eof() const { return m_eof; }

    // Columns of the current row by name; a missing column or a NULL reads as
    // empty text (0, an invalid date or time).
    QString value(const QString& name) const;
    bool isNull(const QString& name) const;
    int intValue(const QString& name) const;
    QDate dateValue(const QString& name) const;
    QTime timeValue(const QString& name) const;
    QDateTime dateTimeValue(const QString& name) const;

    // Any cell by 0-based row and column, for table models.
    QString text(int row, int col) const;
    QString value(int row, int col) const { return text(row, col); }
    bool isNull(int row, int col) const;
    QByteArrayView bytes(int row, int col) const; // code page 949, as stored
    qint64 intValue(int row, int col) const;
    double realValue(int row, int col) const;
    QDate dateValue(int row, int col) const;
    QTime timeValue(int row, int col) const;
    QDateTime dateTimeValue(int row, int col) const;

    // Bytes held for the rows.
    std::size_t memoryUsage() const { return m_rows.memoryUsage(); }

signals:
    // Around every replacement or removal of the rows (open, refresh, close),
    // so that a table model can reset itself.
    void aboutToChange();
    void changed();
    // The current row moved.
    void currentChanged();

private:
    struct Column {
        QString name;
        ColumnKind kind;
    };
    struct Result {
        std::vector<Column> columns;
        RowStore rows;
    };

    bool run(Result& into);
    bool runOnce(Result& into);
    void adopt(Result&& result);

    Connection* m_connection;
    QString m_sql;
    QString m_lastError;
    bool m_open = false;
    std::vector<Column> m_columns;
    QHash<QString, int> m_byName; // lower-case name -> first column of that name
    RowStore m_rows;
    mutable TextCodec::Cp949Decoder m_decoder; // reused by text() for every cell
    int m_current = -1;
    bool m_eof = true;
};
