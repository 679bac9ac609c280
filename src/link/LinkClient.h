#pragma once

#include <QObject>
#include <QString>

class QWebSocket;

// The WebSocket client of the phone link: plain TCP, root resource, no
// compression, no pings, no reconnection. Events arrive on the thread that
// owns the client, one at a time.
class LinkClient : public QObject {
    Q_OBJECT

public:
    explicit LinkClient(QObject* parent = nullptr);
    ~LinkClient() override;

    // The resource "" is sent as "/"; one without a leading "/" gets one.
    static QString normalisedResource(const QString& resource);

    void setHost(const QString& host) { m_host = host; }
    void setPort(int port) { m_port = port; }
    void setResource(const QString& resource) { m_resource = resource; }
    QString url() const;

    // Starts connecting; the outcome is reported by the signals only.
    void activate();
    // Closes the connection, if any, and forgets it.
    void deactivate();
    bool isOpen() const;

    // Writes one text message on the open connection; dropped silently when
    // there is none.
    void write(const QString& text);
    // Writes on a given connection (the one an event handed over).
    static void writeOn(QWebSocket* connection, const QString& text);

signals:
    void connected(QWebSocket* connection);
    void disconnected();
    void messageReceived(QWebSocket* connection, const QString& text);

private:
    QWebSocket* m_socket = nullptr;
    QString m_host;
    int m_port = 0;
    QString m_resource;
};
