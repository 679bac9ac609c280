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
struct st_mysql_res;

// The rows of one statement on a Connection, with a current row. Rows are held
// as the server's bytes and decoded to text only when a cell is read, so that
// a history view of a million calls loads about as fast as the server sends it.
// A record set may outlive its connection: the connection, as it goes, stops
// the record set's loading and leaves it unbound, and every later statement
// fails with "not connected".
//
// load() and reload() run the statement beside the window through the
// connection's queue: rows are announced by rowsArrived() while they come, and
// completed(ok) tells when the view is complete (current row, counters and
// everything that reads "the rows" act then). open() and refresh() do the same
// while blocking, for tools and tests without a window.
class RecordSet : public QObject {
    Q_OBJECT
public:
    enum class ColumnKind { Text, Integer, Real, Date, Time, DateTime, Other };

    explicit RecordSet(Connection& connection, QObject* parent = nullptr);
    ~RecordSet() override;

    void setSql(const QString& sql) { m_sql = sql; }
    QString sql() const { return m_sql; }

    // Runs the statement text beside the window. Its rows replace the content
    // as soon as the server's answer begins and grow while the rest arrive; the
    // first row becomes current when they are complete. A failed or cancelled
    // load brings the previous rows back. A load or reload asked for while one
    // runs replaces it: only the last one's rows are ever shown.
    void load();
    // load(), ahead of the views waiting on the connection: a read-back that
    // tells the agent what happened to a change.
    void loadFirst();
    // Runs the current statement text again beside the window; the rows shown
    // stay until the new ones are complete, and a failure keeps them.
    void reload();
    // Stops the running load or reload: the statement is ended on the server,
    // the previous rows stay and completed(false) follows with wasCancelled().
    // Nothing happens when none runs.
    void cancel();
    bool isLoading() const { return m_loading != Loading::None; }
    bool wasCancelled() const { return m_cancelled; }
    // Rows of the running load read so far.
    int rowsRead() const;

    // Runs the statement text, blocking; its rows replace the content and the
    // first row becomes current. On failure the record set is closed and empty.
    bool open();
    // Runs the current statement text again, blocking. On failure the previous rows stay.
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
    // A load or reload was asked for (it waits in the queue or runs).
    void started();
    // Rows first..last (0-based) of a running load are in and can be read.
    void rowsArrived(int first, int last);
    // A load or reload ended: its rows are complete (true), or it failed or was
    // cancelled and the previous rows are back (false; lastError() tells why).
    void completed(bool ok);

private:
    struct Column {
        QString name;
        ColumnKind kind;
    };
    struct Result {
        std::vector<Column> columns;
        RowStore rows;
    };

    // What the rows of a running load replaced, to bring back on failure.
    struct Shown {
        bool open = false;
        std::vector<Column> columns;
        QHash<QString, int> byName;
        RowStore rows;
        int current = -1;
        bool eof = true;
    };
    enum class Loading { None, Shown, Behind };

    bool run(Result& into);
    bool runOnce(Result& into);
    void adopt(Result&& result);
    static void describe(st_mysql_res* result, Result& into);
    void indexColumns();

    // Called by the connection's queue while the statement of load() or reload() runs.
    friend class Connection;
    void startLoading(Loading how, bool first = false);
    // The connection is going: loading stops and the record set forgets it.
    void connectionGone();
    void stopLoading();
    void restorePrevious();
    void streamBegin(st_mysql_res* result);
    void streamRow(char** row, const unsigned long* lengths);
    void streamFlush();
    void streamRestart();
    void streamEnd(bool ok, const QString& error);

    Connection* m_connection; // null once the connection went
    QString m_sql;
    QString m_lastError;
    bool m_open = false;
    std::vector<Column> m_columns;
    QHash<QString, int> m_byName; // lower-case name -> first column of that name
    RowStore m_rows;
    mutable TextCodec::Cp949Decoder m_decoder; // reused by text() for every cell
    int m_current = -1;
    bool m_eof = true;

    Loading m_loading = Loading::None;
    bool m_cancelled = false;
    bool m_streamShown = false; // the running load's rows are the ones shown
    Shown m_previous;           // what they replaced
    Result m_pending;           // the running reload's rows
    int m_announced = 0;        // rows of the running load told by rowsArrived
};
