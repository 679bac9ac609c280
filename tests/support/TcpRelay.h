#pragma once

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// A stand-in for one server of a cluster: it listens on 127.0.0.1 and passes
// every connection through to the real server on `targetPort`, so that a test
// can lose that "server" at will (cut) while the real one lives on. In silent
// mode it accepts connections and never answers, like a server that hangs.
class TcpRelay {
public:
    explicit TcpRelay(int targetPort, bool silent = false) : m_target(targetPort), m_silent(silent) {
        m_server.listen(QHostAddress::LocalHost, 0);
        m_port = m_server.serverPort();
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }
    ~TcpRelay() { cut(); }
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    int port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // Connections accepted so far.
    int accepted() const { return m_accepted; }
    // Every byte the clients sent through the relay, in order.
    QByteArray fromClients() const { return m_fromClients; }

    // The server is gone: open connections drop and new ones are refused.
    void cut() {
        m_server.close();
        drop();
    }
    // Open connections drop; new ones are taken again.
    void drop() {
        for (const QPointer<QTcpSocket>& socket : std::as_const(m_sockets)) {
            if (socket)
                socket->abort();
        }
        m_sockets.clear();
    }
    // The next bytes from a client that hold `marker` end that client's
    // connection: passed on to the server first when `deliver` (the server
    // does the statement; its answer is lost), or dropped with it (the server
    // never sees it). Either way the client only sees its connection lost.
    void loseAnswerTo(const QByteArray& marker, bool deliver) {
        m_marker = marker;
        m_deliver = deliver;
    }
    // Listens again on the same port after cut().
    bool restart() { return m_server.listen(QHostAddress::LocalHost, static_cast<quint16>(m_port)); }

private:
    void accept() {
        while (QTcpSocket* client = m_server.nextPendingConnection()) {
            ++m_accepted;
            client->setParent(&m_server);
            m_sockets.append(client);
            if (m_silent)
                continue;
            auto* upstream = new QTcpSocket(client);
            m_sockets.append(upstream);
            // Bytes that arrive before the upstream connection is up wait in the client socket.
            QObject::connect(upstream, &QTcpSocket::connected, client, [this, client, upstream] {
                upstream->write(take(client));
            });
            QObject::connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream] {
                if (upstream->state() != QAbstractSocket::ConnectedState)
                    return;
                const QByteArray bytes = take(client);
                if (m_marker.isEmpty() || !bytes.contains(m_marker)) {
                    upstream->write(bytes);
                    return;
                }
                m_marker.clear();
                // The server's side stays open until it has the statement, so
                // it runs it; nothing it answers reaches the client any more.
                if (m_deliver)
                    upstream->write(bytes);
                upstream->disconnect(client);
                client->disconnect(upstream);
                client->abort();
                QObject::connect(upstream, &QTcpSocket::readyRead, upstream, [upstream] { upstream->readAll(); });
            });
            QObject::connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] {
                client->write(upstream->readAll());
            });
            QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
            QObject::connect(client, &QTcpSocket::disconnected, upstream,
                             [upstream] { upstream->disconnectFromHost(); });
            upstream->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_target));
        }
    }

    QByteArray take(QTcpSocket* client) {
        const QByteArray bytes = client->readAll();
        m_fromClients += bytes;
        return bytes;
    }

    QTcpServer m_server;
    QByteArray m_fromClients;
    int m_target;
    bool m_silent;
    int m_port = 0;
    int m_accepted = 0;
    QByteArray m_marker;
    bool m_deliver = false;
    QList<QPointer<QTcpSocket>> m_sockets;
};
