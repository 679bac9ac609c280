/*
 * PhoneSim plays the phone side of the link: it accepts consoles on a localhost WebSocket server,
 * which is plain or TLS after useTls, and keeps every client in m_clients. Each incoming text is
 * stored, parsed with LinkCodec, and turned into a SimMessage when it is reqsms or reqmms. With
 * the react option, console commands drive a line state that goes Idle, Dialling, Talking, Ended
 * and back to Idle, and each change is broadcast to all clients through report. Two single-shot
 * timers answer a dialled call and place the next automatic call, and call, ring and SMS rows go
 * to m_store only while it is open.
 */
#include "PhoneSim.h"

#include "link/LinkMessage.h"
#include "platform/Clock.h"
#include "util/Develop.h"

#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QWebSocket>
#include <QWebSocketServer>

// The server starts in non-secure mode; useTls swaps in a secure server, so the newConnection
// hookup made here is repeated there.
PhoneSim::PhoneSim(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_server(new QWebSocketServer(QStringLiteral("phone-sim"), QWebSocketServer::NonSecureMode, this)) {
    m_phoneLogin = m_options.phoneLogin;
    m_connectTimer.setSingleShot(true);
    m_autoTimer.setSingleShot(true);
    connect(&m_connectTimer, &QTimer::timeout, this, &PhoneSim::answer);
    connect(&m_autoTimer, &QTimer::timeout, this, &PhoneSim::autoCall);
    connect(m_server, &QWebSocketServer::newConnection, this, &PhoneSim::onNewConnection);
}

PhoneSim::~PhoneSim() {
    // Accepted sockets are children of this object (QWebSocketServer hands
    // them out without a parent), so they go with it; their disconnect
    // signals must not reach a half-destroyed object first.
    for (QWebSocket* client : std::as_const(m_clients))
        client->disconnect(this);
    m_server->close();
}

bool PhoneSim::listen(quint16 port) {
    // The server binds to the loopback address only, and port 0 lets the system choose a free
    // port, which port() then reads back.
    return m_server->listen(QHostAddress::LocalHost, port);
}

// The PEM certificate chain and RSA key must both load; if either file fails to open or parse, the
// current server is kept and m_tlsError records why, which errorString then reports ahead of the
// server's own error.
bool PhoneSim::useTls(const QString& certificateFile, const QString& keyFile) {
    QFile certFile(certificateFile);
    QFile keyData(keyFile);
    const QList<QSslCertificate> chain = certFile.open(QIODevice::ReadOnly)
                                             ? QSslCertificate::fromData(certFile.readAll(), QSsl::Pem)
                                             : QList<QSslCertificate>();
    const QSslKey key = keyData.open(QIODevice::ReadOnly) ? QSslKey(keyData.readAll(), QSsl::Rsa, QSsl::Pem)
                                                          : QSslKey();
    if (chain.isEmpty() || key.isNull()) {
        m_tlsError = QStringLiteral("cannot read the certificate %1 or the RSA key %2").arg(certificateFile, keyFile);
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // consoles show no certificate
    // The old server and its listening socket are deleted here, so listen has to be called after
    // useTls or the bound port is lost.
    delete m_server;
    m_server = new QWebSocketServer(QStringLiteral("phone-sim"), QWebSocketServer::SecureMode, this);
    m_server->setSslConfiguration(config);
    connect(m_server, &QWebSocketServer::newConnection, this, &PhoneSim::onNewConnection);
    return true;
}

bool PhoneSim::tls() const {
    return m_server->secureMode() == QWebSocketServer::SecureMode;
}

quint16 PhoneSim::port() const {
    return m_server->serverPort();
}

QString PhoneSim::errorString() const {
    return m_tlsError.isEmpty() ? m_server->errorString() : m_tlsError;
}

// A failed open only emits a note, and the simulator carries on without rows; every later write is
// guarded by m_store.isOpen().
bool PhoneSim::openDatabase(const QString& host, int port) {
    if (m_store.open(host, port))
        return true;
    emit note(QStringLiteral("company database unreachable (%1): built-in customers, no rows")
                  .arg(m_store.lastError()));
    return false;
}

QString PhoneSim::lineName(Line line) {
    switch (line) {
    case Line::Idle:
        return QStringLiteral("대기");
    case Line::Dialling:
        return QStringLiteral("발신 중");
    case Line::Talking:
        return QStringLiteral("통화 중");
    case Line::Ended:
        return QStringLiteral("통화 종료 (결과 대기)");
    }
    // This is reached only for a value outside the four enumerators.
    return QString();
}

void PhoneSim::sendToAll(const QString& text) {
    for (QWebSocket* client : std::as_const(m_clients))
        send(client, text);
}

void PhoneSim::pingAll() {
    for (QWebSocket* client : std::as_const(m_clients))
        client->ping();
}

void PhoneSim::dropConnections() {
    // abort() may emit disconnected at once, which edits m_clients.
    const QList<QWebSocket*> clients = m_clients;
    for (QWebSocket* client : clients)
        client->abort();
}

// Field index 5 holds the phone-login flag taken from the options; react overwrites it with the
// live m_phoneLogin, because setPhoneLogin or button B can change it later.
LinkMessage PhoneSim::loginAnswer(const Options& options) {
    const QString phoneLogin = options.phoneLogin ? QStringLiteral("1") : QStringLiteral("0");
    // v2 "1": accepted; v4: automatic dialling off; v6: the phone app's login; v7: the name.
    return LinkMessage::make(QStringLiteral("pclogin"),
                             {options.userCode, QStringLiteral("1"), QString(), QStringLiteral("0"),
                              QString(), phoneLogin, options.userName});
}

LinkMessage PhoneSim::resultItems(const Options& options) {
    LinkMessage m = LinkMessage::make(QStringLiteral("pcresult"));
    // Only the first four captions go into v[0] to v[3], so extra captions are dropped, and v[4]
    // always carries the hang-up flags.
    for (int i = 0; i < 4 && i < options.captions.size(); ++i)
        m.v[static_cast<size_t>(i)] = options.captions.at(i);
    m.v[4] = options.hangUpFlags;
    return m;
}

void PhoneSim::onNewConnection() {
    // One newConnection signal can stand for several pending sockets, so the loop drains them all;
    // the parent is set so that the destructor owns them.
    while (QWebSocket* client = m_server->nextPendingConnection()) {
        client->setParent(this);
        m_clients.append(client);
        connect(client, &QWebSocket::textMessageReceived, this,
                [this, client](const QString& text) { onText(client, text); });
        connect(client, &QWebSocket::pong, this, [this](quint64 elapsedMs, const QByteArray&) {
            emit note(QStringLiteral("pong from a console after %1 ms").arg(elapsedMs));
        });
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            // removeOne makes this run once per client, so the close code and the
            // clientDisconnected signal are recorded only for sockets still tracked.
            if (m_clients.removeOne(client)) {
                m_closeCodes.append(static_cast<int>(client->closeCode()));
                client->deleteLater();
                emit clientDisconnected();
            }
        });
        emit clientConnected();
    }
}

