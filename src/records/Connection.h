#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct st_mysql;     // MYSQL of MariaDB Connector/C; kept out of this header
struct st_mysql_res; // MYSQL_RES

class MysqlWait;
class RecordSet;

// One MySQL connection in the "euckr" character set. Every statement is sent as
// code page 949 bytes; text that code page 949 cannot carry is refused before
// anything is sent, so nothing is ever stored as "?".
//
// Statements run beside the window: the client library's non-blocking calls
// are driven by the event loop (socket notifiers and a timer), so the thread
// that asked never waits. The connection keeps one queue and runs its
// statements one after another in the order they were asked for; the code
// that needs an answer gets it in a callback (or, for rows, through the
// RecordSet's signals), never by waiting:
//
//     connection.openAsync(settings, sessionStatements, this, [](bool ok) { ... });
//     connection.run(updateSql, this, [&](bool ok) { ok ? ... : connection.lastError(); });
//     records.load();   // RecordSet: rowsArrived(...) while they come, then completed(ok)
//
// A callback with a context object runs only while that object lives. lastError(),
// lastErrorNumber(), affectedRows() and lastInsertId() describe the statement
// whose callback is running. The blocking calls (open, execute and the
// RecordSet's open/refresh) remain for tools, tests and benchmarks that have
// no window; they refuse to run while the queue holds anything.
class Connection : public QObject {
    Q_OBJECT
public:
    struct Settings {
        // One address, or several separated by commas (servers holding the
        // same database): a connect tries them in order, starting with the one
        // that worked last. An entry may carry its own ":port".
        QString host;
        int port = 3306; // for entries without a port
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
        // Encryption. When required, the session is TLS or nothing: a server
        // that does not offer TLS, a certificate that does not verify against
        // `caFile` (or the system's store when empty) or that names another
        // host ends the connect before the account is sent.
        struct Tls {
            bool required = false;
            QString caFile;
        } tls;
    };

    // Long enough for a history view of a million rows to arrive.
    static constexpr int kStatementTimeoutSeconds = 20;

    // Called with true before a statement goes to the server and with false
    // when it has returned (for each queued statement: from its start to its
    // answer); the windows show the busy cursor meanwhile.
    using BusyHook = std::function<void(bool running)>;
    static void setBusyHook(BusyHook hook);

    // The company database on `host` (the agent's MyHost): account kestrova,
    // database zarndata, port from Endpoints::companyDbPort().
    static Settings companySettings(const QString& host);
    // The central directory database read at sign-in (account kestrova, database zarn).
    static Settings directorySettings();
    // The TLS choice of the site, carried by every connection the program
    // opens (the two above, and every session opened from their settings).
    static void setSiteTls(const Settings::Tls& tls);
    static Settings::Tls siteTls();
    // The cipher of the open session; empty when it is not encrypted.
    QString tlsCipher() const;

    // An answer to a queued step: true when it succeeded.
    using Done = std::function<void(bool ok)>;

    Connection();
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Queues the connect (character set first) followed by `sessionStatements`
    // in order; these run again after every reconnect. `done` runs with the
    // outcome; on failure the connection stays closed and lastError() tells why.
    void openAsync(const Settings& settings, const QStringList& sessionStatements, QObject* context,
                   Done done);
    // Queues a statement that returns no rows (rows, if any, are discarded).
    // When the session turns out to be lost it is reopened once for the next
    // statement; the change itself is reported as failed and never sent twice.
    void run(const QString& sql, QObject* context, Done done);
    // True while a statement runs or waits in the queue.
    bool busy() const { return m_job != nullptr || !m_queue.empty(); }

    // Turns a text into what goes between single quotes, for the session at hand.
    using Escape = std::function<QString(const QString&)>;
    // Builds a statement's text with the escaping of the session that sends it.
    using Build = std::function<QString(const Escape& escape)>;

    // Queues a change of the agent's (INSERT, UPDATE, DELETE). It goes before
    // the views waiting in the queue, and a view loading at that moment is
    // ended on the server and asked again after it. Its text is built by
    // `build` at the moment it is sent, on the session that sends it, so the
    // escaping always matches that session's mode. A session idle for a while
    // is checked first (ping) and opened anew when it is dead, so a server
    // restart costs no failed change. The change is never sent twice.
    // `sending` (optional) runs just before its bytes leave; until then
    // withdrawChange() can take it back. Returns its number for withdrawChange().
    quint64 change(Build build, QObject* context, Done done, std::function<void()> sending = {});
    // Takes back a change not yet sent: true when it will never be sent (its
    // `done` is not called); false once it may have reached the server.
    bool withdrawChange(quint64 id);
    // True while a change waits in the queue or for its answer.
    bool changesPending() const;
    // During the answer of change(): the text that was sent (empty when it
    // never was), and whether the failure came after the statement may have
    // reached the server (the answer was lost, so its outcome is not known).
    QString lastStatement() const { return m_lastStatement; }
    bool lastOutcomeUnknown() const { return m_lastOutcomeUnknown; }
    // A session whose last answer is older than this (1 s by default) is
    // pinged before a change; a session answering moments ago is not.
    static void setIdleBeforePing(int milliseconds);

