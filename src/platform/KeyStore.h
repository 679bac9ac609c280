#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The desktop's store of secrets: the Credential Manager on Windows, the
// Secret Service (GNOME Keyring, KWallet) elsewhere. It keeps the remembered
// sign-in password out of the settings file. Entries are named by the
// sign-in ID under the service "Quorvel".
//
// Every call answers once, later, on the calling thread (never inside the
// call), and only while `context` lives. Nothing is ever written anywhere
// else as a fall-back: when the store cannot be had the answer says so and
// the caller decides.
namespace KeyStore {

struct Answer {
    enum Outcome { Done, NotFound, Unavailable } outcome = Unavailable;
    QString secret; // read: the secret found
    QString reason; // Unavailable: why, in the system's words
};
using Done = std::function<void(const Answer&)>;

// False when this desktop plainly has no store to ask (on Linux: no session
// bus); the calls below then answer Unavailable. True does not promise that
// a store answers.
bool mayExist();
// Why mayExist() is false, for the log.
QString absentReason();

void read(const QString& account, QObject* context, Done done);
void write(const QString& account, const QString& secret, QObject* context, Done done);
// An entry that is not there counts as removed (Done).
void remove(const QString& account, QObject* context, Done done);

} // namespace KeyStore
