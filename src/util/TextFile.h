#pragma once

#include <QString>
#include <optional>

// Local text files: read with byte-order-mark detection (UTF-8, UTF-16 LE/BE);
// a file without a mark is UTF-8 when it is valid UTF-8 holding non-ASCII
// bytes (what Notepad saves), otherwise code page 949. Written back in the
// encoding they were read in, atomically (a temporary file in the same folder,
// then rename).
namespace TextFile {

enum class Encoding { Cp949, Utf8, Utf8Bom, Utf16LeBom, Utf16BeBom };

struct Content {
    QString text;
    Encoding encoding = Encoding::Cp949;
};

// The decoded text of bytes, with the encoding they were found in.
Content decode(const QByteArray& bytes);
// Text code page 949 cannot carry is never written as "?": in that case the
// bytes are UTF-8 with the mark instead.
QByteArray encode(const QString& text, Encoding encoding);

// nullopt when the file cannot be read; error (if given) then says why.
std::optional<Content> read(const QString& path, QString* error = nullptr);
// False when the file cannot be written; error says why and the old file stays.
bool write(const QString& path, const QString& text, Encoding encoding, QString* error = nullptr);
// The same for bytes already encoded.
bool writeBytes(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// The same for a file that only its owner may read (it holds a secret): the
// temporary file is owner-only from its creation, so neither it nor the file
// it becomes is ever open to others.
bool writeBytesOwnerOnly(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace TextFile
