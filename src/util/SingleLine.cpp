#include "util/SingleLine.h"

QString firstLine(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\r' || text.at(i) == u'\n')
            return text.left(i);
    }
    return text;
}

void dropInsertedLines(QString& text, int& cursor) {
    const qsizetype lineEnd = firstLine(text).size();
    if (lineEnd == text.size())
        return;
    if (cursor > lineEnd) {
        text.remove(lineEnd, cursor - lineEnd);
        cursor = static_cast<int>(lineEnd);
    }
    text = firstLine(text);
    cursor = qMin(cursor, static_cast<int>(text.size()));
}
