/*
 * Converts every CR LF, lone CR and lone LF to one chosen break, and splits text into lines by
 * first reducing all of its breaks to LF.
 */
#include "util/LineBreaks.h"

#include <QStringList>

namespace LineBreaks {

QString normalized(const QString& text, QStringView lineBreak) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // A CR followed by LF is one break: skipping the LF keeps "a\r\nb" from gaining two
            // breaks.
            if (i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            out += lineBreak;
        } else if (c == u'\n') {
            out += lineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

QStringList lines(const QString& text) {
    QStringList out = normalized(text, Lf).split(u'\n');
    // "a\n" splits into "a" and "": the break ended the last line.
    if (!out.isEmpty() && out.constLast().isEmpty())
        out.removeLast();
    return out;
}

} // namespace LineBreaks
