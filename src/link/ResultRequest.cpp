/*
 * Builds the pcresult answer as text: a fresh link message, then each extra member of the received
 * object spliced in before its closing brace as key and compact JSON value.
 */
#include "link/ResultRequest.h"

#include "link/LinkMessage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The compact JSON text of one value.
QString compactValue(const QJsonValue& value) {
    // Wrapping the value in an array lets any JSON value be serialised; mid strips the brackets,
    // so "a" gives ["a"] and then "a".
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

bool isLinkMember(const QString& name) {
    if (name == QLatin1String("cmd"))
        return true;
    return name.size() == 2 && name.at(0) == u'v' && name.at(1) >= u'1' && name.at(1) <= u'8';
}

} // namespace

QString ResultItemRequest(const QJsonObject& received) {
    QString text = LinkMessage::make(QStringLiteral("pcresult")).toText();
    QString extra;
    for (auto it = received.begin(); it != received.end(); ++it) {
        if (isLinkMember(it.key()))
            continue;
        // The key goes through the link codec so its escaping matches the message's own members;
        // mid(1) drops the opening brace.
        extra += u',' + LinkCodec::writeMembers({{it.key(), QString()}}).mid(1);
        extra.chop(3); // the empty value and the closing brace
        extra += compactValue(it.value());
    }
    if (!extra.isEmpty())
        text.insert(text.size() - 1, extra);
    return text;
}
