#include "util/Cp949Table.h"

#include <QByteArray>

#include <array>

namespace {

constexpr int kFirstLead = 0x81;
constexpr int kLastLead = 0xFE;
constexpr int kFirstTrail = 0x41;
constexpr int kLastTrail = 0xFE;
constexpr int kTrails = kLastTrail - kFirstTrail + 1;

// Trail bytes of code page 949: A-Z, a-z (the extension syllables) and 0x81-0xFE.
bool isTrail(int b) {
    return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

// True for what a two-byte character can read as: not ASCII, not a
// replacement for bytes the converter does not know, not half a pair.
bool isCharacter(char16_t c) {
    return c >= 0x80 && c != QChar::ReplacementCharacter && !QChar::isSurrogate(c);
}

// A pair's character as the converter reads it, or 0 when it is not one
// character of its own (unassigned, or read as a replacement).
char16_t single(const QString& text) {
    return text.size() == 1 && isCharacter(text.at(0).unicode()) ? text.at(0).unicode() : 0;
}

using Table = std::array<char16_t, (kLastLead - kFirstLead + 1) * kTrails>;

// Every pair of a lead byte is decoded in one call (a few hundred calls in
// all, about a millisecond); a lead whose row does not come out as one
// character per pair is read again pair by pair.
Table build() {
    Table table{};
    TextCodec::Cp949Decoder decoder;
    QByteArray row;
    for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
        row.clear();
        int pairs = 0;
        for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            if (!isTrail(trail))
                continue;
            row.append(static_cast<char>(lead)).append(static_cast<char>(trail));
            ++pairs;
        }
        char16_t* out = table.data() + (lead - kFirstLead) * kTrails;
        const QString text = decoder.decode(row);
        bool whole = text.size() == pairs;
        for (qsizetype i = 0; whole && i < text.size(); ++i)
            whole = isCharacter(text.at(i).unicode());
        int at = 0;
        for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            if (!isTrail(trail))
                continue;
            if (whole) {
                out[trail - kFirstTrail] = text.at(at++).unicode();
            } else {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                out[trail - kFirstTrail] = single(decoder.decode(QByteArrayView(pair, 2)));
            }
        }
    }
    return table;
}

const Table& table() {
    static const Table filled = build();
    return filled;
}

} // namespace

namespace Cp949Table {

qsizetype decode(QByteArrayView bytes, QChar* out) {
    const Table& pairs = table();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    QChar* o = out;
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            *o++ = QChar(static_cast<char16_t>(b));
            ++p;
            continue;
        }
        if (b < kFirstLead || b > kLastLead || end - p < 2 || p[1] < kFirstTrail || p[1] > kLastTrail)
            return -1;
        const char16_t c = pairs[static_cast<std::size_t>((b - kFirstLead) * kTrails + (p[1] - kFirstTrail))];
        if (c == 0)
            return -1;
        *o++ = QChar(c);
        p += 2;
    }
    return o - out;
}

QString text(QByteArrayView bytes, TextCodec::Cp949Decoder& converter) {
    if (bytes.isEmpty())
        return {};
    // Never more characters than bytes.
    QString out(bytes.size(), Qt::Uninitialized);
    const qsizetype length = decode(bytes, out.data());
    if (length < 0)
        return converter.decode(bytes);
    out.truncate(length);
    return out;
}

} // namespace Cp949Table
