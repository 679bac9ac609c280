// The link's client against real peers on 127.0.0.1: the close handshake,
// the keepalive that notices a silent peer, and reconnecting on request.
#include "link/LinkClient.h"
#include "support/ClosedPort.h"
#include "support/SilentWebSocketPeer.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

// A relay stand-in: accepts every connection and records what each says and
// how it ended.
class Peer : public QObject {
public:
    Peer() : server(QStringLiteral("peer"), QWebSocketServer::NonSecureMode) {
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* socket = server.nextPendingConnection()) {
                socket->setParent(this); // the server gives them no parent on Qt 6.4
                sockets.append(socket);
                connect(socket, &QWebSocket::textMessageReceived, this,
                        [this](const QString& text) { texts.append(text); });
                connect(socket, &QWebSocket::disconnected, this,
                        [this, socket] { closeCodes.append(socket->closeCode()); });
            }
        });
    }
    bool listen(quint16 port = 0) { return server.listen(QHostAddress::LocalHost, port); }
    quint16 port() const { return server.serverPort(); }

    QList<QWebSocket*> sockets;
    QStringList texts;
    QList<QWebSocketProtocol::CloseCode> closeCodes;
    // Last, so that its sockets go before the lists their signals fill.
    QWebSocketServer server;
};

void pointAt(LinkClient& link, quint16 port) {
    link.setHost(QStringLiteral("127.0.0.1"));
    link.setPort(port);
    link.setResource(QString());
}

} // namespace

class TestLinkClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QWebSocket*>(); }

    // Ending the link sends a close frame with the normal code; no drop is
    // reported for a close the console asked for.
    void deactivateClosesWithHandshake() {
        Peer peer;
        QVERIFY(peer.listen());
        LinkClient link;
        pointAt(link, peer.port());
        QSignalSpy opened(&link, &LinkClient::connected);
        QSignalSpy dropped(&link, &LinkClient::disconnected);
        link.activate();
        QTRY_COMPARE(opened.size(), 1);
        link.deactivate();
        QCOMPARE(link.state(), LinkClient::State::Inactive);
        QTRY_COMPARE(peer.closeCodes.size(), 1);
        QCOMPARE(peer.closeCodes.first(), QWebSocketProtocol::CloseCodeNormal);
        QCOMPARE(dropped.size(), 0);
    }

    // The close frame leaves even when the client is destroyed at once, as
    // when the program ends right after its window closed.
    void closeFrameOutlivesTheClient() {
        Peer peer;
        QVERIFY(peer.listen());
        auto* link = new LinkClient;
        pointAt(*link, peer.port());
        QSignalSpy opened(link, &LinkClient::connected);
        link->activate();
        QTRY_COMPARE(opened.size(), 1);
        link->deactivate();
        delete link;
        QTRY_COMPARE(peer.closeCodes.size(), 1);
        QCOMPARE(peer.closeCodes.first(), QWebSocketProtocol::CloseCodeNormal);
    }

    // A peer that answers the handshake and then stays silent is noticed by
    // its missing pong: one drop, and the link is closed.
    void silentPeerCountsAsDrop() {
        SilentWebSocketPeer peer;
        LinkClient link;
        link.setKeepalive(50, 100);
        pointAt(link, peer.port());
        QSignalSpy opened(&link, &LinkClient::connected);
        QSignalSpy dropped(&link, &LinkClient::disconnected);
        link.activate();
        QTRY_COMPARE(opened.size(), 1);
        QTRY_COMPARE(dropped.size(), 1);
        QCOMPARE(link.state(), LinkClient::State::Closed);
        QVERIFY(!link.isOpen());
        QVERIFY(!peer.afterHandshake().isEmpty()); // the ping went out
        QTest::qWait(300);
        QCOMPARE(dropped.size(), 1); // no second report for the same drop
    }

    // A peer that answers its pings keeps the link open.
    void answeringPeerStaysOpen() {
        Peer peer;
        QVERIFY(peer.listen());
        LinkClient link;
        link.setKeepalive(20, 2000);
        pointAt(link, peer.port());
        QSignalSpy opened(&link, &LinkClient::connected);
        QSignalSpy dropped(&link, &LinkClient::disconnected);
        link.activate();
        QTRY_COMPARE(opened.size(), 1);
        QTest::qWait(500); // about 25 pings, each answered
        QCOMPARE(dropped.size(), 0);
        QVERIFY(link.isOpen());
    }

    // After a drop the agent's reconnect opens a new connection that behaves
    // like the first: it is reported as connected and carries what is written.
    void reconnectAfterDrop() {
        Peer peer;
        QVERIFY(peer.listen());
        LinkClient link;
        pointAt(link, peer.port());
        QSignalSpy opened(&link, &LinkClient::connected);
        QSignalSpy dropped(&link, &LinkClient::disconnected);
        link.activate();
        QTRY_COMPARE(opened.size(), 1);
        QTRY_COMPARE(peer.sockets.size(), 1);
        peer.sockets.first()->abort();
        QTRY_COMPARE(dropped.size(), 1);
        link.write(QStringLiteral("lost")); // nobody to take it
        QVERIFY(link.reconnect());
        QCOMPARE(link.state(), LinkClient::State::Connecting);
        QTRY_COMPARE(opened.size(), 2);
        QTRY_COMPARE(peer.sockets.size(), 2);
        LinkClient::writeOn(opened.last().first().value<QWebSocket*>(), QStringLiteral("first"));
        link.write(QStringLiteral("second"));
        QTRY_COMPARE(peer.texts, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
        QCOMPARE(dropped.size(), 1);
    }

    // One connection at a time: a reconnect while connecting or open is ignored.
    void reconnectIgnoredWhileBusy() {
        Peer peer;
        QVERIFY(peer.listen());
        LinkClient link;
        pointAt(link, peer.port());
        QSignalSpy opened(&link, &LinkClient::connected);
        link.activate();
        QVERIFY(!link.reconnect()); // still connecting
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(!link.reconnect()); // open
        QTest::qWait(100);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(peer.sockets.size(), 1);
        QVERIFY(link.isOpen());
    }

    // A refused reconnect leaves the link down, reported once, and can be
    // tried again once the relay is back.
    void refusedReconnectCanBeRetried() {
        const int port = closedPort();
        LinkClient link;
        pointAt(link, static_cast<quint16>(port));
        QSignalSpy opened(&link, &LinkClient::connected);
        QSignalSpy dropped(&link, &LinkClient::disconnected);
        link.activate();
        QTRY_COMPARE(link.state(), LinkClient::State::Closed);
        QVERIFY(link.reconnect());
        QTRY_COMPARE(link.state(), LinkClient::State::Closed);
        QCOMPARE(dropped.size(), 2);
        QCOMPARE(opened.size(), 0);

        Peer peer;
        QVERIFY(peer.listen(static_cast<quint16>(port)));
        QVERIFY(link.reconnect());
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(link.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestLinkClient)
#include "test_link_client.moc"
