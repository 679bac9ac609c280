#pragma once

#include <QString>

// The text up to its first line break (CR or LF), as a one-line edit box
// keeps pasted text.
QString firstLine(const QString& text);

// After text was inserted into a one-line edit box, ending at `cursor`: only
// the first line of the inserted text stays (the part from its first line
// break up to the cursor goes), as a Windows edit box keeps pasted text. A
// line break that was not inserted (text set by the program) ends the text.
void dropInsertedLines(QString& text, int& cursor);
