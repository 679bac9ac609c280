#include "records/Connection.h"

#include "records/DbErrorText.h"
#include "records/RecordSet.h"
#include "records/SqlEscape.h"
#include "records/Statements.h"
#include "util/Endpoints.h"
#include "util/TextCodec.h"

#include <mysql.h>

namespace {

QString decodeError(const char* text) {
    return TextCodec::fromCp949(QByteArray(text));
}

} // namespace

Connection::Settings Connection::companySettings(const QString& host) {
    Settings s;
    s.host = host;
    s.port = Endpoints::companyDbPort();
    s.user = QStringLiteral("kestrova");
    s.password = QStringLiteral("qzt731046");
    s.database = QStringLiteral("zarndata");
    return s;
}

Connection::Settings Connection::directorySettings() {
    Settings s;
    s.host = Endpoints::directoryHost();
    s.port = Endpoints::directoryPort();
    s.user = QStringLiteral("kestrova");
    s.password = QStringLiteral("qzt&vor%731046");
    s.database = QStringLiteral("zarn");
    return s;
}

Connection::Connection() = default;

Connection::~Connection() {
    close();
}

bool Connection::open(const Settings& settings) {
    close();
    m_lastError.clear();
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql) {
        m_lastError = DbErrorText::outOfMemory();
        return false;
    }
    // The character set is set before connecting so that the whole session,
    // including error texts, speaks code page 949.
    const QByteArray charset = settings.characterSet.toLatin1();
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, charset.constData());
    const unsigned int timeout = static_cast<unsigned int>(qMax(1, settings.connectTimeoutSeconds));
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const unsigned int noLocalFiles = 0;
    mysql_options(mysql, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);

    const QByteArray host = settings.host.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    const QByteArray database = settings.database.toUtf8();
    if (!mysql_real_connect(mysql, host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(),
                            static_cast<unsigned int>(settings.port), nullptr, 0)) {
        m_lastError = DbErrorText::fromServer(mysql_errno(mysql), decodeError(mysql_error(mysql)));
        mysql_close(mysql);
        return false;
    }
    m_mysql = mysql;
    return true;
}

void Connection::close() {
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
}

bool Connection::send(const QString& sql) {
    m_affectedRows = 0;
    if (!m_mysql) {
        m_lastError = DbErrorText::notConnected();
        return false;
    }
    // A character code page 949 cannot carry would reach the server as "?".
    if (!TextCodec::fitsCp949(sql)) {
        m_lastError = TextCodec::unencodableMessage(sql);
        return false;
    }
    const QByteArray bytes = TextCodec::toCp949(sql);
    if (mysql_real_query(m_mysql, bytes.constData(), static_cast<unsigned long>(bytes.size())) != 0) {
        takeError();
        return false;
    }
    m_lastError.clear();
    return true;
}

void Connection::takeError() {
    m_lastError = m_mysql ? DbErrorText::fromServer(mysql_errno(m_mysql), decodeError(mysql_error(m_mysql)))
                          : QString();
}

bool Connection::execute(const QString& sql) {
    if (!send(sql))
        return false;
    bool ok = true;
    // Discard any rows (and further results) so the connection stays usable.
    do {
        if (MYSQL_RES* result = mysql_store_result(m_mysql))
            mysql_free_result(result);
        else if (mysql_field_count(m_mysql) != 0)
            ok = false;
        else
            m_affectedRows = mysql_affected_rows(m_mysql);
    } while (ok && mysql_next_result(m_mysql) == 0);
    if (!ok || mysql_errno(m_mysql) != 0) {
        takeError();
        return false;
    }
    return true;
}

std::uint64_t Connection::lastInsertId() const {
    return m_mysql ? mysql_insert_id(m_mysql) : 0;
}

QString Connection::escape(const QString& text) const {
    // Escaped on the Unicode text, never on code page 949 bytes: the client
    // library's escape splits the extension syllables with a backslash.
    // Characters code page 949 cannot carry pass unchanged, so the statement
    // holding them is refused whole by send() instead of storing "?".
    const bool noBackslashEscapes =
        m_mysql && (m_mysql->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) != 0;
    return SqlEscape::quoteBody(text, noBackslashEscapes);
}

bool connectCompany(Connection& connection, const QString& host, RecordSet& temp) {
    if (!connection.open(Connection::companySettings(host)))
        return false;
    for (const QString& statement : Statements::sessionStatements()) {
        temp.setSql(statement);
        if (!temp.open()) {
            connection.close();
            return false;
        }
    }
    temp.close();
    return true;
}
