/*
 * Drives the mariadb command-line client as child processes, built from one fixed argument list,
 * as a reference to time against. The constructor fixes the connection options and puts the
 * password in the environment; arguments adds the output mode and the statement to each call. run
 * takes a full result and either discards it or pipes it to iconv for decoding, and
 * runUntilFirstRow stops at the first output. The two counters either pipe the output into wc or
 * read iconv's output themselves. Every method waits without a timeout and reports failures
 * through finished.
 */
#include "MariadbClient.h"

#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// Waits with no timeout. Success needs a normal exit with code 0; otherwise error gets the process
// name and its trimmed standard error.
bool finished(QProcess& process, const QString& name, QString* error) {
    if (process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
        return true;
    *error = name + u" failed: "_s + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return false;
}

} // namespace

// The database is kept as the last element, because arguments inserts the mode option just before
// it. --no-defaults keeps option files out of the measured run.
MariadbClient::MariadbClient(const QString& host, int port, const QString& user, const QString& password,
                             const QString& database)
    : m_env(QProcessEnvironment::systemEnvironment()), m_connect{u"--no-defaults"_s,
                                                                 u"--protocol=tcp"_s,
                                                                 u"-h"_s + host,
                                                                 u"-P"_s + QString::number(port),
                                                                 u"-u"_s + user,
                                                                 u"--default-character-set=euckr"_s,
                                                                 u"--batch"_s,
                                                                 // Rows printed as they arrive, as our record set reads them.
                                                                 u"--quick"_s,
                                                                 database} {
    // MYSQL_PWD passes the password to the client through the environment rather than on the
    // command line.
    m_env.insert(u"MYSQL_PWD"_s, password);
}

QStringList MariadbClient::arguments(const QString& sql, bool raw) const {
    // With raw, --raw is inserted just before the database, otherwise --skip-column-names; then -e
    // with the statement is appended last.
    QStringList args = m_connect;
    if (raw)
        args.insert(args.size() - 1, u"--raw"_s);
    else
        args.insert(args.size() - 1, u"--skip-column-names"_s);
    args << u"-e"_s + sql;
    return args;
}

bool MariadbClient::run(const QString& sql, Output output, QString* error) const {
    QProcess client;
    client.setProcessEnvironment(m_env);
    if (output == Output::Discard) {
        // In Discard mode the output goes to the null device, so only the client's own work is
        // timed.
        client.setStandardOutputFile(QProcess::nullDevice());
        client.start(u"mariadb"_s, arguments(sql, true));
        return finished(client, u"mariadb"_s, error);
    }
    QProcess iconv;
    client.setStandardOutputProcess(&iconv);
    // iconv's decoded output is discarded, so the timing covers the decoding but no storage of its
    // result.
    iconv.setStandardOutputFile(QProcess::nullDevice());
    iconv.start(u"iconv"_s, {u"-f"_s, u"CP949"_s, u"-t"_s, u"UTF-16"_s});
    client.start(u"mariadb"_s, arguments(sql, true));
    // The client is checked first; if it failed, iconv's exit is not checked.
    return finished(client, u"mariadb"_s, error) && finished(iconv, u"iconv"_s, error);
}

bool MariadbClient::runUntilFirstRow(const QString& sql, QString* error) const {
    QProcess client;
    client.setProcessEnvironment(m_env);
    client.start(u"mariadb"_s, arguments(sql, true));
    // Returns once the first bytes appear on the client's output; it is false if the client ends
    // or fails without printing anything.
    const bool arrived = client.waitForReadyRead(-1);
    if (!arrived)
        *error = u"mariadb printed nothing: "_s + QString::fromLocal8Bit(client.readAllStandardError()).trimmed();
    // The client is killed after its first output and then reaped, so the rest of the result is
    // never read.
    client.kill();
    client.waitForFinished(-1);
    return arrived;
}

long long MariadbClient::countRows(const QString& sql, QString* error) const {
    QProcess client;
    QProcess count;
    client.setProcessEnvironment(m_env);
    client.setStandardOutputProcess(&count);
    count.start(u"wc"_s, {u"-l"_s});
    // raw is false here: --skip-column-names keeps the header line out of the count.
    client.start(u"mariadb"_s, arguments(sql, false));
    if (!finished(client, u"mariadb"_s, error) || !finished(count, u"wc"_s, error))
        return -1;
    // The count is wc's trimmed output; toLongLong gives 0 if that is not a number.
    return count.readAllStandardOutput().trimmed().toLongLong();
}

long long MariadbClient::countUtf16Rows(const QString& sql, QString* error) const {
    QProcess client;
    QProcess iconv;
    client.setProcessEnvironment(m_env);
    client.setStandardOutputProcess(&iconv);
    // UTF-16LE has no byte-order mark and encodes each newline as the byte pair 0x0A 0x00, which
    // the loop counts.
    iconv.start(u"iconv"_s, {u"-f"_s, u"CP949"_s, u"-t"_s, u"UTF-16LE"_s});
    client.start(u"mariadb"_s, arguments(sql, false));
    long long lines = 0;
    bool odd = false;  // a code unit split across two reads
    char pending = 0;  // its low byte
    // Reads until iconv has ended and its buffer is empty. The break handles waitForReadyRead
    // failing once iconv has exited with nothing left to read.
    while (iconv.state() != QProcess::NotRunning || iconv.bytesAvailable() > 0) {
        if (iconv.bytesAvailable() == 0 && !iconv.waitForReadyRead(-1) && iconv.bytesAvailable() == 0)
            break;
        const QByteArray chunk = iconv.readAll();
        if (chunk.isEmpty())
            continue;
        qsizetype i = 0;
        // The previous chunk ended on an odd byte, which forms one code unit with this chunk's
        // first byte. Example: with chunks of 5 and 3 bytes, the first chunk checks pairs 0–1 and
        // 2–3 and keeps byte 4. The second joins that byte to its own byte 0 and continues from
        // byte 1.
        if (odd) {
            if (pending == '\n' && chunk[0] == 0)
                ++lines;
            i = 1;
        }
        for (; i + 1 < chunk.size(); i += 2) {
            if (chunk[i] == '\n' && chunk[i + 1] == 0)
                ++lines;
        }
        // odd is set when one byte is left over after the pairs.
        odd = i < chunk.size();
        if (odd)
            pending = chunk[i];
    }
    // iconv has ended already (its output is drained); the client ended first.
    if (!finished(client, u"mariadb"_s, error))
        return -1;
    // iconv is waited for only if it is still running; its exit is then checked like the client's.
    if (iconv.state() != QProcess::NotRunning)
        iconv.waitForFinished(-1);
    if (iconv.exitStatus() != QProcess::NormalExit || iconv.exitCode() != 0) {
        *error = u"iconv failed: "_s + QString::fromLocal8Bit(iconv.readAllStandardError()).trimmed();
        return -1;
    }
    return lines;
}
