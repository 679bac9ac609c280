#pragma once

#include <QString>
#include <QStringList>

// The list of ready-made memo phrases and the text of its file.
namespace PhraseList {

// True when memo may be added: it is not empty (blanks and line breaks count
// as text) and no phrase equals it without regard to letter case, compared
// the way the agent's locale compares text.
bool canAdd(const QStringList& phrases, const QString& memo);

// The phrases of a file's text: one per line (CR LF, CR or LF), text after the
// last break being the last phrase; a final break makes no empty phrase.
QStringList fromFileText(const QString& text);

// The file's text: every phrase followed by CR LF, the last one included; a
// phrase holding line breaks becomes several lines. No phrases, no text.
QString toFileText(const QStringList& phrases);

} // namespace PhraseList
