/*
 * Converts link messages to and from text. toText lists cmd and then v1 to v8 as string members,
 * and writeMembers renders them as compact JSON, escaping through appendJsonString. read goes the
 * other way through the lenient reader and takes only string members, so any missing field reads
 * as empty.
 */
#include "link/LinkMessage.h"

#include "link/LenientJson.h"

namespace {

// Built once; index i holds the name "v" followed by i + 1.
const std::array<QString, 8>& fieldNames() {
    static const std::array<QString, 8> names = {
        QStringLiteral("v1"), QStringLiteral("v2"), QStringLiteral("v3"), QStringLiteral("v4"),
        QStringLiteral("v5"), QStringLiteral("v6"), QStringLiteral("v7"), QStringLiteral("v8")};
    return names;
}

void appendJsonString(QString& out, const QString& value) {
    out += u'"';
    for (QChar c : value) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        default:
            if (u < 0x20)
                out += QStringLiteral("\\u%1").arg(static_cast<int>(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
}

} // namespace

LinkMessage LinkMessage::make(const QString& cmd, std::initializer_list<QString> fields) {
    LinkMessage m;
    m.cmd = cmd;
    size_t i = 0;
    for (const QString& f : fields) {
        // Fields beyond the eighth are dropped; with fewer, the rest stay empty.
        if (i >= m.v.size())
            break;
        m.v[i++] = f;
    }
    return m;
}

QString LinkMessage::toText() const {
    QList<QPair<QString, QString>> members;
    // Nine members: cmd plus the eight fields.
    members.reserve(9);
    members.append({QStringLiteral("cmd"), cmd});
    for (size_t i = 0; i < v.size(); ++i)
        members.append({fieldNames()[i], v[i]});
    return LinkCodec::writeMembers(members);
}

namespace LinkCodec {

QString writeMembers(const QList<QPair<QString, QString>>& members) {
    QString out;
    out.reserve(16 * members.size());
    out += u'{';
    bool first = true;
    for (const auto& [name, value] : members) {
        // A comma goes before every member except the first.
        if (!first)
            out += u',';
        first = false;
        appendJsonString(out, name);
        out += u':';
        appendJsonString(out, value);
    }
    out += u'}';
    return out;
}

std::optional<QJsonObject> readObject(const QString& text) {
    return LenientJson::readObject(text);
}

QString textMember(const QJsonObject& object, const QString& name) {
    const QJsonValue value = object.value(name);
    // Absent members and non-string members (which the lenient reader keeps as null) both give the
    // empty text.
    return value.isString() ? value.toString() : QString();
}

std::optional<LinkMessage> read(const QString& text) {
    const std::optional<QJsonObject> object = readObject(text);
    // Only text that is not an object is refused; an object without "cmd" still gives a message,
    // with an empty cmd.
    if (!object)
        return std::nullopt;
    LinkMessage m;
    m.cmd = textMember(*object, QStringLiteral("cmd"));
    for (size_t i = 0; i < m.v.size(); ++i)
        m.v[i] = textMember(*object, fieldNames()[i]);
    return m;
}

} // namespace LinkCodec
