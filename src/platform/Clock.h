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

// A clock that stands still at a set time and does not sleep.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    void pause(int ms) const override { m_paused += ms; }
    void set(QDateTime at) { m_at = std::move(at); }
    int pausedMs() const { return m_paused; }

private:
    QDateTime m_at;
    mutable int m_paused = 0;
};
