#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

// Code page 949 (EUC-KR with the Unified Hangul extension), the encoding of
// all database text and of local files without a byte-order mark.
// The conversion itself is the system's: Qt's converter where Qt carries code
// page 949 (TextCodec_unix.cpp), the Windows converter on Windows, where Qt
// has none (TextCodec_win.cpp). Both refuse what does not fit instead of
// replacing it, and read bytes that are not code page 949 (a lead byte cut
// off from its trail byte included) as U+FFFD, never as nothing.
namespace TextCodec {
// True when every character of text can be carried by code page 949.
bool fitsCp949(const QString& text);
// The first character (as a string, surrogate pairs kept whole) that code page
// 949 cannot carry; empty when everything fits.
QString firstUnencodable(const QString& text);
// Text that does not fit comes out with "?" in place of what cannot be
// carried: check fitsCp949 first.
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
    ~Cp949Decoder();
    Cp949Decoder(Cp949Decoder&&) noexcept;
    Cp949Decoder& operator=(Cp949Decoder&&) noexcept;
    QString decode(QByteArrayView bytes);

private:
    struct State; // whatever the system's converter keeps between texts
    std::unique_ptr<State> m_state;
};
} // namespace TextCodec
