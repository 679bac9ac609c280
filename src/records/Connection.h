#pragma once

#include <QString>

#include <cstdint>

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
    };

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

    // Runs a statement that returns no rows (rows, if any, are discarded).
    bool execute(const QString& sql);
    std::uint64_t affectedRows() const { return m_affectedRows; }
    std::uint64_t lastInsertId() const;

    // The text to put between single quotes so that the server stores exactly
    // `text`: quotes, backslashes, line breaks, NUL and Ctrl-Z are escaped on
    // the Unicode text (or the quote doubled in the server's NO_BACKSLASH_ESCAPES
    // mode); the bytes of a code page 949 character are never touched.
    QString escape(const QString& text) const;

    QString lastError() const { return m_lastError; }

private:
    friend class RecordSet;
    // Encodes and sends `sql`; the caller reads the result. Sets lastError on failure.
    bool send(const QString& sql);
    void takeError();

    st_mysql* m_mysql = nullptr;
    QString m_lastError;
    std::uint64_t m_affectedRows = 0;
};

// Opens the company database on `host` (the agent's MyHost) and runs the two session statements, in
// order, on `temp`. Shows nothing; when any step fails it returns false and
// leaves the connection closed (the error stays on `connection` or `temp`).
bool connectCompany(Connection& connection, const QString& host, RecordSet& temp);
