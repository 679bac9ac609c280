#pragma once

#include "SimStore.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QWebSocket;
class QWebSocketServer;
struct LinkMessage;

// How the phone side behaves.
struct PhoneSimOptions {
    QString userCode = QStringLiteral("A1001");
    QString userName = QStringLiteral("김민지");
    bool phoneLogin = true; // the phone app is logged in
    // Answer and act as the phone would; false only records what consoles send.
    bool react = true;
    // The four phone-defined result items and their hang-up flags ("1" = set).
    QStringList captions = {QStringLiteral("상담완료"), QStringLiteral("재통화예약"),
                            QStringLiteral("관심없음"), QStringLiteral("가입완료")};
    QString hangUpFlags = QStringLiteral("0100");
    int connectDelayMs = 2000;  // from off hook to the customer answering; < 0: only answer()
    int autoDialDelayMs = 1500; // automatic dialling: pause before the next customer
};

// A text message a console asked the phone to send.
struct SimMessage {
    QString cmd;       // "reqsms" or "reqmms"
    QString userCode;  // v1
    QString recipient; // v2, the digits
    QString kind;      // "sms" or "lms" as the console chose; "mms" for "reqmms"
    QString text;      // as received: line breaks travel as U+0010
    // The text with its line breaks back, as the phone would show it.
    QString shownText() const;
};

// The phone side of the link: the relay service and the agent's phone app in
// one. Listens on 127.0.0.1 for consoles, answers their login and result-item
// request, pushes customers, dials and reports the line's state, takes call
// results and writes each call's row into the company database as the real
// phone side does. Records every text consoles send.
//
// The line: idle -> dialling ("offhook") -> talking ("connect") -> ended
// ("idle"), and back to idle when a result arrives. A "hangup" with flag "1"
// ends the line at once; with "0" the line ends with the result.
class PhoneSim : public QObject {
    Q_OBJECT
public:
    using Options = PhoneSimOptions;
    enum class Line { Idle, Dialling, Talking, Ended };

    explicit PhoneSim(Options options = {}, QObject* parent = nullptr);
    ~PhoneSim() override;

    // Listens on 127.0.0.1 at port (0 picks a free one). False when the port
    // cannot be taken; errorString() says why.
    bool listen(quint16 port = 0);
    // Serves wss:// instead of ws:// with the certificate and private key of
    // the given PEM files; to be called before listen(). False (and
    // errorString() says why) when they cannot be read.
    bool useTls(const QString& certificateFile, const QString& keyFile);
    bool tls() const;
    quint16 port() const;
    QString errorString() const;

    // The company database for customers and rows; without it the built-in
    // customers are pushed and no row is written.
    bool openDatabase(const QString& host, int port);
    SimStore& store() { return m_store; }

    const Options& options() const { return m_options; }
    void setOptions(const Options& options) { m_options = options; }

    // Every text received from any console, in arrival order.
    QStringList received() const { return m_received; }
    // Every text message consoles asked for, in arrival order.
    QList<SimMessage> messages() const { return m_messages; }
    int connectionCount() const { return static_cast<int>(m_clients.size()); }
    // The close code of every connection that ended, in order (1000: a clean close).
    QList<int> closeCodes() const { return m_closeCodes; }

    // The phone's state.
    bool phoneLogin() const { return m_phoneLogin; }
    bool autoDialling() const { return m_autoDial; }
    Line line() const { return m_line; }
    QString lineNumber() const { return m_number; }
    static QString lineName(Line line);

    // Writes text to every connected console.
    void sendToAll(const QString& text);
    // Sends a WebSocket ping to every console; each answer comes as a note.
    void pingAll();
    // Cuts every console's connection, as a lost network would.
    void dropConnections();

    // What the phone does on its own (also the window's buttons and the script).
    void pushCustomer(); // "reqdata" with the next customer
    void pushCustomer(const SimCustomer& customer);
    void dial(const QString& number);                       // "offhook", then "connect" after the delay
    void answer();                                          // the customer answers: "connect"
    void remoteHangUp();                                    // the customer hangs up: "idle"
    void setPhoneLogin(bool on);                            // "login" with v2 "1" or "0"
    void ringIn(const QString& number);                     // a "ring" row and "ring"
    void smsIn(const QString& number, const QString& text); // an "sms" row and "sms"

    // The accepted answer to a console's login.
    static LinkMessage loginAnswer(const Options& options);
    // The result items: captions and hang-up flags.
    static LinkMessage resultItems(const Options& options);

signals:
    void textReceived(const QString& text);
    void textSent(const QString& text);
    void clientConnected();
    // A console asked for a text message ("reqsms" or "reqmms").
    void messageReceived(const SimMessage& message);
    void clientDisconnected();
    // A line for people: a row written, a database failure, an ignored request.
    void note(const QString& text);
    // The phone's state changed (login, dialling, line).
    void stateChanged();

private:
    void onNewConnection();
    void onText(QWebSocket* client, const QString& text);
    void onMessageRequest(const LinkMessage& message);
    void react(QWebSocket* client, const LinkMessage& message);
    void onButton(const LinkMessage& message);
    void onResult(int code, const QString& memo);
    void endLine();
    void report(const QString& cmd, std::initializer_list<QString> fields = {});
    void send(QWebSocket* client, const QString& text);
    void scheduleAutoCall();
    void autoCall();

    Options m_options;
    QWebSocketServer* m_server;
    QString m_tlsError;
    QList<QWebSocket*> m_clients;
    QStringList m_received;
    QList<int> m_closeCodes;
    QList<SimMessage> m_messages;
    SimStore m_store;

    bool m_phoneLogin = true;
    bool m_autoDial = false;
    Line m_line = Line::Idle;
    QString m_number;
    QString m_pushedNumber; // the customer last pushed, dialled by automatic dialling
    QDateTime m_offHookAt;
    QDateTime m_connectedAt;
    int m_talkSeconds = 0;
    QTimer m_connectTimer;
    QTimer m_autoTimer;
};