QString SimMessage::shownText() const {
    QString shown = text;
    // 0x10 separates lines inside a message text, so "안녕하세요", 0x10, "둘쨰날" is shown on two lines.
    return shown.replace(QChar(0x10), u'\n');
}

void PhoneSim::onText(QWebSocket* client, const QString& text) {
    // Every text is stored and announced before parsing, so malformed input still reaches the log,
    // and message requests are recorded even when react is off.
    m_received.append(text);
    emit textReceived(text);
    const std::optional<LinkMessage> message = LinkCodec::read(text);
    if (!message)
        return;
    if (message->cmd == QLatin1String("reqsms") || message->cmd == QLatin1String("reqmms"))
        onMessageRequest(*message);
    if (m_options.react)
        react(client, *message);
}

// Fields count from 1: an SMS carries the user code, recipient, kind and text in fields 1 to 4,
// while an MMS has no kind field, so its text sits in field 3 and its kind is fixed to "mms".
void PhoneSim::onMessageRequest(const LinkMessage& message) {
    const bool sms = message.cmd == QLatin1String("reqsms");
    SimMessage m;
    m.cmd = message.cmd;
    m.userCode = message.field(1);
    m.recipient = message.field(2);
    m.kind = sms ? message.field(3) : QStringLiteral("mms");
    m.text = message.field(sms ? 4 : 3);
    m_messages.append(m);
    QString oneLine = m.text;
    // The note keeps the whole message on one log line, showing each separator as an arrow instead
    // of a line break.
    oneLine.replace(QChar(0x10), QStringLiteral(" \u21b5 "));
    emit note(
        QStringLiteral("%1 from %2 to %3 [%4]: %5").arg(m.cmd, m.userCode, m.recipient, m.kind, oneLine));
    emit messageReceived(m);
}

