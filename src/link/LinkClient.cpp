#include "link/LinkClient.h"

#include <QTimer>
#include <QUrl>
#include <QWebSocket>

LinkClient::LinkClient(QObject* parent) : QObject(parent) {
    m_pingTimer = new QTimer(this);
    m_pingTimer->setInterval(kPingIntervalMs);
    connect(m_pingTimer, &QTimer::timeout, this, &LinkClient::sendPing);
    m_pongTimer = new QTimer(this);
    m_pongTimer->setSingleShot(true);
    m_pongTimer->setInterval(kPongWaitMs);
    connect(m_pongTimer, &QTimer::timeout, this, &LinkClient::onPongMissing);
}

LinkClient::~LinkClient() {
    deactivate();
}

QString LinkClient::normalisedResource(const QString& resource) {
    return resource.startsWith(u'/') ? resource : u'/' + resource;
}

QString LinkClient::url() const {
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(m_host);
    url.setPort(m_port);
    url.setPath(normalisedResource(m_resource));
    return url.toString();
}

void LinkClient::setKeepalive(int pingIntervalMs, int pongWaitMs) {
    m_pingTimer->setInterval(pingIntervalMs);
    m_pongTimer->setInterval(pongWaitMs);
}

void LinkClient::activate() {
    deactivate();
    open();
}

bool LinkClient::reconnect() {
    if (m_state == State::Connecting || m_state == State::Open)
        return false;
    open();
    return true;
}

void LinkClient::open() {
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
    connect(socket, errorSignal, this, [this, socket] {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            onLost(socket);
    });
    connect(socket, &QWebSocket::pong, m_pongTimer, &QTimer::stop);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { emit messageReceived(socket, text); });
    socket->open(QUrl(url()));
}

void LinkClient::onConnected(QWebSocket* socket) {
    if (socket != m_socket)
        return;
    m_state = State::Open;
    m_pingTimer->start();
    emit connected(socket);
}

void LinkClient::onLost(QWebSocket* socket) {
    if (socket != m_socket)
        return;
    // The peer's own words when it closed with a reason, else the socket's.
    const QString words = socket->closeReason().isEmpty() ? socket->errorString() : socket->closeReason();
    m_lastReason = QStringLiteral("%1 (%2)").arg(words, QString::number(socket->closeCode()));
    release()->deleteLater();
    m_state = State::Closed;
    emit disconnected();
}

void LinkClient::sendPing() {
    if (!isOpen() || m_pongTimer->isActive())
        return;
    m_pongTimer->start();
    m_socket->ping();
}

void LinkClient::onPongMissing() {
    if (!isOpen())
        return;
    m_lastReason = QStringLiteral("휴대폰 중계가 %1초 동안 응답하지 않았습니다.").arg(m_pongTimer->interval() / 1000.0);
    QWebSocket* socket = release();
    socket->abort();
    socket->deleteLater();
    m_state = State::Closed;
    emit disconnected();
}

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
    const bool open = isOpen();
    QWebSocket* socket = release();
    m_state = State::Inactive;
    if (!open) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The close frame is handed to the network at once, so that it goes out
    // even when the program ends right after; the socket stays until the
    // peer's answer, for at most the answer time of a ping.
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(m_pongTimer->interval(), socket, [socket] { socket->abort(); });
    socket->close(QWebSocketProtocol::CloseCodeNormal);
    socket->flush();
}

void LinkClient::write(const QString& text) {
    if (isOpen())
        m_socket->sendTextMessage(text);
}

void LinkClient::writeOn(QWebSocket* connection, const QString& text) {
    if (connection && connection->state() == QAbstractSocket::ConnectedState)
        connection->sendTextMessage(text);
}
