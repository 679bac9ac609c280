#pragma once

#include <QJsonObject>
#include <QString>
#include <array>
#include <optional>

// One link message: the command name and eight positional text fields.
struct LinkMessage {
    QString cmd;
    std::array<QString, 8> v; // v[0] is v1 ... v[7] is v8

    // Builds a message; fields not given are empty.
    static LinkMessage make(const QString& cmd, std::initializer_list<QString> fields = {});

    // The compact text form: {"cmd":"..","v1":"..",...,"v8":".."}, all nine
    // members in that order. Quotes, backslashes and control characters are
    // escaped as JSON requires so that any JSON reader gets the text intact.
    QString toText() const;

    // Field i (1..8).
    const QString& field(int i) const { return v[static_cast<size_t>(i - 1)]; }
};

namespace LinkCodec {

// The compact text of an ordered list of string members.
QString writeMembers(const QList<QPair<QString, QString>>& members);

// A received text read as a JSON object, or nothing when it is not one. The
// reading is lenient (standard escapes decoded, any other backslash kept as
// it stands, raw control characters accepted), so a peer that writes values
// as they stand is understood too.
std::optional<QJsonObject> readObject(const QString& text);

// A member of a received object as text: absent members and members that are
// not strings read as the empty text, so a handler never sees a missing field.
QString textMember(const QJsonObject& object, const QString& name);

// A received text as a link message (absent or non-text fields empty), or
// nothing when it is not a JSON object.
std::optional<LinkMessage> read(const QString& text);

} // namespace LinkCodec