void PhoneSim::react(QWebSocket* client, const LinkMessage& message) {
    const QString& cmd = message.cmd;
    if (cmd == QLatin1String("pclogin")) {
        LinkMessage answer = loginAnswer(m_options);
        answer.v[5] = m_phoneLogin ? QStringLiteral("1") : QStringLiteral("0");
        send(client, answer.toText());
    } else if (cmd == QLatin1String("pcresult")) {
        send(client, resultItems(m_options).toText());
    } else if (cmd == QLatin1String("call")) {
        // A call is dialled only while the phone app is logged in and the line is Idle, so a
        // second call during a call is noted and dropped.
        if (!m_phoneLogin || m_line != Line::Idle) {
            emit note(QStringLiteral("call ignored: the phone app is logged out or the line is busy"));
            return;
        }
        dial(message.field(2));
    } else if (cmd == QLatin1String("btncall")) {
        onButton(message);
    } else if (cmd == QLatin1String("hangup")) {
        // A hangup command acts only when field 2 is "1" and a call is in progress.
        if (message.field(2) == QLatin1String("1") && (m_line == Line::Dialling || m_line == Line::Talking))
            remoteHangUp();
    }
}

// Field 2 picks the action: A starts automatic dialling, C stops it, B logs the phone app out,
// hangup ends the call, and a single digit 1 to 6 is a call result with its memo in field 3;
// stateChanged follows every button, even an unknown one.
void PhoneSim::onButton(const LinkMessage& message) {
    const QString action = message.field(2);
    if (action == QLatin1String("A")) {
        if (!m_phoneLogin || m_autoDial)
            return;
        m_autoDial = true;
        report(QStringLiteral("start"));
        if (m_line == Line::Idle)
            scheduleAutoCall();
    } else if (action == QLatin1String("C")) {
        m_autoDial = false;
        m_autoTimer.stop();
        report(QStringLiteral("break"));
    } else if (action == QLatin1String("B")) {
        m_autoTimer.stop();
        if (m_line != Line::Idle) {
            // The line is forced straight from Ended to Idle, so logging out mid-call writes no
            // call row and sends no idle report.
            endLine();
            m_line = Line::Idle;
        }
        m_phoneLogin = false;
        report(QStringLiteral("workout"));
    } else if (action == QLatin1String("hangup")) {
        if (m_line == Line::Dialling || m_line == Line::Talking)
            remoteHangUp();
    } else if (action.size() == 1 && action.at(0) >= u'1' && action.at(0) <= u'6') {
        onResult(action.toInt(), message.field(3));
    }
    emit stateChanged();
}

// A result during a live call first ends it and reports idle. A row is written only if the line
// was not already Idle, so a result with no call only resets the line and resumes automatic
// dialling.
void PhoneSim::onResult(int code, const QString& memo) {
    if (m_line == Line::Dialling || m_line == Line::Talking) {
        endLine();
        report(QStringLiteral("idle"));
    }
    if (m_line != Line::Idle) {
        SimCallRow row;
        row.ucode = m_options.userCode;
        row.startedAt = m_offHookAt;
        row.number = TransNumber(m_number);
        row.talkSeconds = m_talkSeconds;
        row.result = code;
        row.note = memo;
        if (m_store.isOpen()) {
            if (m_store.writeCall(row))
                emit note(QStringLiteral("called row: %1 result %2, %3 s")
                              .arg(row.number)
                              .arg(code)
                              .arg(row.talkSeconds));
            else
                emit note(QStringLiteral("called row not written: %1").arg(m_store.lastError()));
        }
    }
    m_line = Line::Idle;
    m_number.clear();
    report(QStringLiteral("updateresult"));
    if (m_autoDial && m_phoneLogin)
        scheduleAutoCall();
}