    // Sets the character set, then connects, blocking. On failure the connection
    // stays closed and lastError() tells why.
    bool open(const Settings& settings);
    // Closes at once: a statement under way is abandoned (a change already sent
    // is not repeated; its answer is not waited for) and the queued ones fail.
    void close();
    bool isOpen() const { return m_mysql != nullptr; }
    // Counts the sessions opened so far: it changes with every connect and
    // reconnect, so a fact read from the server can be tied to its session.
    std::uint64_t sessionNumber() const { return m_sessionNumber; }

    // Statements run again after every reconnect, in order (session settings).
    void setSessionStatements(const QStringList& statements) { m_sessionStatements = statements; }
    // The settings and session statements of the last open, so that a second
    // connection can be opened the same way.
    const Settings& settings() const { return m_settings; }
    const QStringList& sessionStatements() const { return m_sessionStatements; }
    // Position in the settings' server list of the last connect that worked
    // (-1 for none), and the one to try first at the next connect.
    int lastGoodAddress() const { return m_lastGoodAddress; }
    void setPreferredAddress(int position) { m_lastGoodAddress = position; }

    // run(), blocking.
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

    // The library's error number of a statement ended by KILL QUERY.
    static bool isInterrupted(unsigned int errorNumber);

signals:
    // No change waits any more (each has had its answer).
    void changesSettled();

private:
    friend class RecordSet;
    struct Job;

    // The queue (ConnectionQueue.cpp).
    void enqueue(std::unique_ptr<Job> job);
    // A record set's statement; its rows go to the record set as they arrive.
    // `first` puts it before the views (a change's read-back).
    void queueRows(RecordSet* records, bool first = false);
    // Puts a job before every view waiting in the queue (after other such jobs).
    void enqueueFirst(std::unique_ptr<Job> job);
    // Ends the view loading now on the server and queues it again after `before`.
    void yieldRunningView();
    void pingAsync(Done then);
    void sendJob();
    // Record sets on this connection, told when it goes.
    void attach(RecordSet* records);
    void detach(RecordSet* records);
    void schedulePump();
    void pump();
    void begin();
    void finish(bool ok);
    void deliver(std::unique_ptr<Job> job, bool ok);
    void connectAsync(Done then);
    // Tries the addresses of m_settings in `order` from position `at` on.
    void connectAttempt(std::vector<int> order, std::size_t at, Done then);
    void ensureOpenAsync(Done then);
    void sessionAsync(int index, Done then);
    void sendAsync(const QByteArray& bytes, Done then);
    void storeResultsAsync(Done then);
    void readRows();
    void fetchRows();
    void takeRow(char** row);
    void flushRows();
    void endRows();
    void skipResults();
    void freeResultAsync(st_mysql_res* result, std::function<void()> then);
    // Takes a record set's statement out of the queue, or lets the running one
    // go on without it and ends it on the server (KILL QUERY over a short
    // second connection). The queue waits for that KILL before going on.
    void withdraw(const RecordSet* records);
    void killQuery(unsigned long threadId);
    void abandonAll(bool tellWaiting);
    void closeHandle();
    st_mysql* newHandle();
    // Sets the TLS options on a new handle; false (lastError set) when they
    // cannot be met.
    bool requireTls(st_mysql* mysql, const Settings::Tls& tls);
    // A session opened under required TLS that turned out clear is refused.
    bool sessionEncryptedAsRequired(st_mysql* mysql);
    bool refuseWhileQueued();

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
    int m_lastGoodAddress = -1;   // position in the address list of the last connect that worked
    QString m_sessionHost;        // where the open session is (a KILL must go to the same server)
    int m_sessionPort = 0;
    std::uint64_t m_sessionNumber = 0;
    QStringList m_sessionStatements;
    QString m_lastError;
    unsigned int m_lastErrno = 0;
    std::uint64_t m_affectedRows = 0;

    std::unique_ptr<MysqlWait> m_wait;
    std::deque<std::unique_ptr<Job>> m_queue;
    std::unique_ptr<Job> m_job; // the statement under way
    int m_killsPending = 0;
    bool m_quiet = false; // a KILL connection: no wait cursor
    bool m_destroying = false;
    // The mode of the last session seen, for escaping while none is open.
    bool m_noBackslashEscapes = false;
    quint64 m_nextChangeId = 0;
    QString m_lastStatement;
    bool m_lastOutcomeUnknown = false;
    QElapsedTimer m_sinceAnswer; // since the session last answered
    std::vector<RecordSet*> m_recordSets;
    // Results of the call in progress, where the library writes them.
    st_mysql* m_connectRet = nullptr;
    st_mysql* m_connecting = nullptr;
    st_mysql_res* m_resultRet = nullptr;
    char** m_rowRet = nullptr;
    int m_intRet = 0;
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
// The same beside the window: connect, then the two session statements, as one
// queued step; `done` answers (lastError() on `connection` tells why).
void connectCompanyAsync(Connection& connection, const QString& host, QObject* context, Connection::Done done);
