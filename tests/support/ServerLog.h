#pragma once

#include "util/TextCodec.h"

#include <QProcess>
#include <QStringList>
#include <QtGlobal>

// The company sandbox server's general log, read as root over its socket:
// what statements reached the server, in the order it received them.
namespace ServerLog {

// Runs statements as root on the company server; returns the output rows
// (tab-separated columns, escaped as the client's batch mode does).
inline QStringList rootQuery(const QString& sql) {
    QProcess client;
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=socket"),
                  QStringLiteral("--socket=") + qEnvironmentVariable("QUORVEL_SANDBOX_COMPANY_SOCKET"),
                  QStringLiteral("-uroot"), QStringLiteral("--default-character-set=binary"), QStringLiteral("-N"),
                  QStringLiteral("-B"), QStringLiteral("-e"), sql});
    if (!client.waitForFinished(20000) || client.exitCode() != 0)
        return {QStringLiteral("<failed: ") + QString::fromLocal8Bit(client.readAllStandardError()) + u'>'};
    QStringList rows = QString::fromLatin1(client.readAllStandardOutput()).split(u'\n');
    rows.removeAll(QString());
    return rows;
}

// Starts logging every statement into mysql.general_log, from empty.
inline bool start() {
    return rootQuery(QStringLiteral("SET GLOBAL log_output='TABLE'; SET GLOBAL general_log='ON'; "
                                    "TRUNCATE TABLE mysql.general_log;"))
        .isEmpty();
}

inline void stop() {
    rootQuery(QStringLiteral("SET GLOBAL general_log='OFF'; TRUNCATE TABLE mysql.general_log;"));
}

// The statements one connection (by its thread id) sent since start(), in
// order, decoded from code page 949 as the console sends them. The log's
// column is UTF-8: the server keeps byte runs that happen to be valid UTF-8
// and writes every other byte as the four characters \xNN, so the original
// bytes are those runs with each \xNN turned back into its byte. (A statement
// holding the text \xNN itself would be misread; the tests send none.)
inline QStringList statementsOf(qulonglong threadId) {
    QStringList decoded;
    const QStringList rows = rootQuery(QStringLiteral("SELECT argument FROM mysql.general_log WHERE "
                                                      "command_type='Query' AND thread_id=%1 "
                                                      "ORDER BY event_time;")
                                           .arg(threadId));
    for (const QString& row : rows) {
        // Undo the batch mode's escapes (\\, \n, \t, \0), then the log's \xNN.
        QByteArray logged;
        const QByteArray raw = row.toLatin1();
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                const char c = raw[++i];
                logged += c == 'n' ? '\n' : c == 't' ? '\t' : c == '0' ? '\0' : c;
            } else {
                logged += raw[i];
            }
        }
        QByteArray bytes;
        for (qsizetype i = 0; i < logged.size(); ++i) {
            bool hex = false;
            if (logged[i] == '\\' && i + 3 < logged.size() && logged[i + 1] == 'x') {
                const int value = logged.mid(i + 2, 2).toInt(&hex, 16);
                if (hex) {
                    bytes += static_cast<char>(value);
                    i += 3;
                }
            }
            if (!hex)
                bytes += logged[i];
        }
        decoded << TextCodec::fromCp949(bytes);
    }
    return decoded;
}

} // namespace ServerLog
