#include "util/TextCodec.h"

// The parts that do not depend on the converter; the conversions are in
// TextCodec_unix.cpp (Qt's converter) and TextCodec_win.cpp (the system's).

namespace TextCodec {

QString fromCp949(const QByteArray& bytes) {
    return fromCp949(bytes.constData(), bytes.size());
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

QString unencodableMessage(const QString& text) {
    return QStringLiteral("저장할 수 없는 문자(%1)가 들어 있습니다.\n이모지나 특수 기호를 지우고 다시 "
                          "입력하여 주십시오.")
        .arg(firstUnencodable(text));
}

} // namespace TextCodec
