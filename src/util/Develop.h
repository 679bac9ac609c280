#pragma once

#include <QString>

// Phone-number helpers. Both look only at the first (length mod 256) characters,
// as numbers are far shorter than that.

// The number with hyphens: 02-1234-5678, 010-1234-5678, 1588-1234. Looks only
// at the length and a leading "0" or "02"; no character is checked or removed.
QString AddToHiphone(const QString& number);

// The ASCII digits of text, in order; everything else is dropped.
QString TransNumber(const QString& text);

// A number from a record or the phone as the customer field can show it:
// control characters (C0, DEL, C1), invisible format characters, line and
// paragraph separators and lone surrogate halves are dropped, every other
// character stays (a replacement mark from undecodable bytes shows, and so
// is kept). What the field shows is what gets dialled.
QString ShownNumber(const QString& number);

// A character the agent may put into a number field: a digit 0 to 9,
// backspace (code 8) or code 16.
bool IsNumberKey(QChar c);
// The characters of text a number field keeps from the agent's input
// (IsNumberKey), in order.
QString NumberKeys(const QString& text);
