/*
 * Strips inserted line breaks in place, then accepts every input.
 */
#include "widgets/SingleLineValidator.h"

#include "util/SingleLine.h"

QValidator::State SingleLineValidator::validate(QString& input, int& pos) const {
    dropInsertedLines(input, pos);
    return Acceptable;
}
