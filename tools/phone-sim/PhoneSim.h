#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QWebSocket;
class QWebSocketServer;
struct LinkMessage;

// What the phone side answers to a console's login.
struct PhoneSimOptions {
    QString userCode = QStringLiteral("A1001");
    QString userName = QStringLiteral("김민지");
    bool phoneLogin = true; // the phone app is logged in
};

// The phone side of the link: listens on 127.0.0.1 for consoles, records every
// text they send and answers their login as an accepting relay would.
class PhoneSim : public QObject {
    Q_OBJECT
public:
    using Options = PhoneSimOptions;

    explicit PhoneSim(Options options = {}, QObject* parent = nullptr);
    ~PhoneSim() override;

    // Listens on 127.0.0.1 at port (0 picks a free one). False when the port
    // cannot be taken; errorString() says why.
    bool listen(quint16 port = 0);
    quint16 port() const;
    QString errorString() const;

    const Options& options() const { return m_options; }
    void setOptions(const Options& options) { m_options = options; }

    // Every text received from any console, in arrival order.
    QStringList received() const { return m_received; }
    int connectionCount() const { return static_cast<int>(m_clients.size()); }

    // Writes text to every connected console.
    void sendToAll(const QString& text);
    // Cuts every console's connection, as a lost network would.
    void dropConnections();

    // The accepted answer to a console's login.
    static LinkMessage loginAnswer(const Options& options);

signals:
    void textReceived(const QString& text);
    void textSent(const QString& text);
    void clientConnected();
    void clientDisconnected();

private:
    void onNewConnection();
    void onText(QWebSocket* client, const QString& text);
    void send(QWebSocket* client, const QString& text);

    Options m_options;
    QWebSocketServer* m_server;
    QList<QWebSocket*> m_clients;
    QStringList m_received;
};
