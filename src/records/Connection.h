#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

struct st_mysql; // MYSQL of MariaDB Connector/C; kept out of this header

class RecordSet;

// One MySQL connection in the "euckr" character set. Every statement is sent as
// code page 949 bytes; text that code page 949 cannot carry is refused before
// anything is sent, so nothing is ever stored as "?".
class Connection {
public:
    struct Settings {
        QString host;
        int port = 3306;
        QString user;
        QString password;
        QString database;
        QString characterSet = QStringLiteral("euckr");
        // Seconds to wait for the server to answer the connect; an unreachable
        // server must not freeze the window for minutes.
        int connectTimeoutSeconds = 5;
        // Seconds a statement may wait on the server, reading and writing each:
        // a paused server or a held lock ends in a failure, not a frozen window.
        int readTimeoutSeconds = kStatementTimeoutSeconds;
        int writeTimeoutSeconds = kStatementTimeoutSeconds;
    };

    // Long enough for a history view of a million rows to arrive.
    static constexpr int kStatementTimeoutSeconds = 20;

    // Called with true before a statement goes to the server and with false
    // when it has returned; the windows show a wait cursor meanwhile.
    using BusyHook = std::function<void(bool running)>;
    static void setBusyHook(BusyHook hook);

    // The company database on `host` (the agent's MyHost): account kestrova,
    // database zarndata, port from Endpoints::companyDbPort().
    static Settings companySettings(const QString& host);
    // The central directory database read at sign-in (account kestrova, database zarn).
    static Settings directorySettings();

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sets the character set, then connects. On failure the connection stays
    // closed and lastError() tells why.
    bool open(const Settings& settings);
    void close();
    bool isOpen() const { return m_mysql != nullptr; }

    // Statements run again after every reconnect, in order (session settings).
    void setSessionStatements(const QStringList& statements) { m_sessionStatements = statements; }

    // Runs a statement that returns no rows (rows, if any, are discarded).
    // When the connection turns out to be lost, it is reopened once for the
    // next statement; the change itself is reported as failed and never sent
    // twice, so nothing is applied twice.
    bool execute(const QString& sql);
    std::uint64_t affectedRows() const { return m_affectedRows; }
    std::uint64_t lastInsertId() const;

    // The text to put between single quotes so that the server stores exactly
    // `text`: quotes, backslashes, line breaks, NUL and Ctrl-Z are escaped on
    // the Unicode text (or the quote doubled in the server's NO_BACKSLASH_ESCAPES
    // mode); the bytes of a code page 949 character are never touched.
    QString escape(const QString& text) const;

    QString lastError() const { return m_lastError; }
    // The server's or the library's error number of the last failure, 0 if none.
    unsigned int lastErrorNumber() const { return m_lastErrno; }

    // True for the library's "server has gone away" and "lost connection"
    // errors: the session is gone, not the statement refused.
    static bool isConnectionLost(unsigned int errorNumber);
    // True for a statement that only reads, so running it again is harmless.
    static bool isQuery(const QString& sql);

private:
    friend class RecordSet;
    // Connects with m_settings; the connection must be closed.
    bool connect();
    // Reopens a connection that was lost; true when it is open (again).
    bool ensureOpen();
    // Encodes and sends `sql`; the caller reads the result. Sets lastError on failure.
    bool send(const QString& sql);
    void takeError();
    // After a failed statement: when the session was lost, closes it so the
    // next statement reconnects first. True when the session was lost.
    bool dropIfLost();
    bool runSessionStatements();

    st_mysql* m_mysql = nullptr;
    Settings m_settings;
    bool m_reconnectable = false; // opened once and not closed on purpose
    QStringList m_sessionStatements;
    QString m_lastError;
    unsigned int m_lastErrno = 0;
    std::uint64_t m_affectedRows = 0;
};

// Marks the span of one statement for the busy hook (wait cursor).
class StatementScope {
public:
    StatementScope();
    ~StatementScope();
    StatementScope(const StatementScope&) = delete;
    StatementScope& operator=(const StatementScope&) = delete;
};

// Opens the company database on `host` (the agent's MyHost) and runs the two session statements, in
// order, on `temp`. Shows nothing; when any step fails it returns false and
// leaves the connection closed (the error stays on `connection` or `temp`).
bool connectCompany(Connection& connection, const QString& host, RecordSet& temp);
