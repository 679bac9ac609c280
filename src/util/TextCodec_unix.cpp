#include "util/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

// Code page 949 through Qt's own converter (ICU-backed in the Qt builds that
// carry it). Qt on Windows has no such converter: see TextCodec_win.cpp.

namespace {
constexpr const char* kCodecName = "windows-949";

bool isAscii(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// A surrogate without its partner is no character at all. Qt's encoder keeps
// one at the end back (waiting for its partner) without an error, so it
// would silently go missing.
bool hasLoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// True when the bytes end in a lead byte whose trail byte is missing. Qt's
// converter keeps such a byte back waiting for more input, so without this
// check it would vanish from the text. Bytes 0x81..0xFE are all lead or trail
// bytes, and a byte outside that range always ends a character, so the run of
// such bytes at the end pairs up from its start.
bool endsInLoneLeadByte(QByteArrayView bytes) {
    qsizetype run = 0;
    for (qsizetype i = bytes.size() - 1; i >= 0; --i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x81 || b > 0xFE)
            break;
        ++run;
    }
    return run % 2 == 1;
}

QString decodeWith(QStringDecoder& decoder, QByteArrayView bytes) {
    QString text = decoder.decode(bytes);
    if (endsInLoneLeadByte(bytes))
        text += QChar::ReplacementCharacter;
    return text;
}
} // namespace

namespace TextCodec {

QByteArray toCp949(const QString& text) {
    QStringEncoder encoder(kCodecName);
    return encoder.encode(text);
}

QString fromCp949(const char* data, qsizetype size) {
    QStringDecoder decoder(kCodecName);
    return decodeWith(decoder, QByteArrayView(data, size));
}

bool fitsCp949(const QString& text) {
    // Pure ASCII needs no converter.
    if (isAscii(text))
        return true;
    if (hasLoneSurrogate(text))
        return false;
    QStringEncoder encoder(kCodecName);
    // encode() is lazy: only the conversion to bytes runs the encoder.
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError();
}

struct Cp949Decoder::State {
    QStringDecoder decoder{kCodecName};
};

Cp949Decoder::Cp949Decoder() : m_state(std::make_unique<State>()) {}
Cp949Decoder::~Cp949Decoder() = default;
Cp949Decoder::Cp949Decoder(Cp949Decoder&&) noexcept = default;
Cp949Decoder& Cp949Decoder::operator=(Cp949Decoder&&) noexcept = default;

QString Cp949Decoder::decode(QByteArrayView bytes) {
    // Forget what an earlier text left half decoded (a lone lead byte).
    m_state->decoder.resetState();
    return decodeWith(m_state->decoder, bytes);
}

} // namespace TextCodec
