#include "PhoneSim.h"

#include "link/LinkMessage.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

PhoneSim::PhoneSim(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_server(new QWebSocketServer(QStringLiteral("phone-sim"), QWebSocketServer::NonSecureMode, this)) {
    connect(m_server, &QWebSocketServer::newConnection, this, &PhoneSim::onNewConnection);
}

PhoneSim::~PhoneSim() {
    // Clients are children of the server; closing it first keeps their
    // disconnect signals from reaching a half-destroyed object.
    for (QWebSocket* client : std::as_const(m_clients))
        client->disconnect(this);
    m_server->close();
}

bool PhoneSim::listen(quint16 port) {
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 PhoneSim::port() const {
    return m_server->serverPort();
}

QString PhoneSim::errorString() const {
    return m_server->errorString();
}

void PhoneSim::sendToAll(const QString& text) {
    for (QWebSocket* client : std::as_const(m_clients))
        send(client, text);
}

void PhoneSim::dropConnections() {
    // abort() may emit disconnected at once, which edits m_clients.
    const QList<QWebSocket*> clients = m_clients;
    for (QWebSocket* client : clients)
        client->abort();
}

LinkMessage PhoneSim::loginAnswer(const Options& options) {
    const QString phoneLogin = options.phoneLogin ? QStringLiteral("1") : QStringLiteral("0");
    // v2 "1": accepted; v4: automatic dialling off; v6: the phone app's login; v7: the name.
    return LinkMessage::make(QStringLiteral("pclogin"),
                             {options.userCode, QStringLiteral("1"), QString(), QStringLiteral("0"),
                              QString(), phoneLogin, options.userName});
}

void PhoneSim::onNewConnection() {
    while (QWebSocket* client = m_server->nextPendingConnection()) {
        m_clients.append(client);
        connect(client, &QWebSocket::textMessageReceived, this,
                [this, client](const QString& text) { onText(client, text); });
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            if (m_clients.removeOne(client)) {
                client->deleteLater();
                emit clientDisconnected();
            }
        });
        emit clientConnected();
    }
}

void PhoneSim::onText(QWebSocket* client, const QString& text) {
    m_received.append(text);
    emit textReceived(text);

    const std::optional<LinkMessage> message = LinkCodec::read(text);
    if (!message)
        return;
    if (message->cmd == QLatin1String("pclogin"))
        send(client, loginAnswer(m_options).toText());
}

void PhoneSim::send(QWebSocket* client, const QString& text) {
    client->sendTextMessage(text);
    emit textSent(text);
}
