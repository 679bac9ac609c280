#pragma once

#include <QString>

class QFontMetrics;

// The text a message box shows: long lines are cut to a width and a long
// text to a number of lines, so that no box grows past the screen. When
// anything was cut, the whole text goes under the box's details.
namespace BoxText {

struct Fitted {
    QString shown;
    bool cut = false;
};

Fitted fit(const QString& text, const QFontMetrics& metrics, int maxWidth, int maxLines);

} // namespace BoxText
