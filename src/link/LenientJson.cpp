#include "link/LenientJson.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <vector>

namespace {

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isScalarChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'+' ||
           u == u'-' || u == u'.';
}

class Reader {
public:
    // With quoteAfterBackslashCloses, a backslash before a double quote is a
    // literal character and the quote ends the string.
    Reader(QStringView text, bool quoteAfterBackslashCloses)
        : m_s(text), m_quoteCloses(quoteAfterBackslashCloses) {}

    std::optional<QJsonObject> object() {
        QJsonObject result;
        skipSpace();
        if (!take(u'{'))
            return std::nullopt;
        skipSpace();
        if (!take(u'}')) {
            for (;;) {
                skipSpace();
                QString name;
                if (!string(&name))
                    return std::nullopt;
                skipSpace();
                if (!take(u':'))
                    return std::nullopt;
                skipSpace();
                if (peek() == u'"') {
                    QString value;
                    if (!string(&value))
                        return std::nullopt;
                    result.insert(name, value);
                } else {
                    if (!skipValue())
                        return std::nullopt;
                    result.insert(name, QJsonValue());
                }
                skipSpace();
                if (take(u','))
                    continue;
                if (take(u'}'))
                    break;
                return std::nullopt;
            }
        }
        skipSpace();
        if (m_i != m_s.size())
            return std::nullopt;
        return result;
    }

private:
    QChar peek() const { return m_i < m_s.size() ? m_s[m_i] : QChar(); }

    bool take(char16_t c) {
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }

    void skipSpace() {
        while (m_i < m_s.size()) {
            const char16_t u = m_s[m_i].unicode();
            if (u != u' ' && u != u'\t' && u != u'\n' && u != u'\r')
                break;
            ++m_i;
        }
    }

    // The four hex digits of a \u escape at `at`, or -1.
    int hex4(qsizetype at) const {
        if (at + 4 > m_s.size())
            return -1;
        int code = 0;
        for (qsizetype k = at; k < at + 4; ++k) {
            const int h = hexValue(m_s[k]);
            if (h < 0)
                return -1;
            code = code * 16 + h;
        }
        return code;
    }

    // A string starting at the opening quote; `out` may be null (skipping).
    bool string(QString* out) {
        if (!take(u'"'))
            return false;
        const qsizetype n = m_s.size();
        qsizetype run = m_i; // start of the characters not yet appended
        auto flush = [&](qsizetype end) {
            if (out && end > run)
                out->append(m_s.mid(run, end - run));
        };
        while (m_i < n) {
            const QChar c = m_s[m_i];
            if (c == u'"') {
                flush(m_i);
                ++m_i;
                return true;
            }
            if (c != u'\\') {
                ++m_i;
                continue;
            }
            flush(m_i);
            const QChar next = m_i + 1 < n ? m_s[m_i + 1] : QChar();
            QChar decoded;
            qsizetype used = 2;
            switch (next.unicode()) {
            case u'"':
                decoded = m_quoteCloses ? QChar() : QChar(u'"');
                break;
            case u'\\':
                decoded = u'\\';
                break;
            case u'/':
                decoded = u'/';
                break;
            case u'b':
                decoded = u'\b';
                break;
            case u'f':
                decoded = u'\f';
                break;
            case u'n':
                decoded = u'\n';
                break;
            case u'r':
                decoded = u'\r';
                break;
            case u't':
                decoded = u'\t';
                break;
            case u'u': {
                const int code = hex4(m_i + 2);
                if (code >= 0) {
                    decoded = QChar(static_cast<char16_t>(code));
                    used = 6;
                }
                break;
            }
            default:
                break;
            }
            if (used == 6 || !decoded.isNull()) {
                if (out)
                    out->append(decoded);
                m_i += used;
            } else {
                // Not an escape: the backslash is part of the text.
                if (out)
                    out->append(u'\\');
                ++m_i;
            }
            run = m_i;
        }
        return false; // no closing quote
    }

    // A value that is not a string: a literal or number, or an array or object
    // (skipped with a stack, so deep nesting cannot exhaust the call stack).
    bool skipValue() {
        std::vector<char16_t> closers;
        do {
            skipSpace();
            const QChar c = peek();
            if (c == u'"') {
                if (!string(nullptr))
                    return false;
            } else if (c == u'{' || c == u'[') {
                closers.push_back(c == u'{' ? u'}' : u']');
                ++m_i;
            } else if (c == u'}' || c == u']') {
                if (closers.empty() || closers.back() != c.unicode())
                    return false;
                closers.pop_back();
                ++m_i;
            } else if (!closers.empty() && (c == u',' || c == u':')) {
                ++m_i;
            } else {
                const qsizetype start = m_i;
                while (m_i < m_s.size() && isScalarChar(m_s[m_i]))
                    ++m_i;
                if (m_i == start)
                    return false;
            }
        } while (!closers.empty());
        return true;
    }

    QStringView m_s;
    qsizetype m_i = 0;
    bool m_quoteCloses;
};

} // namespace

namespace LenientJson {

std::optional<QJsonObject> readObject(QStringView text) {
    // A text without any backslash, the common case, goes through Qt's parser,
    // which builds the object several times faster; without escapes both
    // readings agree. (Qt's parser drops the backslash of an unknown escape,
    // so it never sees one.)
    if (!text.contains(u'\\')) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isObject())
            return doc.object();
    }
    if (auto object = Reader(text, false).object())
        return object;
    // A peer that writes values as they stand may end one with a backslash.
    if (text.contains(u"\\\""))
        return Reader(text, true).object();
    return std::nullopt;
}

} // namespace LenientJson
