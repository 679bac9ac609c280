#pragma once

#include <QCryptographicHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

// A WebSocket peer that completes the opening handshake and then never says a
// word again: no pongs, no close answer. It stands for a relay that froze or
// a cable that was pulled without either side closing.
class SilentWebSocketPeer : public QObject {
public:
    SilentWebSocketPeer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int handshakes() const { return m_handshakes; }
    // Bytes that arrived after the handshake (pings and anything else).
    QByteArray afterHandshake() const { return m_after; }

private:
    void answer(QTcpSocket* socket) {
        if (socket->property("open").toBool()) {
            m_after += socket->readAll();
            return;
        }
        m_request += socket->readAll();
        if (!m_request.contains("\r\n\r\n"))
            return;
        QByteArray key;
        for (const QByteArray& line : m_request.split('\n')) {
            if (line.toLower().startsWith("sec-websocket-key:"))
                key = line.mid(line.indexOf(':') + 1).trimmed();
        }
        const QByteArray accept =
            QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
                .toBase64();
        socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: " +
                      accept + "\r\n\r\n");
        socket->setProperty("open", true);
        m_request.clear();
        ++m_handshakes;
    }

    QByteArray m_request;
    QByteArray m_after;
    int m_handshakes = 0;
    // Last, so that its sockets go before the buffers their signals fill.
    QTcpServer m_server;
};
