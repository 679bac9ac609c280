// The phone link: connecting, the console's login, the log line, and the
// button rule applied across the panels.
#include "app/Main.h"

#include "link/ButtonRules.h"
#include "link/LinkClient.h"
#include "link/LinkMessage.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/MessagePanel.h"
#include "panels/TopBar.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "util/AgentSession.h"
#include "util/ConsoleNotices.h"
#include "util/Endpoints.h"
#include "widgets/NoticeBar.h"
#include "util/ServerAddresses.h"

#include <QWebSocket>

void TfmMain::StartWebSocketSClient() {
    m_linkOpened = false;
    m_link->setResource(QString());
    m_link->setPort(Endpoints::linkPort());
    // With several database servers listed, the relay runs beside the first.
    m_link->setHost(ServerAddresses::firstHost(m_session.MyHost));
    m_link->setTls(m_session.security.linkTls, m_session.security.linkCaFile);
    connect(m_link, &LinkClient::tlsRefused, this, &TfmMain::WSClientTlsRefused, Qt::UniqueConnection);
    connect(m_link, &LinkClient::connected, this, &TfmMain::WSClientConnect, Qt::UniqueConnection);
    connect(m_link, &LinkClient::disconnected, this, &TfmMain::WSClientDisconnect, Qt::UniqueConnection);
    connect(m_link, &LinkClient::messageReceived, this, &TfmMain::WSClientMessage, Qt::UniqueConnection);
    m_link->activate();
}

void TfmMain::WSClientConnect(QWebSocket* connection) {
    m_topBar->setServerLamp(true);
    m_linkOpened = true;
    m_linkBar->clear();
    if (std::exchange(m_reconnectAsked, false))
        Platform::instance().showNote(m_topBar->ledServer, QStringLiteral("휴대폰 중계와 다시 연결되었습니다."));
    Clock::instance().pause(50); // give the relay a moment before the login
    LinkClient::writeOn(connection,
                        LinkMessage::make(QStringLiteral("pclogin"), {m_session.MyPhone}).toText());
}

void TfmMain::WSClientDisconnect() {
    m_topBar->setServerLamp(false);
    // Said until the link is back; nothing reconnects by itself, the bar
    // tells the agent how. Its tooltip holds the socket's own words.
    m_linkBar->say(ConsoleNotices::linkLost(std::exchange(m_linkOpened, false)), m_link->lastReason());
    if (std::exchange(m_reconnectAsked, false))
        Platform::instance().notify(this, QStringLiteral("휴대폰 중계와 다시 연결하지 못했습니다.\n"
                                                         "잠시 뒤 연결 램프를 누르거나 F9를 눌러 다시 시도하십시오."));
}

void TfmMain::WSClientTlsRefused(const QString& text) {
    // The lamp stays grey (the loss follows); this box says why, in place of
    // the plain "could not reconnect".
    m_reconnectAsked = false;
    Platform::instance().notify(this, text);
}

void TfmMain::WSClientMessage(QWebSocket* connection, const QString& text) {
    const std::optional<QJsonObject> object = LinkCodec::readObject(text);
    if (!object) {
        m_message->Display(QStringLiteral("Connection.WriteData errorred(0)"));
        return;
    }
    HandleLinkMessage(connection, *object);
}

void TfmMain::ButtonsEnabled() {
    const ButtonStates s =
        ButtonRule(m_state.inputs(static_cast<int>(m_customer->number().size()), m_message->hasMessage()));
    m_call->applyButtons(s);
    m_customer->applyButtons(s);
    m_topBar->applyButtons(s);
    m_message->applyButtons(s);
    // The end of work is told until the phone logs in again.
    if (s.phoneOn && m_workBar && m_workBar->isVisibleTo(this))
        m_workBar->clear();
}
