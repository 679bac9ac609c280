/*
 * Walks the text one UTF-16 unit at a time, appending each unit or its escaped form to a buffer
 * reserved about one eighth larger than the input, since most texts need few escapes.
 */
#include "records/SqlEscape.h"

namespace SqlEscape {

QString quoteBody(const QString& text, bool noBackslashEscapes) {
    QString out;
    out.reserve(text.size() + text.size() / 8 + 2);
    for (const QChar c : text) {
        if (noBackslashEscapes) {
            // In this mode a single quote is written twice, so it's becomes it''s; every other
            // unit, a backslash included, is copied as it is.
            if (c == u'\'')
                out += u'\'';
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case 0x00:
            out += u"\\0";
            break;
        case 0x0A:
            out += u"\\n";
            break;
        case 0x0D:
            out += u"\\r";
            break;
        case 0x1A:
            out += u"\\Z";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        case u'\'':
            out += u"\\'";
            break;
        case u'"':
            out += u"\\\"";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace SqlEscape
