#pragma once

#include <QString>

// The local time now as "hh:mm:ss.zzz" (24-hour clock): 09:05:03.007.
QString GetLTime5Str();
