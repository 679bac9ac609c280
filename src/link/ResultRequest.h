#pragma once

#include <QJsonObject>
#include <QString>

// The result-item request that answers an accepted login: the received login
// object with "cmd" set to "pcresult" and v1..v8 emptied. The nine members come
// first in their usual order; members beyond them keep their received values,
// so whatever the relay put there to route the answer goes back with it.
QString ResultItemRequest(const QJsonObject& received);
