/*
 * Formats a duration as zero-padded hours, minutes and seconds; negative input is clamped to
 * 00:00:00.
 */
#include "link/CallStatus.h"

QString Sec2Time(qint64 seconds) {
    if (seconds < 0)
        seconds = 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
