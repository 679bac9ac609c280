/*
 * Turns a Windows error code into the system's own message, trimmed, or "error N" when the system
 * has no text for it.
 */
#pragma once

#include <QString>

#include <windows.h>

// The system's own words for a Windows error code.
inline QString systemErrorText(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and writes its address into buffer, hence
    // the cast; the buffer is freed below with LocalFree.
    const DWORD size = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = size ? QString::fromWCharArray(buffer, static_cast<int>(size)).trimmed()
                        : QStringLiteral("error %1").arg(code);
    if (buffer)
        LocalFree(buffer);
    return text;
}
