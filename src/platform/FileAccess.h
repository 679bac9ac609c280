#pragma once

#include <QString>

// File permissions that differ between desktops.
namespace FileAccess {
// Makes an existing file readable and writable by its owner only. Used for the
// settings file, which holds a remembered password in plain text.
bool restrictToOwner(const QString& path);
// Creates a new, empty file that only its owner can read or write, from its
// first byte (never a moment open to others). False when the file exists or
// cannot be made; reason (if given) says why in the system's words.
bool createOwnerOnly(const QString& path, QString* reason = nullptr);
// Puts `from` in place of `to` in one step (the old `to`, if any, goes).
bool replaceFile(const QString& from, const QString& to, QString* reason = nullptr);
} // namespace FileAccess
