#include "util/TextCodec.h"

#include <climits>

#include <windows.h>

// Code page 949 through the Windows converter. Qt on Windows converts only the
// UTF encodings and Latin-1 by itself (anything else needs ICU, which Windows
// builds of Qt do not carry), so QStringEncoder("windows-949") is not valid
// there. Text that code page 949 cannot carry is refused, never replaced by a
// look-alike ("best fit") or by the default character.

namespace {
constexpr UINT kCodePage = 949;

bool isAscii(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// The second byte of a double-byte character, as far as the structure of code
// page 949 goes (whether the pair is assigned is the converter's answer).
bool isTrailByte(unsigned char b) {
    return (b >= 0x41 && b <= 0x5A) || (b >= 0x61 && b <= 0x7A) || (b >= 0x81 && b <= 0xFE);
}

// Appends the text of bytes that are all code page 949; false (and nothing
// appended) when any of them is not.
bool appendStrict(const char* data, int size, QString& out) {
    const int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, data, size, nullptr, 0);
    if (n <= 0)
        return false;
    const qsizetype at = out.size();
    out.resize(at + n);
    MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, data, size, reinterpret_cast<wchar_t*>(out.data() + at), n);
    return true;
}

// Character by character, so that bytes that are not code page 949 become
// U+FFFD one character each and everything around them is kept.
QString decodeLenient(const char* data, qsizetype size) {
    QString out;
    out.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (b < 0x80) {
            out += QChar(char16_t(b));
            ++i;
            continue;
        }
        const bool pair =
            b >= 0x81 && b <= 0xFE && i + 1 < size && isTrailByte(static_cast<unsigned char>(data[i + 1]));
        const int len = pair ? 2 : 1;
        if (!appendStrict(data + i, len, out))
            out += QChar::ReplacementCharacter;
        i += len;
    }
    return out;
}

// The bytes of text, and whether the converter had to put its default
// character in for something it cannot carry. Some converters turn down
// WC_NO_BEST_FIT_CHARS together with the default-character flag; then the
// conversion runs without it, and fitsCp949 catches a best fit by converting
// back.
QByteArray encode(const QString& text, bool* usedDefault) {
    *usedDefault = false;
    if (text.isEmpty())
        return {};
    if (text.size() > INT_MAX / 2) {
        *usedDefault = true;
        return {};
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    BOOL used = FALSE;
    int n = WideCharToMultiByte(kCodePage, flags, wide, length, nullptr, 0, nullptr, &used);
    if (n <= 0 && GetLastError() != ERROR_NO_UNICODE_TRANSLATION) {
        flags = 0;
        used = FALSE;
        n = WideCharToMultiByte(kCodePage, flags, wide, length, nullptr, 0, nullptr, &used);
    }
    if (n <= 0) {
        *usedDefault = true;
        return {};
    }
    QByteArray bytes(n, Qt::Uninitialized);
    used = FALSE;
    WideCharToMultiByte(kCodePage, flags, wide, length, bytes.data(), n, nullptr, &used);
    *usedDefault = used != FALSE;
    return bytes;
}
} // namespace

namespace TextCodec {

QByteArray toCp949(const QString& text) {
    bool usedDefault = false;
    return encode(text, &usedDefault);
}

QString fromCp949(const char* data, qsizetype size) {
    if (size <= 0)
        return {};
    QString text;
    if (size <= INT_MAX / 2 && appendStrict(data, static_cast<int>(size), text))
        return text;
    return decodeLenient(data, size);
}

bool fitsCp949(const QString& text) {
    if (isAscii(text))
        return true;
    bool usedDefault = false;
    const QByteArray bytes = encode(text, &usedDefault);
    if (usedDefault || bytes.isEmpty())
        return false;
    // Whatever a best fit or a default character changed does not read back.
    QString back;
    return appendStrict(bytes.constData(), static_cast<int>(bytes.size()), back) && back == text;
}

// The Windows converter keeps nothing between calls.
struct Cp949Decoder::State {};

Cp949Decoder::Cp949Decoder() = default;
Cp949Decoder::~Cp949Decoder() = default;
Cp949Decoder::Cp949Decoder(Cp949Decoder&&) noexcept = default;
Cp949Decoder& Cp949Decoder::operator=(Cp949Decoder&&) noexcept = default;

QString Cp949Decoder::decode(QByteArrayView bytes) {
    return fromCp949(bytes.data(), bytes.size());
}

} // namespace TextCodec
