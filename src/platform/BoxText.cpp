#include "platform/BoxText.h"

#include <QFontMetrics>
#include <QStringList>

namespace BoxText {

namespace {
// Beyond this many characters a line is cut before it is measured, so that a
// statement of many kilobytes costs no more than a screenful.
constexpr qsizetype kMeasuredCharacters = 1000;
const QChar kEllipsis(0x2026);
} // namespace

Fitted fit(const QString& text, const QFontMetrics& metrics, int maxWidth, int maxLines) {
    Fitted fitted;
    QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    maxLines = qMax(1, maxLines);
    if (lines.size() > maxLines) {
        lines = lines.mid(0, maxLines - 1);
        lines.append(QString(kEllipsis));
        fitted.cut = true;
    }
    for (QString& line : lines) {
        if (line.size() > kMeasuredCharacters) {
            line.truncate(kMeasuredCharacters);
            line.append(kEllipsis);
            fitted.cut = true;
        }
        if (metrics.horizontalAdvance(line) > maxWidth) {
            line = metrics.elidedText(line, Qt::ElideRight, maxWidth);
            fitted.cut = true;
        }
    }
    fitted.shown = lines.join(u'\n');
    return fitted;
}

} // namespace BoxText
