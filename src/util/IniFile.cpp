#include "util/IniFile.h"

#include "util/SingleLine.h"
#include "util/TextCodec.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

using Encoding = TextFile::Encoding;

bool isUtf16(Encoding encoding) {
    return encoding == Encoding::Utf16LeBom || encoding == Encoding::Utf16BeBom;
}

// One line's text in the file's encoding, without a byte-order mark.
QByteArray encodeLine(const QString& text, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return text.toUtf8();
    case Encoding::Utf16LeBom:
        return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case Encoding::Utf16BeBom:
        return QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    case Encoding::Cp949:
        break;
    }
    return TextCodec::toCp949(text);
}

QString decodeLine(const QByteArray& bytes, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return QString::fromUtf8(bytes);
    case Encoding::Utf16LeBom:
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
    case Encoding::Utf16BeBom:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes);
    case Encoding::Cp949:
        break;
    }
    return TextCodec::fromCp949(bytes);
}

// A file without a mark: UTF-8 when, read as UTF-8, it holds more well-formed
// non-ASCII characters than broken sequences (Notepad's UTF-8 with a stray
// byte stays UTF-8); code page 949 otherwise, whose double bytes read as UTF-8
// are nearly all broken.
Encoding unmarkedEncoding(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    qsizetype wellFormed = 0;
    qsizetype broken = 0;
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter)
            ++broken;
        else if (c.unicode() >= 0x80 && !c.isLowSurrogate())
            ++wellFormed;
    }
    return wellFormed > broken ? Encoding::Utf8 : Encoding::Cp949;
}

// The line's text stands for its bytes: it encodes back to them and holds no
// stand-in for a byte the encoding does not define (a replacement character,
// or the private-use characters code page 949 maps stray bytes to).
bool readsFaithfully(const QString& text, const QByteArray& bytes, Encoding encoding) {
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter || (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF))
            return false;
    }
    return encodeLine(text, encoding) == bytes;
}

// The code unit of a line-end character: one byte, or two in UTF-16.
struct Units {
    int size = 1;
    bool bigEndian = false;
    // The character at byte `at`, or -1 past the end.
    int at(const QByteArray& bytes, qsizetype at) const {
        if (at + size > bytes.size())
            return -1;
        if (size == 1)
            return static_cast<unsigned char>(bytes.at(at));
        const auto a = static_cast<unsigned char>(bytes.at(at));
        const auto b = static_cast<unsigned char>(bytes.at(at + 1));
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    }
};

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {
    load();
}

void IniFile::load() {
    m_lines.clear();
    m_mark.clear();
    if (!QFile::exists(m_path))
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() == QFileDevice::NoError)
        fromBytes(bytes);
}

void IniFile::fromBytes(const QByteArray& bytes) {
    m_lines.clear();
    m_mark.clear();
    m_tail.clear();
    Units units;
    m_encoding = Encoding::Cp949;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_mark = bytes.left(3);
        m_encoding = Encoding::Utf8Bom;
    } else if (bytes.startsWith("\xFF\xFE")) {
        m_mark = bytes.left(2);
        m_encoding = Encoding::Utf16LeBom;
        units = {2, false};
    } else if (bytes.startsWith("\xFE\xFF")) {
        m_mark = bytes.left(2);
        m_encoding = Encoding::Utf16BeBom;
        units = {2, true};
    }

    // An odd byte at the end of a UTF-16 file belongs to no line: it stays
    // the file's last byte, after any line the program adds.
    m_tail.clear();
    qsizetype size = bytes.size();
    if (units.size == 2 && (size - m_mark.size()) % 2 != 0) {
        m_tail = bytes.right(1);
        --size;
    }
    // Lines as bytes, each with its own end.
    QList<QByteArray> raw;
    QList<QByteArray> ends;
    qsizetype start = m_mark.size();
    qsizetype at = start;
    while (at < size) {
        const int c = units.at(bytes, at);
        if (c != '\r' && c != '\n') {
            at += units.size;
            continue;
        }
        qsizetype next = at + units.size;
        if (c == '\r' && next < size && units.at(bytes, next) == '\n')
            next += units.size;
        raw.append(bytes.mid(start, at - start));
        ends.append(bytes.mid(at, next - at));
        start = at = next;
    }
    if (start < size) {
        raw.append(bytes.mid(start, size - start));
        ends.append(QByteArray());
    }
    if (m_mark.isEmpty())
        m_encoding = unmarkedEncoding(bytes);

    QString section;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        Line line;
        line.bytes = raw.at(i);
        line.end = ends.at(i);
        line.text = decodeLine(line.bytes, m_encoding);
        line.section = section;
        const QString t = line.text.trimmed();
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

