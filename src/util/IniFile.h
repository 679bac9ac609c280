#pragma once

#include "util/TextFile.h"

#include <QList>
#include <QString>

// A Windows-style settings file: "[section]" lines followed by "key=value"
// lines. Section and key names match without regard to case. Lines the
// program does not know (other keys, sections, comments) are kept as they are.
class IniFile {
public:
    explicit IniFile(QString path);

    // Reads the file; a missing or unreadable file reads as empty.
    void load();
    // Writes the whole file atomically, readable by its owner only.
    bool save(QString* error = nullptr) const;

    QString readString(const QString& section, const QString& key, const QString& fallback = {}) const;
    // A value that is not a whole number reads as the fallback.
    int readInteger(const QString& section, const QString& key, int fallback) const;
    // Any non-zero number is true; a value that is not a number reads as the fallback.
    bool readBool(const QString& section, const QString& key, bool fallback) const;

    // Only the first line of value is written: a line break cannot add keys.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    const QString& path() const { return m_path; }
    QString toText() const;
    void fromText(const QString& text);

private:
    struct Line {
        QString raw;     // the line as read (or as written by this object)
        QString section; // the section this line belongs to, or names (for a header)
        QString key;     // for key=value lines
        bool header = false;
    };
    std::optional<QString> find(const QString& section, const QString& key) const;

    QString m_path;
    QList<Line> m_lines;
    TextFile::Encoding m_encoding = TextFile::Encoding::Cp949;
};
