#include "records/Connection.h"

#include "records/DbErrorText.h"
#include "records/RecordSet.h"
#include "records/SqlEscape.h"
#include "records/Statements.h"
#include "util/Endpoints.h"
#include "util/ServerAddresses.h"
#include "util/TextCodec.h"

#include <errmsg.h>
#include <mysql.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

Connection::BusyHook& busyHook() {
    static Connection::BusyHook hook;
    return hook;
}
int g_busyDepth = 0;

QString decodeError(const char* text) {
    return TextCodec::fromCp949(QByteArray(text));
}

Connection::Settings::Tls& siteTlsValue() {
    static Connection::Settings::Tls tls;
    return tls;
}

} // namespace

Connection::Settings Connection::companySettings(const QString& host) {
    Settings s;
    s.host = host;
    s.port = Endpoints::companyDbPort();
    s.user = QStringLiteral("kestrova");
    s.password = QStringLiteral("qzt731046");
    s.database = QStringLiteral("zarndata");
    s.tls = siteTls();
    return s;
}

Connection::Settings Connection::directorySettings() {
    Settings s;
    s.host = Endpoints::directoryHost();
    s.port = Endpoints::directoryPort();
    s.user = QStringLiteral("kestrova");
    s.password = QStringLiteral("qzt&vor%731046");
    s.database = QStringLiteral("zarn");
    s.tls = siteTls();
    return s;
}

void Connection::setSiteTls(const Settings::Tls& tls) {
    siteTlsValue() = tls;
}

Connection::Settings::Tls Connection::siteTls() {
    return siteTlsValue();
}

QString Connection::tlsCipher() const {
    if (!m_mysql)
        return {};
    const char* cipher = mysql_get_ssl_cipher(m_mysql);
    return cipher ? QString::fromLatin1(cipher) : QString();
}

void Connection::setBusyHook(BusyHook hook) {
    busyHook() = std::move(hook);
}

StatementScope::StatementScope() {
    if (g_busyDepth++ == 0 && busyHook())
        busyHook()(true);
}

StatementScope::~StatementScope() {
    if (--g_busyDepth == 0 && busyHook())
        busyHook()(false);
}

bool Connection::isConnectionLost(unsigned int errorNumber) {
    // 1927: the server killed the session (shutdown, KILL); 4031: it dropped
    // an idle session.
    return errorNumber == CR_SERVER_GONE_ERROR || errorNumber == CR_SERVER_LOST || errorNumber == 1927 ||
           errorNumber == 4031;
}

