#pragma once

#include <QByteArray>
#include <QString>

// Code page 949 (EUC-KR with the Unified Hangul extension), the encoding of
// all database text and of local files without a byte-order mark.
namespace TextCodec {
// True when every character of text can be carried by code page 949.
bool fitsCp949(const QString& text);
// The first character (as a string, surrogate pairs kept whole) that code page
// 949 cannot carry; empty when everything fits.
QString firstUnencodable(const QString& text);
QByteArray toCp949(const QString& text);
QString fromCp949(const QByteArray& bytes);
QString fromCp949(const char* data, qsizetype size);
// The Korean message shown when a text cannot be stored.
QString unencodableMessage(const QString& text);
} // namespace TextCodec
