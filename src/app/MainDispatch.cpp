// Received link messages, dispatched by their command.
#include "app/Main.h"

#include "link/LinkClient.h"
#include "link/LinkMessage.h"
#include "link/ResultRequest.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/NumberPastLine.h"
#include "panels/TopBar.h"
#include "platform/Clock.h"
#include "dialogs/EditCalledData.h"
#include "util/AgentSession.h"
#include "util/Develop.h"

#include <QJsonObject>
#include <QPushButton>

namespace {

// Fields read as text; an absent member or one that is not text reads as
// empty, so a short or malformed message never stops the console.
QString field(const QJsonObject& message, int i) {
    static const QString names[8] = {QStringLiteral("v1"), QStringLiteral("v2"), QStringLiteral("v3"),
                                     QStringLiteral("v4"), QStringLiteral("v5"), QStringLiteral("v6"),
                                     QStringLiteral("v7"), QStringLiteral("v8")};
    return LinkCodec::textMember(message, names[i - 1]);
}

bool yes(const QString& value) {
    return value == QLatin1String("1");
}

void onReqData(TfmMain& m, const QJsonObject& msg) {
    // Hyphens go where the shown digits put them.
    m.customer().setCustomer(AddToHiphone(ShownNumber(field(msg, 2))), // its change runs ButtonsEnabled
                             {field(msg, 3), field(msg, 4), field(msg, 5), field(msg, 6)});
}

void onOffHook(TfmMain& m, const QJsonObject&) {
    m.call().clearMemo();
    m.call().SetCallStatus(csCalling);
    m.ButtonsEnabled();
    m.call().focusMemoForCall();
}

void onConnect(TfmMain& m, const QJsonObject&) {
    m.call().SetCallStatus(csConnected);
    m.ButtonsEnabled();
}

void onIdle(TfmMain& m, const QJsonObject&) {
    if (m.callState().CallStatus == csNone)
        return;
    m.call().SetCallStatus(csHangUp);
    m.ButtonsEnabled();
}

void onLogin(TfmMain& m, const QJsonObject& msg) {
    m.callState().setPhoneLogin(yes(field(msg, 2)));
    m.ButtonsEnabled();
}

void onStart(TfmMain& m, const QJsonObject&) {
    m.callState().setPhoneStart(true);
    m.ButtonsEnabled();
}

void onUpdateResult(TfmMain& m, const QJsonObject&) {
    m.call().SetCallStatus(csNone);
    m.ButtonsEnabled();
    // The phone stored the result: the call just given shows in the history.
    if (m.databaseReady())
        m.history().RefreshCalledOn(Clock::instance().now().date());
    m.RefreshTally();
}

void onBreak(TfmMain& m, const QJsonObject&) {
    m.callState().setPhoneStart(false);
    m.ButtonsEnabled();
}

void onWorkout(TfmMain& m, const QJsonObject&) {
    m.callState().setPhoneLogin(false); // automatic dialling keeps its flag
    m.call().SetCallStatus(csNone);
    m.ButtonsEnabled();
    m.WorkEnded();
}

// Nothing is sent and the call does not change: the incoming view shows it.
void onRing(TfmMain& m, const QJsonObject&) {
    m.IncomingArrived(HistoryView::Ring);
}

void onSms(TfmMain& m, const QJsonObject&) {
    m.IncomingArrived(HistoryView::SMS);
}

void onReqResult(TfmMain& m, const QJsonObject& msg) {
    m.call().setPhoneResultCaptions({field(msg, 1), field(msg, 2), field(msg, 3), field(msg, 4)});
    m.TallyCaptionsChanged();
}

void onPcLogin(TfmMain& m, QWebSocket* connection, const QJsonObject& msg) {
    AgentSession& agent = m.session();
    const QString ucode = field(msg, 1);
    if (ucode.isEmpty() || !yes(field(msg, 2))) {
        agent.MyUCode.clear();
        m.topBar().showUser(agent.MyUCode, agent.MyName);
        m.pastLine().setUserCode(agent.MyUCode);
        return;
    }
    agent.MyUCode = ucode;
    agent.MyName = field(msg, 7);
    m.callState().setPhoneLogin(yes(field(msg, 6)));
    m.topBar().showUser(agent.MyUCode, agent.MyName);
    m.pastLine().setUserCode(agent.MyUCode);
    m.ButtonsEnabled();
    LinkClient::writeOn(connection, ResultItemRequest(msg));
    m.history().QueryAll();
    m.RefreshTally();
    m.StartCallerPopups();
}

void onPcResult(TfmMain& m, TfmEditCalledData* dialog, const QJsonObject& msg) {
    QStringList captions;
    for (int i = 1; i <= 4; ++i)
        captions.append(field(msg, i));
    m.call().setPhoneResultCaptions(captions);
    const QString flags = field(msg, 5);
    for (int i = 1; i <= 4; ++i)
        m.call().setHangUpFlag(i, flags.size() >= i && flags.at(i - 1) == u'1');
    // The result editing dialog is created with the other windows; before
    // that (or in a test that makes only the main window) there is none.
    if (dialog)
        dialog->setResultCaptions(captions);
    m.history().setResultItems(m.call().resultCaptions());
    m.TallyCaptionsChanged();
}

using Handler = void (*)(TfmMain&, const QJsonObject&);
struct Route {
    QLatin1String cmd;
    Handler handler;
};

// In the order the commands are compared; "pclogin" answers on the delivering
// connection and is handled apart.
const Route kRoutes[] = {
    {QLatin1String("reqdata"), onReqData},
    {QLatin1String("offhook"), onOffHook},
    {QLatin1String("connect"), onConnect},
    {QLatin1String("idle"), onIdle},
    {QLatin1String("login"), onLogin},
    {QLatin1String("start"), onStart},
    {QLatin1String("updateresult"), onUpdateResult},
    {QLatin1String("break"), onBreak},
    {QLatin1String("workout"), onWorkout},
    {QLatin1String("ring"), onRing},
    {QLatin1String("sms"), onSms},
    {QLatin1String("reqresult"), onReqResult},
};

} // namespace

void TfmMain::HandleLinkMessage(QWebSocket* connection, const QJsonObject& message) {
    const QString cmd = LinkCodec::textMember(message, QStringLiteral("cmd"));
    for (const Route& route : kRoutes) {
        if (cmd == route.cmd) {
            route.handler(*this, message);
            return;
        }
    }
    if (cmd == QLatin1String("pclogin"))
        onPcLogin(*this, connection, message);
    else if (cmd == QLatin1String("pcresult"))
        onPcResult(*this, m_editDialog, message);
    // any other command is ignored
}
