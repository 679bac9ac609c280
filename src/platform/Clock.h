#pragma once

#include <QDateTime>

// The clock and the blocking pause, behind one seam so tests can fix the time
// and skip the wait.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;
    // Blocks the calling thread for ms milliseconds.
    virtual void pause(int ms) const;

    static Clock& instance();
    // Installs a replacement (not owned); nullptr restores the system clock.
    static void setInstance(Clock* clock);
};
