/*
 * Cuts text at its first CR or LF; text without one comes back whole.
 */
#include "util/SingleLine.h"

QString firstLine(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\r' || text.at(i) == u'\n')
            return text.left(i);
    }
    return text;
}

