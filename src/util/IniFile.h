#pragma once

#include "util/TextFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A Windows-style settings file: "[section]" lines followed by "key=value"
// lines. Section and key names match without regard to case. The file is kept
// as the bytes it was read as: a line the program does not change (other keys,
// sections, comments, a byte no encoding can read) is written back byte for
// byte, with its own line end; only the lines the program writes are encoded
// anew, in the file's encoding. CR LF, LF and a lone CR each end a line.
class IniFile {
public:
    explicit IniFile(QString path);

    // Reads the file; a missing or unreadable file reads as empty.
    void load();
    // Writes the whole file atomically, readable by its owner only. False
    // (and the old file left whole) when it cannot be written.
    bool save(QString* error = nullptr) const;

    QString readString(const QString& section, const QString& key, const QString& fallback = {}) const;
    // A value that is not a whole number reads as the fallback.
    int readInteger(const QString& section, const QString& key, int fallback) const;
    // Any non-zero number is true; a value that is not a number reads as the fallback.
    bool readBool(const QString& section, const QString& key, bool fallback) const;

    // Only the first line of value is written: a line break cannot add keys.
    // Writing the value a key already has changes nothing.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    const QString& path() const { return m_path; }
    // The file's bytes as they would be written, and the same read as bytes.
    QByteArray toBytes() const;
    void fromBytes(const QByteArray& bytes);
    // The same as text (the bytes decoded), and text taken as a file in UTF-8.
    QString toText() const;
    void fromText(const QString& text);
    TextFile::Encoding encoding() const { return m_encoding; }

private:
    struct Line {
        QByteArray bytes; // the line as read, without its end
        QByteArray end;   // its line end as read (CR LF, LF, CR, or nothing at the end of the file)
        QString text;     // the line decoded, or as written by this object
        QString section;  // the section this line belongs to, or names (for a header)
        QString key;      // for key=value lines
        bool header = false;
        bool written = false; // set by this object: encoded from text on saving
    };
    std::optional<QString> find(const QString& section, const QString& key) const;
    Line makeLine(const QString& text, const QString& section, const QString& key, bool header) const;
    // The lines in `encoding`, with the file's mark (or UTF-8's when transcoded).
    QByteArray render(TextFile::Encoding encoding) const;

    QString m_path;
    QList<Line> m_lines;
    QByteArray m_mark; // the byte-order mark as read
    QByteArray m_tail; // an odd byte at the end of a UTF-16 file
    TextFile::Encoding m_encoding = TextFile::Encoding::Cp949;
};
