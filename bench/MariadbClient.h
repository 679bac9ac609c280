#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The mariadb command-line client as a separate process over TCP in the euckr
// character set, the reference the history views are measured against. It
// runs with --quick: rows are printed as they arrive, not held until the end.
class MariadbClient {
public:
    enum class Output {
        Discard, // --batch --raw to /dev/null: the rows as the server's bytes
        Utf16,   // the same, piped through iconv -f CP949 -t UTF-16: every cell decoded
    };

    MariadbClient(const QString& host, int port, const QString& user, const QString& password,
                  const QString& database);

    // Runs `sql`; false with `error` set when the client or iconv fails.
    bool run(const QString& sql, Output output, QString* error) const;
    // Runs `sql` until the client prints its first output (the server's first
    // row has arrived), then stops it; false with `error` set when nothing came.
    bool runUntilFirstRow(const QString& sql, QString* error) const;
    // The rows the client prints for `sql`, counted by `wc -l` in batch mode
    // without --raw (line breaks inside cells are escaped there, so each row
    // is one line); -1 with `error` set on failure.
    long long countRows(const QString& sql, QString* error) const;
    // Runs `sql` in batch mode without --raw (one line per row) piped through
    // iconv -f CP949 -t UTF-16LE, and counts the rows on iconv's output as it
    // streams: the decode-all reference with its row count checked on the
    // timed output. -1 with `error` set on failure.
    long long countUtf16Rows(const QString& sql, QString* error) const;

private:
    QStringList arguments(const QString& sql, bool raw) const;

    QProcessEnvironment m_env;
    QStringList m_connect;
};
