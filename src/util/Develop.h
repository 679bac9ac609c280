#pragma once

#include <QString>

// Phone-number helpers. Both look only at the first (length mod 256) characters,
// as numbers are far shorter than that.

// The number with hyphens: 02-1234-5678, 010-1234-5678, 1588-1234. Looks only
// at the length and a leading "0" or "02"; no character is checked or removed.
QString AddToHiphone(const QString& number);

// The ASCII digits of text, in order; everything else is dropped.
QString TransNumber(const QString& text);
