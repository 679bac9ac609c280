#include "util/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
constexpr const char* kCodecName = "windows-949";
} // namespace

namespace TextCodec {

QByteArray toCp949(const QString& text) {
    QStringEncoder encoder(kCodecName);
    return encoder.encode(text);
}

QString fromCp949(const char* data, qsizetype size) {
    QStringDecoder decoder(kCodecName);
    return decoder.decode(QByteArrayView(data, size));
}

QString fromCp949(const QByteArray& bytes) {
    return fromCp949(bytes.constData(), bytes.size());
}

bool fitsCp949(const QString& text) {
    // Pure ASCII needs no converter.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return true;
    QStringEncoder encoder(kCodecName);
    // encode() is lazy: only the conversion to bytes runs the encoder.
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError();
}

QString firstUnencodable(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, len);
        if (!fitsCp949(one))
            return one;
        i += len - 1;
    }
    return {};
}

Cp949Decoder::Cp949Decoder() : m_decoder(kCodecName) {}

QString Cp949Decoder::decode(QByteArrayView bytes) {
    // Forget what an earlier text left half decoded (a lone lead byte).
    m_decoder.resetState();
    return m_decoder.decode(bytes);
}

QString unencodableMessage(const QString& text) {
    return QStringLiteral("저장할 수 없는 문자(%1)가 들어 있습니다.\n이모지나 특수 기호를 지우고 다시 "
                          "입력하여 주십시오.")
        .arg(firstUnencodable(text));
}

} // namespace TextCodec
