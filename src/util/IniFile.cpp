#include "util/IniFile.h"

#include "platform/FileAccess.h"
#include "util/SingleLine.h"

#include <QFile>

IniFile::IniFile(QString path) : m_path(std::move(path)) {
    load();
}

void IniFile::load() {
    m_lines.clear();
    if (!QFile::exists(m_path))
        return;
    if (const auto content = TextFile::read(m_path)) {
        m_encoding = content->encoding;
        fromText(content->text);
    }
}

void IniFile::fromText(const QString& text) {
    m_lines.clear();
    QString section;
    const QStringList rawLines =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (qsizetype i = 0; i < rawLines.size(); ++i) {
        const QString& raw = rawLines.at(i);
        if (i == rawLines.size() - 1 && raw.isEmpty())
            break; // the newline that ends the last line
        Line line{raw, section, {}, false};
        const QString t = raw.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            section = t.mid(1, t.size() - 2).trimmed();
            line.section = section;
            line.header = true;
        } else if (!t.startsWith(u';') && t.contains(u'=')) {
            line.key = t.left(t.indexOf(u'=')).trimmed();
        }
        m_lines.append(line);
    }
}

QString IniFile::toText() const {
    QString out;
    for (const Line& line : m_lines)
        out += line.raw + QLatin1String("\r\n");
    return out;
}

bool IniFile::save(QString* error) const {
    if (!TextFile::write(m_path, toText(), m_encoding, error))
        return false;
    FileAccess::restrictToOwner(m_path);
    return true;
}

std::optional<QString> IniFile::find(const QString& section, const QString& key) const {
    for (const Line& line : m_lines) {
        if (!line.header && !line.key.isEmpty() && line.section.compare(section, Qt::CaseInsensitive) == 0 &&
            line.key.compare(key, Qt::CaseInsensitive) == 0) {
            // The value exactly as written after the "=", blanks and tabs included.
            return line.raw.mid(line.raw.indexOf(u'=') + 1);
        }
    }
    return std::nullopt;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const {
    return find(section, key).value_or(fallback);
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const {
    const auto value = find(section, key);
    if (!value)
        return fallback;
    bool ok = false;
    const int n = value->toInt(&ok);
    return ok ? n : fallback;
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const {
    const auto value = find(section, key);
    if (!value)
        return fallback;
    bool ok = false;
    const int n = value->toInt(&ok);
    return ok ? n != 0 : fallback;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& text) {
    // A line break would end the line and start a new key: only the first line is kept.
    const QString value = firstLine(text);
    const QString raw = key + u'=' + value;
    qsizetype lastInSection = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        if (line.section.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        if (!line.header && line.key.compare(key, Qt::CaseInsensitive) == 0) {
            line.raw = line.key + u'=' + value;
            return;
        }
        if (line.header || !line.raw.trimmed().isEmpty())
            lastInSection = i;
    }
    if (lastInSection < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().raw.trimmed().isEmpty())
            m_lines.append(Line{QString(), m_lines.last().section, {}, false});
        m_lines.append(Line{u'[' + section + u']', section, {}, true});
        lastInSection = m_lines.size() - 1;
    }
    m_lines.insert(lastInSection + 1, Line{raw, m_lines.at(lastInSection).section, key, false});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
