#include "link/LinkClient.h"

#include <QUrl>
#include <QWebSocket>

LinkClient::LinkClient(QObject* parent) : QObject(parent) {}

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

void LinkClient::activate() {
    deactivate();
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    QWebSocket* socket = m_socket;
    connect(socket, &QWebSocket::connected, this, [this, socket] { emit connected(socket); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket == m_socket)
            emit disconnected();
    });
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { emit messageReceived(socket, text); });
    socket->open(QUrl(url()));
}

void LinkClient::deactivate() {
    if (!m_socket)
        return;
    QWebSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

bool LinkClient::isOpen() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void LinkClient::write(const QString& text) {
    if (isOpen())
        m_socket->sendTextMessage(text);
}

void LinkClient::writeOn(QWebSocket* connection, const QString& text) {
    if (connection && connection->state() == QAbstractSocket::ConnectedState)
        connection->sendTextMessage(text);
}
