/*
 * The system clock answers unless a test installs another through setInstance; instance() checks
 * the installed pointer on every call.
 */
#include "platform/Clock.h"

#include <QThread>

namespace {
Clock g_systemClock;
Clock* g_clock = nullptr;
} // namespace

QDateTime Clock::now() const {
    return QDateTime::currentDateTime();
}

void Clock::pause(int ms) const {
    QThread::msleep(static_cast<unsigned long>(ms));
}

Clock& Clock::instance() {
    return g_clock ? *g_clock : g_systemClock;
}

void Clock::setInstance(Clock* clock) {
    g_clock = clock;
}
