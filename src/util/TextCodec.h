#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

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

// Decodes many separate texts with one converter: setting up a code page 949
// converter costs more than decoding a short cell, so a record set keeps one.
// Each text is decoded on its own, exactly as fromCp949 does. Not thread-safe.
class Cp949Decoder {
public:
    Cp949Decoder();
    QString decode(QByteArrayView bytes);

private:
    QStringDecoder m_decoder;
};
} // namespace TextCodec
