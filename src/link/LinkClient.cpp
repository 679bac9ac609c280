/*
 * Runs one WebSocket at a time to the phone relay and reports its life through signals. open()
 * builds the socket and wires its signals through lambdas that capture it, so each handler can
 * ignore a socket that is no longer m_socket. While the link is open, the repeating ping timer
 * sends pings, each ping starts the single-shot pong timer, and a pong stops it; if the pong timer
 * expires, the link is dropped. Every ending passes through release(), which stops both timers and
 * cuts the socket off before it is deleted. With TLS, applyTls sets up peer verification and
 * refuseTls reports at most one refusal per attempt.
 */
#include "link/LinkClient.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

LinkClient::LinkClient(QObject* parent) : QObject(parent) {
    m_pingTimer = new QTimer(this);
    m_pingTimer->setInterval(kPingIntervalMs);
    connect(m_pingTimer, &QTimer::timeout, this, &LinkClient::sendPing);
    m_pongTimer = new QTimer(this);
    // Single-shot, so one unanswered ping causes one drop, not a drop every interval.
    m_pongTimer->setSingleShot(true);
    m_pongTimer->setInterval(kPongWaitMs);
    connect(m_pongTimer, &QTimer::timeout, this, &LinkClient::onPongMissing);
}

LinkClient::~LinkClient() {
    deactivate();
}

QString LinkClient::normalisedResource(const QString& resource) {
    // For example "" becomes "/", "link" becomes "/link", and "/link" is kept as it is.
    return resource.startsWith(u'/') ? resource : u'/' + resource;
}

QString LinkClient::url() const {
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(m_host);
    url.setPort(m_port);
    url.setPath(normalisedResource(m_resource));
    return url.toString();
}

void LinkClient::setKeepalive(int pingIntervalMs, int pongWaitMs) {
    m_pingTimer->setInterval(pingIntervalMs);
    m_pongTimer->setInterval(pongWaitMs);
}

void LinkClient::setTls(bool on, const QString& caFile) {
    m_tls = on;
    m_caFile = caFile;
}

void LinkClient::applyTls(QWebSocket* socket) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Cleared for each attempt so that a CA problem from an earlier attempt is not reported for
    // this one.
    m_caProblem.clear();
    if (!m_caFile.isEmpty()) {
        // Only this CA is trusted; a file without a certificate trusts none,
        // so the attempt fails and the agent is told which file to look at.
        QFile file(m_caFile);
        const QList<QSslCertificate> cas = file.open(QIODevice::ReadOnly)
                                               ? QSslCertificate::fromData(file.readAll(), QSsl::Pem)
                                               : QList<QSslCertificate>();
        // The list is empty both when the file cannot be opened and when it holds no PEM
        // certificate; both cases give the same message.
        if (cas.isEmpty())
            m_caProblem = QStringLiteral("인증 기관(CA) 파일을 읽을 수 없습니다: %1").arg(m_caFile);
        config.setCaCertificates(cas);
    }
    socket->setSslConfiguration(config);
}

void LinkClient::refuseTls(QWebSocket* socket, const QString& detail) {
    // std::exchange sets the flag and returns its old value, so only the first refusal of the
    // current socket gets through.
    if (socket != m_socket || std::exchange(m_tlsRefusalTold, true))
        return;
    // When the CA file could not be read, that is reported instead of the handshake error it
    // caused.
    const QString why = m_caProblem.isEmpty() ? detail : m_caProblem;
    emit tlsRefused(QStringLiteral("휴대폰 중계 서버와 암호화 연결(TLS)을 맺지 못해 연결하지 않았습니다.\n"
                                   "서버가 TLS를 제공하지 않거나 서버 인증서를 확인할 수 없습니다.\n(%1)\n"
                                   "관리자에게 문의하여 주십시오. 해결되면 연결 램프를 누르거나 F9를 눌러 "
                                   "다시 연결하십시오.")
                        .arg(why));
}

void LinkClient::activate() {
    // The old socket is released first, so it sends no disconnected() on its way out.
    deactivate();
    open();
}

bool LinkClient::reconnect() {
    // In Inactive and Closed, m_socket is already null (deactivate or release cleared it), so
    // open() starts afresh without dropping anything.
    if (m_state == State::Connecting || m_state == State::Open)
        return false;
    open();
    return true;
}

