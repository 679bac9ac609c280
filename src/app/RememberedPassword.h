#pragma once

#include <QString>

class TfmLogin;

// The remembered sign-in password lives in the desktop's key store; the
// settings file's `password` stays empty. Where no store answers, the file
// keeps it in plain text as it always did, and link.log says once why.
namespace RememberedPassword {

// Before the dialog shows: the file held no password for a remembered ID,
// so the store is asked; its answer fills the field if the agent has not
// typed one meanwhile.
void fill(TfmLogin& login, const QString& account);

// What the file's `password` gets at once after a successful sign-in with
// "remember" checked: the typed password where there is plainly no store,
// else what the file holds now (emptied once the store has the password).
QString fileValueNow(const QString& typed, const QString& inFile);

// After a successful sign-in: with "remember" checked the password goes to
// the store and, once it is there, out of the file (or, if the store fails,
// into the file in plain text); unchecked, the store forgets the IDs.
void keep(const QString& settingsFile, const QString& account, const QString& password);
void forget(const QStringList& accounts);

} // namespace RememberedPassword
