/*
 * Formats the clock's current local time as zero-padded hours, minutes, seconds and milliseconds.
 */
#include "util/TimeText.h"

#include "platform/Clock.h"

QString GetLTime5Str() {
    const QTime t = Clock::instance().now().time();
    return QString::asprintf("%.2d:%.2d:%.2d.%.3d", t.hour(), t.minute(), t.second(), t.msec());
}
