#pragma once

#include <QJsonObject>
#include <QStringView>

#include <optional>

// Reads a received link text as a JSON object, leniently: peers may write
// values as they stand instead of as JSON strings. Inside a string the
// standard escapes are decoded; a backslash that does not begin one is kept as
// a literal character; raw control characters are accepted. A value that ends
// in a backslash ("C:\dir\") is read too. String members come back as
// strings; members of any other type are kept as null. Nothing when the text
// is not an object at all.
namespace LenientJson {
std::optional<QJsonObject> readObject(QStringView text);
} // namespace LenientJson
