#pragma once

#include <QString>

// The text up to its first line break (CR or LF), as a one-line edit box
// keeps pasted text.
QString firstLine(const QString& text);

