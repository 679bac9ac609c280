// The phone link: connecting, the console's login, the log line.
#include "app/Main.h"

#include "link/LinkClient.h"
#include "link/LinkMessage.h"
#include "platform/Clock.h"
#include "util/Endpoints.h"
#include "util/Globals.h"
#include "util/TimeText.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QWebSocket>

namespace {
const QColor kLedOff(0xC0, 0xC0, 0xC0); // clSilver
const QColor kLedOn(0x00, 0xFF, 0x00);  // clLime
} // namespace

void TfmMain::StartWebSocketSClient() {
    m_link->setResource(QString());
    m_link->setPort(Endpoints::linkPort());
    m_link->setHost(MyHost);
    connect(m_link, &LinkClient::connected, this, &TfmMain::WSClientConnect, Qt::UniqueConnection);
    connect(m_link, &LinkClient::disconnected, this, &TfmMain::WSClientDisconnect, Qt::UniqueConnection);
    connect(m_link, &LinkClient::messageReceived, this, &TfmMain::WSClientMessage, Qt::UniqueConnection);
    m_link->activate();
}

void TfmMain::WSClientConnect(QWebSocket* connection) {
    setLed(ledServer, kLedOn);
    Clock::instance().pause(50); // give the relay a moment before the login
    LinkClient::writeOn(connection, LinkMessage::make(QStringLiteral("pclogin"), {MyPhone}).toText());
}

void TfmMain::WSClientDisconnect() {
    setLed(ledServer, kLedOff);
}

void TfmMain::SendLink(const LinkMessage& message) {
    m_link->write(message.toText());
}

void TfmMain::Display(const QString& text) {
    mmSend->appendPlainText(QStringLiteral("%1: %2").arg(GetLTime5Str(), text));
}

void TfmMain::WSClientMessage(QWebSocket* connection, const QString& text) {
    const std::optional<QJsonObject> object = LinkCodec::readObject(text);
    if (!object) {
        Display(QStringLiteral("Connection.WriteData errorred(0)"));
        return;
    }
    HandleLinkMessage(connection, *object);
}
