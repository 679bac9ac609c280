/*
 * The Qt implementation answers unless a test installs another; it is built on the first call to
 * instance().
 */
#include "platform/Platform.h"

#include "platform/QtPlatform.h"

namespace {
Platform* g_platform = nullptr;
} // namespace

Platform& Platform::instance() {
    static QtPlatform qtPlatform;
    return g_platform ? *g_platform : qtPlatform;
}

void Platform::setInstance(Platform* platform) {
    g_platform = platform;
}
