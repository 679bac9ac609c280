#pragma once

#include <QString>

// The mirrored call state of the phone.
enum TCallStatus { csNone = 0, csCalling = 1, csConnected = 2, csHangUp = 3 };

// Seconds as "hh:mm:ss"; hours do not wrap at 24 (90061 gives "25:01:01").
QString Sec2Time(qint64 seconds);