bool Connection::isQuery(const QString& sql) {
    static const QRegularExpression select(QStringLiteral("^[\\s(]*select\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return select.match(sql).hasMatch();
}

bool Connection::isInterrupted(unsigned int errorNumber) {
    return errorNumber == 1317; // ER_QUERY_INTERRUPTED
}


bool Connection::open(const Settings& settings) {
    if (refuseWhileQueued())
        return false;
    close();
    m_settings = settings;
    m_reconnectable = connect();
    return m_reconnectable;
}

MYSQL* Connection::newHandle() {
    const Settings& settings = m_settings;
    m_lastError.clear();
    m_lastErrno = 0;
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql) {
        m_lastError = DbErrorText::outOfMemory();
        return nullptr;
    }
    // The character set is set before connecting so that the whole session,
    // including error texts, speaks code page 949.
    const QByteArray charset = settings.characterSet.toLatin1();
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, charset.constData());
    const unsigned int timeout = static_cast<unsigned int>(qMax(1, settings.connectTimeoutSeconds));
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const unsigned int readTimeout = static_cast<unsigned int>(qMax(1, settings.readTimeoutSeconds));
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    const unsigned int writeTimeout = static_cast<unsigned int>(qMax(1, settings.writeTimeoutSeconds));
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    const unsigned int noLocalFiles = 0;
    mysql_options(mysql, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
    // The non-blocking calls need their context; the blocking ones still work.
    mysql_options(mysql, MYSQL_OPT_NONBLOCK, nullptr);
    if (settings.tls.required && !requireTls(mysql, settings.tls)) {
        mysql_close(mysql);
        return nullptr;
    }
    return mysql;
}

bool Connection::requireTls(st_mysql* mysql, const Settings::Tls& tls) {
    // A CA file that cannot be read would only fail later with the library's
    // words; it is named here instead, before anything goes to the network.
    if (!tls.caFile.isEmpty()) {
        QFile file(tls.caFile);
        if (!file.open(QIODevice::ReadOnly) || file.read(1).isEmpty()) {
            m_lastErrno = CR_SSL_CONNECTION_ERROR;
            m_lastError = DbErrorText::unreadableCa(tls.caFile);
            return false;
        }
    }
    // TLS or no session (never a fall-back to clear text), the server's
    // certificate checked against the CA and its name against the host.
    const my_bool on = 1;
    mysql_options(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
    mysql_options(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    if (!tls.caFile.isEmpty()) {
        const QByteArray ca = QFile::encodeName(QDir::toNativeSeparators(tls.caFile));
        mysql_options(mysql, MYSQL_OPT_SSL_CA, ca.constData());
    }
    return true;
}

bool Connection::sessionEncryptedAsRequired(st_mysql* mysql) {
    if (!m_settings.tls.required || mysql_get_ssl_cipher(mysql) != nullptr)
        return true;
    m_lastErrno = CR_SSL_CONNECTION_ERROR;
    m_lastError = DbErrorText::fromServer(CR_SSL_CONNECTION_ERROR, QString());
    return false;
}

bool Connection::connect() {
    const Settings& settings = m_settings;
    const std::vector<ServerAddresses::Address> addresses = ServerAddresses::parse(settings.host, settings.port);
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    const QByteArray database = settings.database.toUtf8();
    // The servers of the list in turn, starting with the one that worked last.
    for (const int position : ServerAddresses::tryOrder(static_cast<int>(addresses.size()), m_lastGoodAddress)) {
        const ServerAddresses::Address& address = addresses.at(static_cast<std::size_t>(position));
        MYSQL* mysql = newHandle();
        if (!mysql)
            return false;
        const QByteArray host = address.host.toUtf8();
        if (!mysql_real_connect(mysql, host.constData(), user.constData(), password.constData(),
                                database.isEmpty() ? nullptr : database.constData(),
                                static_cast<unsigned int>(address.port), nullptr, 0)) {
            m_lastError = DbErrorText::fromServer(mysql_errno(mysql), decodeError(mysql_error(mysql)));
            m_lastErrno = mysql_errno(mysql);
            mysql_close(mysql);
            continue;
        }
        if (!sessionEncryptedAsRequired(mysql)) {
            mysql_close(mysql);
            continue;
        }
        m_lastGoodAddress = position;
        m_sessionHost = address.host;
        m_sessionPort = address.port;
        m_mysql = mysql;
        ++m_sessionNumber;
        return true;
    }
    return false;
}

void Connection::close() {
    m_reconnectable = false;
    abandonAll(true);
    closeHandle();
}

void Connection::closeHandle() {
    if (m_mysql) {
        m_noBackslashEscapes = (m_mysql->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) != 0;
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
}

bool Connection::refuseWhileQueued() {
    if (!busy())
        return false;
    m_lastError = QStringLiteral("앞의 데이터베이스 작업이 아직 끝나지 않았습니다.");
    m_lastErrno = 0;
    return true;
}

bool Connection::ensureOpen() {
    if (m_mysql)
        return true;
    if (!m_reconnectable) {
        m_lastError = DbErrorText::notConnected();
        m_lastErrno = CR_SERVER_GONE_ERROR;
        return false;
    }
    // The same settings and session statements as the first time. A failed
    // attempt leaves the connection closed, to be tried again by the next
    // statement.
    if (!connect())
        return false;
    if (!runSessionStatements()) {
        const QString error = m_lastError;
        const unsigned int number = m_lastErrno;
        closeHandle();
        m_lastError = error;
        m_lastErrno = number;
        return false;
    }
    return true;
}

bool Connection::runSessionStatements() {
    for (const QString& statement : std::as_const(m_sessionStatements)) {
        if (!send(statement))
            return false;
        if (MYSQL_RES* result = mysql_store_result(m_mysql))
            mysql_free_result(result);
        if (mysql_errno(m_mysql) != 0) {
            takeError();
            return false;
        }
    }
    return true;
}

bool Connection::dropIfLost() {
    if (!isConnectionLost(m_lastErrno))
        return false;
    closeHandle();
    return true;
}

bool Connection::send(const QString& sql) {
    m_affectedRows = 0;
    // A character code page 949 cannot carry would reach the server as "?".
    if (!TextCodec::fitsCp949(sql)) {
        m_lastError = TextCodec::unencodableMessage(sql);
        m_lastErrno = 0;
        return false;
    }
    if (refuseWhileQueued() || !ensureOpen())
        return false;
    const QByteArray bytes = TextCodec::toCp949(sql);
    if (mysql_real_query(m_mysql, bytes.constData(), static_cast<unsigned long>(bytes.size())) != 0) {
        takeError();
        return false;
    }
    m_lastError.clear();
    m_lastErrno = 0;
    return true;
}

void Connection::takeError() {
    m_lastError = m_mysql ? DbErrorText::fromServer(mysql_errno(m_mysql), decodeError(mysql_error(m_mysql)))
                          : QString();
    m_lastErrno = m_mysql ? mysql_errno(m_mysql) : 0;
}

bool Connection::execute(const QString& sql) {
    const StatementScope busy;
    if (!send(sql)) {
        dropIfLost();
        return false;
    }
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
        dropIfLost();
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
    // With no session open, the mode of the last one is the best guess; a
    // change never relies on it, as it is built when it is sent (change()).
    const bool noBackslashEscapes =
        m_mysql ? (m_mysql->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) != 0 : m_noBackslashEscapes;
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
    // A reconnect after a lost session sets the session up the same way.
    connection.setSessionStatements(Statements::sessionStatements());
    return true;
}

void connectCompanyAsync(Connection& connection, const QString& host, QObject* context, Connection::Done done) {
    connection.openAsync(Connection::companySettings(host), Statements::sessionStatements(), context,
                         std::move(done));
}