void PhoneSim::endLine() {
    m_connectTimer.stop();
    // Talk time counts only from connect, so a call ended while dialling records 0; connected at
    // 10:00:00 and ended at 10:00:42 gives 42, and a clock that steps back is clamped to 0.
    m_talkSeconds = m_line == Line::Talking
                        ? static_cast<int>(qMax<qint64>(0, m_connectedAt.secsTo(Clock::instance().now())))
                        : 0;
    m_line = Line::Ended;
}

void PhoneSim::pushCustomer() {
    pushCustomer(m_store.nextCustomer());
}

void PhoneSim::pushCustomer(const SimCustomer& customer) {
    m_pushedNumber = customer.number;
    QStringList info = customer.info;
    // The info list is padded to four entries so the at() calls below stay in range.
    while (info.size() < 4)
        info.append(QString());
    report(QStringLiteral("reqdata"),
           {QString(), customer.number, info.at(0), info.at(1), info.at(2), info.at(3)});
}

void PhoneSim::dial(const QString& number) {
    // Stopping the auto timer keeps a pending autoCall from firing during this call.
    m_autoTimer.stop();
    m_number = number;
    m_offHookAt = Clock::instance().now();
    m_talkSeconds = 0;
    m_line = Line::Dialling;
    report(QStringLiteral("offhook"));
    // A negative delay leaves the call Dialling until a hangup or a result arrives.
    if (m_options.connectDelayMs >= 0)
        m_connectTimer.start(m_options.connectDelayMs);
    emit stateChanged();
}

void PhoneSim::answer() {
    m_connectTimer.stop();
    // A timeout that fires after the call was hung up does nothing.
    if (m_line != Line::Dialling)
        return;
    m_line = Line::Talking;
    m_connectedAt = Clock::instance().now();
    report(QStringLiteral("connect"));
    emit stateChanged();
}

void PhoneSim::remoteHangUp() {
    if (m_line != Line::Dialling && m_line != Line::Talking)
        return;
    endLine();
    report(QStringLiteral("idle"));
    emit stateChanged();
}

void PhoneSim::setPhoneLogin(bool on) {
    m_phoneLogin = on;
    report(QStringLiteral("login"), {QString(), on ? QStringLiteral("1") : QStringLiteral("0")});
    // Logging out cancels a pending automatic call, but m_autoDial is kept, so autoCall's own
    // guard also checks m_phoneLogin.
    if (!on)
        m_autoTimer.stop();
    emit stateChanged();
}

void PhoneSim::ringIn(const QString& number) {
    // The ring is reported to the consoles even when the row cannot be written.
    if (m_store.isOpen() && !m_store.writeRing(m_options.userCode, Clock::instance().now(), number))
        emit note(QStringLiteral("ring row not written: %1").arg(m_store.lastError()));
    report(QStringLiteral("ring"));
}

void PhoneSim::smsIn(const QString& number, const QString& text) {
    if (m_store.isOpen() && !m_store.writeSms(m_options.userCode, Clock::instance().now(), number, text))
        emit note(QStringLiteral("sms row not written: %1").arg(m_store.lastError()));
    report(QStringLiteral("sms"));
}

void PhoneSim::scheduleAutoCall() {
    // A negative delay is clamped to 0, so the call is placed on the next event-loop pass.
    m_autoTimer.start(qMax(0, m_options.autoDialDelayMs));
}

void PhoneSim::autoCall() {
    // State may have changed between scheduling and firing, so every condition is checked again.
    if (!m_autoDial || !m_phoneLogin || m_line != Line::Idle)
        return;
    // The phone shows the next customer on the console, then dials it.
    pushCustomer();
    // pushCustomer sets m_pushedNumber before dial reads it, so the number dialled is the one just
    // shown.
    dial(m_pushedNumber);
}

void PhoneSim::report(const QString& cmd, std::initializer_list<QString> fields) {
    sendToAll(LinkMessage::make(cmd, fields).toText());
}

void PhoneSim::send(QWebSocket* client, const QString& text) {
    client->sendTextMessage(text);
    // textSent fires once per client, so a report to three consoles emits it three times.
    emit textSent(text);
}