void IniFile::fromText(const QString& text) {
    fromBytes(text.toUtf8());
}

QByteArray IniFile::toBytes() const {
    // A line the program wrote that the file's encoding cannot carry (code
    // page 949 and an emoji) turns the file into UTF-8 with the mark; the other
    // lines then follow as text where their bytes read faithfully, and stay
    // as they were where they do not.
    Encoding encoding = m_encoding;
    for (const Line& line : m_lines) {
        if (line.written && encoding == Encoding::Cp949 && !TextCodec::fitsCp949(line.text))
            encoding = Encoding::Utf8Bom;
    }
    QByteArray out = render(encoding);
    // A file without a mark is told by its bytes; lines the program wrote must
    // not tip that judgement, or the next start reads the file in the other
    // encoding. UTF-8 then gets the mark, every line staying as it is; code
    // page 949 cannot be marked, so it turns into UTF-8 with the mark.
    if (encoding == m_encoding && m_mark.isEmpty() && unmarkedEncoding(out) != encoding) {
        if (encoding == Encoding::Utf8)
            out.prepend("\xEF\xBB\xBF");
        else if (encoding == Encoding::Cp949)
            out = render(Encoding::Utf8Bom);
    }
    return out + m_tail;
}

QByteArray IniFile::render(Encoding encoding) const {
    const bool transcode = encoding != m_encoding;
    QByteArray out = transcode ? QByteArray("\xEF\xBB\xBF") : m_mark;
    const QByteArray crlf = encodeLine(QStringLiteral("\r\n"), encoding);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines.at(i);
        if (line.written) {
            out += encodeLine(line.text, encoding);
        } else if (transcode && readsFaithfully(line.text, line.bytes, m_encoding)) {
            out += encodeLine(line.text, encoding);
        } else {
            out += line.bytes;
        }
        QByteArray end = line.end;
        if (transcode && !end.isEmpty())
            end = encodeLine(decodeLine(end, m_encoding), encoding);
        // Every line but a last one read without an end is ended.
        if (end.isEmpty() && (i + 1 < m_lines.size() || line.written))
            end = crlf;
        out += end;
    }
    return out;
}

QString IniFile::toText() const {
    const QByteArray bytes = toBytes();
    Encoding encoding = m_encoding;
    if (bytes.startsWith("\xEF\xBB\xBF") && m_mark.isEmpty())
        encoding = Encoding::Utf8Bom;
    const qsizetype mark = encoding == Encoding::Utf8Bom ? 3 : isUtf16(encoding) ? 2 : 0;
    return decodeLine(bytes.mid(mark), encoding);
}

bool IniFile::save(QString* error) const {
    // It may hold a remembered password: owner-only from the first byte.
    return TextFile::writeBytesOwnerOnly(m_path, toBytes(), error);
}

std::optional<QString> IniFile::find(const QString& section, const QString& key) const {
    for (const Line& line : m_lines) {
        if (!line.header && !line.key.isEmpty() && line.section.compare(section, Qt::CaseInsensitive) == 0 &&
            line.key.compare(key, Qt::CaseInsensitive) == 0) {
            // The value exactly as written after the "=", blanks and tabs included.
            return line.text.mid(line.text.indexOf(u'=') + 1);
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

IniFile::Line IniFile::makeLine(const QString& text, const QString& section, const QString& key,
                                bool header) const {
    Line line;
    line.text = text;
    line.section = section;
    line.key = key;
    line.header = header;
    line.written = true;
    return line;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& text) {
    // A line break would end the line and start a new key: only the first line is kept.
    const QString value = firstLine(text);
    qsizetype lastInSection = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        if (line.section.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        if (!line.header && line.key.compare(key, Qt::CaseInsensitive) == 0) {
            // The same value leaves the line's bytes as they are.
            if (line.text.mid(line.text.indexOf(u'=') + 1) != value) {
                line.text = line.key + u'=' + value;
                line.written = true;
            }
            return;
        }
        if (line.header || !line.text.trimmed().isEmpty())
            lastInSection = i;
    }
    if (lastInSection < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().text.trimmed().isEmpty())
            m_lines.append(makeLine(QString(), m_lines.last().section, {}, false));
        m_lines.append(makeLine(u'[' + section + u']', section, {}, true));
        lastInSection = m_lines.size() - 1;
    }
    m_lines.insert(lastInSection + 1, makeLine(key + u'=' + value, m_lines.at(lastInSection).section, key, false));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
