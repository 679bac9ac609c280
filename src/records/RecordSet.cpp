/*
 * Holds the rows of one statement as the server's code page 949 bytes in a RowStore, and decodes a
 * cell only when it is read. Rows arrive by two paths. open() and refresh() block in run() and
 * runOnce(), then hand a complete Result to adopt(). load() and reload() queue the record set on
 * its Connection, which then calls streamBegin(), streamRow(), streamFlush(), possibly
 * streamRestart(), and streamEnd() last. A shown load swaps its rows in at streamBegin() and keeps
 * the old view in m_previous, while a reload fills m_pending behind the visible rows; the current
 * row and eof settle only in adopt() or a successful streamEnd().
 */
#include "records/RecordSet.h"

#include "records/Connection.h"
#include "records/DbErrorText.h"
#include "util/Cp949Table.h"
#include "util/TextCodec.h"

#include <mysql.h>

#include <QElapsedTimer>

#include <charconv>

namespace {

// Any server type not listed reads as Other, the same kind that columnKind() gives for a column
// out of range.
RecordSet::ColumnKind kindOf(enum_field_types type) {
    using K = RecordSet::ColumnKind;
    switch (type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return K::Integer;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return K::Real;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return K::Date;
    case MYSQL_TYPE_TIME:
        return K::Time;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return K::DateTime;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        return K::Text;
    default:
        return K::Other;
    }
}

// Reads `count` digits at `at`; -1 when one is not a digit.
int digits(QByteArrayView text, qsizetype at, int count) {
    // A text too short for the digits gives -1 instead of reading past its end.
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text.at(at + i);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "YYYY-MM-DD", alone or at the start of a date and time.
QDate parseDate(QByteArrayView text) {
    if (text.size() < 10 || text.at(4) != '-' || text.at(7) != '-')
        return {};
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    // A zero year, month or day, as in a zero date of 0000-00-00, gives an invalid QDate. QDate
    // itself rejects a month of 13 or a day past the month's end.
    return year > 0 && month > 0 && day > 0 ? QDate(year, month, day) : QDate();
}

// "HH:MM:SS", alone or after the date of a date and time; fractions ignored.
QTime parseTime(QByteArrayView text) {
    // In a date and time "YYYY-MM-DD HH:MM:SS" the blank is at 10 and the time begins at 11. A
    // bare TIME value is left as it is.
    if (text.size() >= 19 && text.at(10) == ' ')
        text = text.sliced(11);
    if (text.size() < 8 || text.at(2) != ':' || text.at(5) != ':')
        return {};
    const int hour = digits(text, 0, 2);
    const int minute = digits(text, 3, 2);
    const int second = digits(text, 6, 2);
    return hour >= 0 && minute >= 0 && second >= 0 ? QTime(hour, minute, second) : QTime();
}

} // namespace

RecordSet::RecordSet(Connection& connection, QObject* parent) : QObject(parent), m_connection(&connection) {
    // Registering with the connection lets it call connectionGone() and the stream methods on this
    // record set.
    m_connection->attach(this);
}

RecordSet::~RecordSet() {
    if (!m_connection)
        return;
    // The queued or running statement is withdrawn before detaching, so the connection is not left
    // holding this record set in its queue.
    if (isLoading())
        m_connection->withdraw(this);
    m_connection->detach(this);
}

void RecordSet::connectionGone() {
    // Rows of a load cut short never stand as the view; nobody is told, as
    // whoever waited goes with the connection's window.
    if (m_streamShown)
        restorePrevious();
    // Dropping m_pending and clearing m_loading leaves isLoading() false, and no completed()
    // signal is sent.
    m_pending = Result{};
    m_loading = Loading::None;
    m_connection = nullptr;
}

void RecordSet::load() {
    startLoading(Loading::Shown);
}

void RecordSet::loadFirst() {
    startLoading(Loading::Shown, true);
}

void RecordSet::reload() {
    startLoading(Loading::Behind);
}

void RecordSet::startLoading(Loading how, bool first) {
    // An earlier load still running is dropped: its rows are never shown.
    if (isLoading())
        stopLoading();
    // wasCancelled() refers only to the latest load.
    m_cancelled = false;
    if (!m_connection) {
        m_lastError = DbErrorText::notConnected();
        emit started();
        // completed(false) is queued so that it follows started() and reaches handlers the caller
        // connects after load() returns.
        QMetaObject::invokeMethod(this, [this] { emit completed(false); }, Qt::QueuedConnection);
        return;
    }
    m_loading = how;
    m_connection->queueRows(this, first);
    emit started();
}

void RecordSet::stopLoading() {
    if (m_connection)
        m_connection->withdraw(this);
    if (m_streamShown)
        restorePrevious();
    m_pending = Result{};
    m_loading = Loading::None;
}

void RecordSet::cancel() {
    if (!isLoading())
        return;
    stopLoading();
    m_cancelled = true;
    m_lastError = QStringLiteral("취소되었습니다.");
    emit completed(false);
}

int RecordSet::rowsRead() const {
    // A reload counts the rows in m_pending. A shown load counts the visible rows only after
    // streamBegin() has swapped them in, and 0 before that.
    if (m_loading == Loading::Behind)
        return m_pending.rows.rowCount();
    return m_streamShown ? rowCount() : 0;
}

// Moves the kept view back and resets m_previous, so that its moved-from containers are never read
// again. Every signal is emitted, because a table model has already seen the streamed rows.
void RecordSet::restorePrevious() {
    emit aboutToChange();
    m_open = m_previous.open;
    m_columns = std::move(m_previous.columns);
    m_byName = std::move(m_previous.byName);
    m_rows = std::move(m_previous.rows);
    m_current = m_previous.current;
    m_eof = m_previous.eof;
    m_previous = Shown{};
    m_streamShown = false;
    emit changed();
    emit currentChanged();
}

void RecordSet::streamBegin(st_mysql_res* result) {
    Result fresh;
    // describe() sets the RowStore's column count, which streamRow() relies on when it appends
    // rows.
    describe(result, fresh);
    // A reload touches nothing shown and emits nothing until streamEnd().
    if (m_loading == Loading::Behind) {
        m_pending = std::move(fresh);
        return;
    }
    // The view shown is kept aside until the new one is complete.
    emit aboutToChange();
    m_previous.open = m_open;
    m_previous.columns = std::move(m_columns);
    m_previous.byName = std::move(m_byName);
    m_previous.rows = std::move(m_rows);
    m_previous.current = m_current;
    m_previous.eof = m_eof;
    m_columns = std::move(fresh.columns);
    m_rows = std::move(fresh.rows);
    indexColumns();
    m_open = true;
    // currentChanged is sent only when a row was current, since m_current is -1 (recNo 0) until
    // the load completes.
    const bool moved = m_current != -1;
    m_current = -1;
    m_eof = true;
    m_streamShown = true;
    m_announced = 0;
    emit changed();
    if (moved)
        emit currentChanged();
}

void RecordSet::streamRow(char** row, const unsigned long* lengths) {
    (m_loading == Loading::Behind ? m_pending.rows : m_rows).append(row, lengths);
}

void RecordSet::streamFlush() {
    if (!m_streamShown || rowCount() == m_announced)
        return;
    const int first = m_announced;
    m_announced = rowCount();
    emit rowsArrived(first, m_announced - 1);
}

void RecordSet::streamRestart() {
    // The session was lost under the statement, which runs once more: what
    // came so far is dropped.
    if (m_streamShown)
        restorePrevious();
    m_pending = Result{};
}

void RecordSet::streamEnd(bool ok, const QString& error) {
    // m_loading is cleared before any signal, so handlers of completed() see isLoading() false and
    // can start another load.
    const Loading how = m_loading;
    m_loading = Loading::None;
    if (!ok) {
        m_lastError = error;
        if (m_streamShown)
            restorePrevious();
        m_pending = Result{};
        emit completed(false);
        return;
    }
    m_lastError.clear();
    // A successful shown load that never reached streamBegin(), such as a statement with no result
    // set, adopts an empty Result and ends open with no columns. A reload adopts m_pending.
    if (how == Loading::Behind || !m_streamShown) {
        adopt(how == Loading::Behind ? std::move(m_pending) : Result{});
        m_pending = Result{};
    } else {
        // The streamed rows stay as they are; only the kept view is dropped and the first row
        // becomes current.
        m_previous = Shown{};
        m_streamShown = false;
        m_current = rowCount() > 0 ? 0 : -1;
        m_eof = rowCount() == 0;
        emit currentChanged();
    }
    emit completed(true);
}

bool RecordSet::open() {
    Result result;
    if (!run(result)) {
        // A failed open() closes the record set, so it is left empty. A failed refresh() keeps the
        // previous rows.
        close();
        return false;
    }
    adopt(std::move(result));
    return true;
}

bool RecordSet::refresh() {
    Result result;
    if (!run(result))
        return false;
    adopt(std::move(result));
    return true;
}

void RecordSet::close() {
    if (isLoading())
        stopLoading();
    // The change signals are sent only when there was something to remove, so closing an already
    // closed record set emits nothing.
    const bool hadContent = m_open || !m_columns.empty();
    if (hadContent)
        emit aboutToChange();
    m_open = false;
    m_columns.clear();
    m_byName.clear();
    // reset(0) frees the store's blocks and leaves it with no columns.
    m_rows.reset(0);
    const bool moved = m_current != -1;
    m_current = -1;
    m_eof = true;
    if (hadContent)
        emit changed();
    if (moved)
        emit currentChanged();
}

bool RecordSet::run(Result& into) {
    if (!m_connection) {
        m_lastError = DbErrorText::notConnected();
        return false;
    }
    const StatementScope busy;
    QElapsedTimer clock;
    clock.start();
    if (runOnce(into))
        return true;
    // A query that found the session lost runs once more on a new one. One
    // that used up its time limit does not: the agent never waits twice.
    const qint64 limit = qint64{m_connection->m_settings.readTimeoutSeconds} * 1000;
    // A retry needs three things: dropIfLost() must report that the session was lost,
    // Connection::isQuery() must accept the statement, and less than 90% of the read timeout may
    // have passed. With readTimeoutSeconds at 30, no retry follows once 27000 ms are gone.
    if (!m_connection->dropIfLost() || !Connection::isQuery(m_sql) || clock.elapsed() >= limit * 9 / 10)
        return false;
    // The failed attempt may have filled some columns and rows, which must not mix with the new
    // ones.
    into = Result{};
    return runOnce(into);
}

bool RecordSet::runOnce(Result& into) {
    if (!m_connection->send(m_sql)) {
        m_lastError = m_connection->lastError();
        return false;
    }
    MYSQL* mysql = m_connection->m_mysql;
    // Rows are streamed from the server straight into the compact store; the
    // library keeps no copy of its own.
    MYSQL_RES* result = mysql_use_result(mysql);
    if (result) {
        describe(result, into);
        // mysql_fetch_row also gives null when a fetch fails partway, so the rows read so far stay
        // in into and the errno check rejects the attempt.
        while (MYSQL_ROW row = mysql_fetch_row(result))
            into.rows.append(row, mysql_fetch_lengths(result));
        mysql_free_result(result);
    }
    bool ok = mysql_errno(mysql) == 0;
    // A statement with more than one result keeps only the first; the rest is
    // read and dropped so that the connection is ready for the next statement.
    while (ok && mysql_more_results(mysql)) {
        // mysql_next_result returns a positive value on error, 0 when another result follows, and
        // -1 when none is left.
        if (mysql_next_result(mysql) > 0)
            ok = false;
        else if (MYSQL_RES* extra = mysql_use_result(mysql))
            mysql_free_result(extra);
    }
    if (!ok || mysql_errno(mysql) != 0) {
        m_connection->takeError();
        m_lastError = m_connection->lastError();
        return false;
    }
    m_lastError.clear();
    return true;
}

// A null result, from a statement without rows, leaves into untouched.
void RecordSet::describe(st_mysql_res* result, Result& into) {
    if (!result)
        return;
    const unsigned int count = mysql_num_fields(result);
    const MYSQL_FIELD* fields = mysql_fetch_fields(result);
    into.columns.reserve(count);
    for (unsigned int i = 0; i < count; ++i) {
        // Column names are decoded from code page 949, like the cells, and the kind comes from
        // kindOf().
        into.columns.push_back({TextCodec::fromCp949(fields[i].name, static_cast<qsizetype>(fields[i].name_length)),
                                kindOf(fields[i].type)});
    }
    // The row store is cleared here and given the column count that append() reads for every row.
    into.rows.reset(static_cast<int>(count));
}

void RecordSet::indexColumns() {
    m_byName.clear();
    // Backwards, so that the first of two equal names wins.
    for (int i = columnCount() - 1; i >= 0; --i)
        m_byName.insert(m_columns[static_cast<std::size_t>(i)].name.toLower(), i);
}

void RecordSet::adopt(Result&& result) {
    emit aboutToChange();
    // This always emits currentChanged, even when no row is or was current.
    m_columns = std::move(result.columns);
    m_rows = std::move(result.rows);
    indexColumns();
    m_open = true;
    m_current = rowCount() > 0 ? 0 : -1;
    m_eof = rowCount() == 0;
    emit changed();
    emit currentChanged();
}

QStringList RecordSet::columnNames() const {
    QStringList names;
    names.reserve(columnCount());
    for (const Column& column : m_columns)
        names.append(column.name);
    return names;
}

QString RecordSet::columnName(int col) const {
    return col >= 0 && col < columnCount() ? m_columns[static_cast<std::size_t>(col)].name : QString();
}

RecordSet::ColumnKind RecordSet::columnKind(int col) const {
    return col >= 0 && col < columnCount() ? m_columns[static_cast<std::size_t>(col)].kind
                                           : ColumnKind::Other;
}

int RecordSet::columnIndex(const QString& name) const {
    // Lowering the name here matches the lowered keys built by indexColumns().
    return m_byName.value(name.toLower(), -1);
}

void RecordSet::first() {
    // eof is reset even when the current row does not move, so that first() after next() has hit
    // the end makes the current row readable as unfinished again.
    m_eof = rowCount() == 0;
    if (!m_eof && m_current != 0) {
        m_current = 0;
        emit currentChanged();
    }
}

void RecordSet::next() {
    // On an empty set m_current is -1 and 0 < 0 fails, so next() only turns eof on.
    if (m_current + 1 < rowCount()) {
        ++m_current;
        emit currentChanged();
    } else {
        m_eof = true;
    }
}

bool RecordSet::setRecNo(int recNo) {
    // Record numbers are 1-based, so setRecNo(1) selects row 0. A number out of range changes
    // nothing and returns false.
    if (recNo < 1 || recNo > rowCount())
        return false;
    m_eof = false;
    if (m_current != recNo - 1) {
        m_current = recNo - 1;
        emit currentChanged();
    }
    return true;
}

QString RecordSet::value(const QString& name) const {
    return text(m_current, columnIndex(name));
}
bool RecordSet::isNull(const QString& name) const {
    return isNull(m_current, columnIndex(name));
}
int RecordSet::intValue(const QString& name) const {
    // The 64-bit value is narrowed to int.
    return static_cast<int>(intValue(m_current, columnIndex(name)));
}
QDate RecordSet::dateValue(const QString& name) const {
    return dateValue(m_current, columnIndex(name));
}
QTime RecordSet::timeValue(const QString& name) const {
    return timeValue(m_current, columnIndex(name));
}
QDateTime RecordSet::dateTimeValue(const QString& name) const {
    return dateTimeValue(m_current, columnIndex(name));
}

bool RecordSet::isNull(int row, int col) const {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return true;
    return m_rows.isNull(row, col);
}

QByteArrayView RecordSet::bytes(int row, int col) const {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return {};
    return m_rows.at(row, col).bytes;
}

QString RecordSet::text(int row, int col) const {
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return {};
    const RowStore::Cell cell = m_rows.at(row, col);
    // NULL and an empty cell both read as empty text here, so only isNull() tells them apart.
    if (cell.bytes.isEmpty())
        return {};
    // Most cells (numbers, dates, digits of phone numbers) are plain ASCII,
    // as the store noted when they arrived.
    return cell.ascii ? QString::fromLatin1(cell.bytes) : Cp949Table::text(cell.bytes, m_decoder);
}

qint64 RecordSet::intValue(int row, int col) const {
    const QByteArrayView raw = bytes(row, col);
    qint64 value = 0;
    // from_chars leaves value at 0 when no digit leads, as for a NULL or a missing cell, and it
    // stops at the first non-digit, so "12abc" reads 12.
    std::from_chars(raw.data(), raw.data() + raw.size(), value);
    return value;
}

double RecordSet::realValue(int row, int col) const {
    const QByteArrayView raw = bytes(row, col);
    double value = 0;
    // Parsing stops at the first character that is not part of a number, so a DECIMAL of "3.50"
    // reads 3.5, and empty bytes read 0.
    std::from_chars(raw.data(), raw.data() + raw.size(), value);
    return value;
}

QDate RecordSet::dateValue(int row, int col) const {
    return parseDate(bytes(row, col));
}

QTime RecordSet::timeValue(int row, int col) const {
    return parseTime(bytes(row, col));
}

QDateTime RecordSet::dateTimeValue(int row, int col) const {
    const QByteArrayView raw = bytes(row, col);
    const QDate date = parseDate(raw);
    if (!date.isValid())
        return {};
    const QTime time = parseTime(raw);
    // A cell that holds only a date reads as that date at 00:00.
    return QDateTime(date, time.isValid() ? time : QTime(0, 0));
}
