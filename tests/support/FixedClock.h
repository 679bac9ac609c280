#pragma once

#include <utility>

#include "platform/Clock.h"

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
