#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

// Every double-byte character of code page 949: each lead/trail byte pair that
// decodes to one character and encodes back to the same two bytes (about
// 17 000: Hangul syllables of both the EUC-KR and the extension ranges, Hanja,
// symbols).
inline QString allCp949DoubleByteChars() {
    QString chars;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x41; trail <= 0xFE; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            QStringDecoder decoder("windows-949");
            const QString one = decoder.decode(QByteArrayView(pair, 2));
            if (decoder.hasError() || one.size() != 1 || one.at(0) == QChar::ReplacementCharacter)
                continue;
            QStringEncoder encoder("windows-949");
            const QByteArray back = encoder.encode(one);
            if (!encoder.hasError() && back == QByteArray(pair, 2))
                chars += one;
        }
    }
    return chars;
}

// True for the extension characters outside the plain EUC-KR ranges (a lead
// or a trail byte below 0xA1).
inline bool isCp949Extension(QChar c) {
    QStringEncoder encoder("windows-949");
    const QByteArray bytes = encoder.encode(QString(c));
    return bytes.size() == 2 &&
           (static_cast<unsigned char>(bytes.at(0)) < 0xA1 || static_cast<unsigned char>(bytes.at(1)) < 0xA1);
}
