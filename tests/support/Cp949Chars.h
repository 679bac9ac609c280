#pragma once

#include "util/TextCodec.h"

#include <QByteArray>
#include <QString>

// Every double-byte character of code page 949: each lead/trail byte pair that
// decodes to one character and encodes back to the same two bytes (17 236:
// Hangul syllables of both the EUC-KR and the extension ranges, Hanja,
// symbols, the user-defined rows).
inline QString allCp949DoubleByteChars() {
    QString chars;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x41; trail <= 0xFE; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const QString one = TextCodec::fromCp949(pair, 2);
            if (one.size() != 1 || one.at(0) == QChar::ReplacementCharacter || !TextCodec::fitsCp949(one))
                continue;
            if (TextCodec::toCp949(one) == QByteArray(pair, 2))
                chars += one;
        }
    }
    return chars;
}

// True for the extension characters outside the plain EUC-KR ranges (a lead
// or a trail byte below 0xA1).
inline bool isCp949Extension(QChar c) {
    const QString one(c);
    if (!TextCodec::fitsCp949(one))
        return false;
    const QByteArray bytes = TextCodec::toCp949(one);
    return bytes.size() == 2 &&
           (static_cast<unsigned char>(bytes.at(0)) < 0xA1 || static_cast<unsigned char>(bytes.at(1)) < 0xA1);
}
