// Received link messages, dispatched by their command.
#include "app/Main.h"

#include <QJsonObject>

void TfmMain::HandleLinkMessage(QWebSocket*, const QJsonObject&)
{
    // The phone's reports are applied here by command name.
}
