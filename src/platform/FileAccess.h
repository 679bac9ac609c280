#pragma once

#include <QString>

// File permissions that differ between desktops.
namespace FileAccess {
// Makes an existing file readable and writable by its owner only. Used for the
// settings file, which holds a remembered password in plain text.
bool restrictToOwner(const QString& path);
} // namespace FileAccess
