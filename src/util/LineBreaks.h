#pragma once

#include <QString>

// Line breaks in local text and in the edit boxes. Files and the phone use
// CR LF; Qt's edit boxes hold a bare LF per line break.
namespace LineBreaks {

inline constexpr QStringView CrLf = u"\r\n";
inline constexpr QStringView Lf = u"\n";

// text with every CR LF, lone CR and lone LF replaced by lineBreak.
QString normalized(const QString& text, QStringView lineBreak);

// The lines of text: each CR LF, CR or LF ends a line; text after the last
// break is the last line, and a final break makes no empty line after it.
QStringList lines(const QString& text);

} // namespace LineBreaks
