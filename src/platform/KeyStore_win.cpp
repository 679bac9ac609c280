// The Windows Credential Manager, called directly: a generic credential per
// sign-in ID, kept for this user on this computer. Its calls return at once;
// the answers are still delivered later, as the other systems' are.
#include "platform/KeyStore.h"
#include "platform/SystemText_win.h"

#include <QTimer>

#include <windows.h>

#include <wincred.h>

#include <string>

namespace {

// Entries are named "Quorvel/" followed by the account; for example, account agent7 becomes
// "Quorvel/agent7".
std::wstring targetName(const QString& account) {
    return (QStringLiteral("Quorvel/") + account).toStdWString();
}

// ERROR_NOT_FOUND becomes NotFound with no reason; every other code becomes Unavailable with the
// system's text.
KeyStore::Answer failure(DWORD code) {
    KeyStore::Answer answer;
    if (code == ERROR_NOT_FOUND) {
        answer.outcome = KeyStore::Answer::NotFound;
        return answer;
    }
    answer.outcome = KeyStore::Answer::Unavailable;
    answer.reason = systemErrorText(code);
    return answer;
}

// Every answer goes through a zero-delay timer on context, so done runs after the call returns,
// and never once context is destroyed.
void deliver(QObject* context, KeyStore::Done done, KeyStore::Answer answer) {
    QTimer::singleShot(0, context, [done = std::move(done), answer = std::move(answer)] { done(answer); });
}

} // namespace

namespace KeyStore {

// The Credential Manager is taken to be always present, so absentReason has nothing to say.
bool mayExist() {
    return true;
}

QString absentReason() {
    return {};
}

void read(const QString& account, QObject* context, Done done) {
    const std::wstring target = targetName(account);
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential))
        return deliver(context, std::move(done), failure(GetLastError()));
    Answer answer;
    answer.outcome = Answer::Done;
    // The secret is stored as UTF-16, as written below.
    answer.secret = QString::fromUtf16(reinterpret_cast<const char16_t*>(credential->CredentialBlob),
                                       static_cast<qsizetype>(credential->CredentialBlobSize / sizeof(char16_t)));
    // The blob belongs to the credential, so it is read into the QString before CredFree releases
    // it.
    CredFree(credential);
    deliver(context, std::move(done), std::move(answer));
}

void write(const QString& account, const QString& secret, QObject* context, Done done) {
    std::wstring target = targetName(account);
    std::wstring user = account.toStdWString();
    // A UTF-16 blob whose size counts bytes: a 6-character secret is 12 bytes, and read() divides
    // by two to get the characters back.
    std::u16string blob = secret.toStdU16String();
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size() * sizeof(char16_t));
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
    // CRED_PERSIST_LOCAL_MACHINE keeps the entry across sign-ins, for this user on this computer
    // only.
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    const bool written = CredWriteW(&credential, 0);
    // The error code is taken before SecureZeroMemory and the calls below can change it.
    const DWORD code = written ? ERROR_SUCCESS : GetLastError();
    // The plain copy of the secret is wiped before its buffer is freed; the optimizer does not
    // remove SecureZeroMemory.
    SecureZeroMemory(blob.data(), blob.size() * sizeof(char16_t));
    if (!written)
        return deliver(context, std::move(done), failure(code));
    Answer answer;
    answer.outcome = Answer::Done;
    deliver(context, std::move(done), std::move(answer));
}

void remove(const QString& account, QObject* context, Done done) {
    const std::wstring target = targetName(account);
    Answer answer;
    answer.outcome = Answer::Done;
    if (!CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0)) {
        const DWORD code = GetLastError();
        // A missing entry leaves answer as Done.
        if (code != ERROR_NOT_FOUND)
            answer = failure(code);
    }
    deliver(context, std::move(done), std::move(answer));
}

} // namespace KeyStore
