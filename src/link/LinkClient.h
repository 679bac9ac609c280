#pragma once

#include <QObject>
#include <QString>

class QTimer;
class QWebSocket;

// The WebSocket client of the phone link: plain TCP (or TLS when the site
// asks for it), root resource, no compression. Events arrive on the thread that owns the client, one at a
// time. One connection at a time; it never reconnects by itself.
//
// Keepalive: while the connection is open the client pings the peer at a
// fixed interval; a ping left without its pong for the answer time counts as
// a drop (a pulled cable or a frozen relay closes nothing on its own).
class LinkClient : public QObject {
    Q_OBJECT

public:
    enum class State {
        Inactive,   // never started, or closed by deactivate()
        Connecting, // an attempt is under way
        Open,       // between connected() and disconnected()
        Closed,     // dropped, refused or never opened
    };

    static constexpr int kPingIntervalMs = 15000;
    static constexpr int kPongWaitMs = 10000;

    explicit LinkClient(QObject* parent = nullptr);
    ~LinkClient() override;

    // The resource "" is sent as "/"; one without a leading "/" gets one.
    static QString normalisedResource(const QString& resource);

    void setHost(const QString& host) { m_host = host; }
    void setPort(int port) { m_port = port; }
    void setResource(const QString& resource) { m_resource = resource; }
    // wss:// instead of ws://: the relay's certificate must verify against
    // the CA in `caFile` (the system's store when empty) and name the host.
    // A certificate that does not verify ends the attempt (tlsRefused, then
    // disconnected); nothing goes out in clear.
    void setTls(bool on, const QString& caFile = {});
    bool tls() const { return m_tls; }
    QString url() const;
    // Ping interval and answer time; tests shorten them.
    void setKeepalive(int pingIntervalMs, int pongWaitMs);

    // Starts connecting, ending any connection there is; the outcome is
    // reported by the signals only.
    void activate();
    // A new connection exactly like the first, when there is none: ignored
    // (false) while an attempt is under way or the connection is open.
    bool reconnect();
    // Ends the link: an open connection with the close handshake (normal
    // closure, 1000), an attempt under way by dropping it. No signal follows.
    void deactivate();

    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Open; }
    // Why the last connection ended or never opened (the socket's own words,
    // or that the peer stopped answering); empty before any loss.
    QString lastReason() const { return m_lastReason; }

    // Writes one text message on the open connection; dropped silently when
    // there is none.
    void write(const QString& text);
    // Writes on a given connection (the one an event handed over).
    static void writeOn(QWebSocket* connection, const QString& text);

signals:
    void connected(QWebSocket* connection);
    // Once per connection that was open or being opened, when it ends other
    // than by deactivate().
    void disconnected();
    void messageReceived(QWebSocket* connection, const QString& text);
    // The encrypted connection could not be made, told in Korean for the
    // agent; disconnected() follows.
    void tlsRefused(const QString& text);

private:
    void open();
    void onConnected(QWebSocket* socket);
    void onLost(QWebSocket* socket);
    void sendPing();
    void onPongMissing();
    void applyTls(QWebSocket* socket);
    void refuseTls(QWebSocket* socket, const QString& detail);
    // Set while the CA file cannot be read; told instead of the library's words.
    QString m_caProblem;
    bool m_tlsRefusalTold = false; // the refusal of this attempt is told already
    // Forgets the current socket without further signals from it.
    QWebSocket* release();

    QWebSocket* m_socket = nullptr;
    State m_state = State::Inactive;
    QString m_host;
    int m_port = 0;
    QString m_resource;
    bool m_tls = false;
    QString m_caFile;
    QString m_lastReason;
    QTimer* m_pingTimer = nullptr;
    QTimer* m_pongTimer = nullptr;
};