void LinkClient::open() {
    // Parented to the client, so it goes with the client if nothing deletes it earlier.
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_state = State::Connecting;
    QWebSocket* socket = m_socket;
    connect(socket, &QWebSocket::connected, this, [this, socket] { onConnected(socket); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { onLost(socket); });
    // A refused attempt may report only its error; a socket left unconnected
    // is lost either way.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const auto errorSignal = &QWebSocket::errorOccurred;
#else
    const auto errorSignal = qOverload<QAbstractSocket::SocketError>(&QWebSocket::error);
#endif
    connect(socket, errorSignal, this, [this, socket](QAbstractSocket::SocketError error) {
        // A relay that does not speak TLS fails the handshake, or hangs up,
        // without a certificate to judge.
        if (m_tls && m_state == State::Connecting &&
            (error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError ||
             error == QAbstractSocket::RemoteHostClosedError))
            refuseTls(socket, socket->errorString());
        // Whichever of this handler and disconnected reaches onLost first is the only one, because
        // release() cuts the socket's links to this.
        if (socket->state() == QAbstractSocket::UnconnectedState)
            onLost(socket);
    });
    if (m_tls) {
        applyTls(socket);
        // Reset for each attempt, so every new attempt can report its own refusal.
        m_tlsRefusalTold = false;
        // Not ignored: the socket aborts the handshake and reports the loss.
        connect(socket, &QWebSocket::sslErrors, this, [this, socket](const QList<QSslError>& errors) {
            refuseTls(socket, errors.isEmpty() ? socket->errorString() : errors.first().errorString());
        });
    }
    // Connected to the timer rather than to this, which is why release() also disconnects the
    // socket from m_pongTimer.
    connect(socket, &QWebSocket::pong, m_pongTimer, &QTimer::stop);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { emit messageReceived(socket, text); });
    socket->open(QUrl(url()));
}

void LinkClient::onConnected(QWebSocket* socket) {
    if (socket != m_socket)
        return;
    m_state = State::Open;
    // The ping timer runs only while the link is open; release() stops it.
    m_pingTimer->start();
    emit connected(socket);
}

void LinkClient::onLost(QWebSocket* socket) {
    if (socket != m_socket)
        return;
    // The peer's own words when it closed with a reason, else the socket's.
    const QString words = socket->closeReason().isEmpty() ? socket->errorString() : socket->closeReason();
    m_lastReason = QStringLiteral("%1 (%2)").arg(words, QString::number(socket->closeCode()));
    // Deleted later because this runs inside the socket's own signal.
    release()->deleteLater();
    m_state = State::Closed;
    emit disconnected();
}

void LinkClient::sendPing() {
    // While a pong is awaited no new ping is sent, so the wait is not restarted; with the defaults
    // (15 s interval, 10 s wait) the two never overlap.
    if (!isOpen() || m_pongTimer->isActive())
        return;
    m_pongTimer->start();
    m_socket->ping();
}

void LinkClient::onPongMissing() {
    if (!isOpen())
        return;
    // The wait in seconds: 10000 ms reads "10", and 2500 ms reads "2.5".
    m_lastReason = QStringLiteral("휴대폰 중계가 %1초 동안 응답하지 않았습니다.").arg(m_pongTimer->interval() / 1000.0);
    QWebSocket* socket = release();
    // Aborted, not closed, because a peer that does not answer pings would not answer a close
    // handshake either.
    socket->abort();
    socket->deleteLater();
    m_state = State::Closed;
    emit disconnected();
}

// Needs a current socket: each caller reaches this only when m_socket is set.
QWebSocket* LinkClient::release() {
    m_pingTimer->stop();
    m_pongTimer->stop();
    QWebSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->disconnect(m_pongTimer);
    return socket;
}

void LinkClient::deactivate() {
    if (!m_socket) {
        m_state = State::Inactive;
        return;
    }
    // Read before the state is set to Inactive below.
    const bool open = isOpen();
    QWebSocket* socket = release();
    m_state = State::Inactive;
    // An attempt still under way has no close handshake to wait for.
    if (!open) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The close frame is handed to the network at once, so that it goes out
    // even when the program ends right after; the socket stays until the
    // peer's answer, for at most the answer time of a ping.
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // Forces the socket down if the peer has not answered the close within the pong wait.
    QTimer::singleShot(m_pongTimer->interval(), socket, [socket] { socket->abort(); });
    socket->close(QWebSocketProtocol::CloseCodeNormal);
    socket->flush();
}

void LinkClient::write(const QString& text) {
    if (isOpen())
        m_socket->sendTextMessage(text);
}

void LinkClient::writeOn(QWebSocket* connection, const QString& text) {
    // The state is checked here, so a connection handed over earlier that has since ended is
    // skipped.
    if (connection && connection->state() == QAbstractSocket::ConnectedState)
        connection->sendTextMessage(text);
}
