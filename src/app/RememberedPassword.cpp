/*
 * Keeps the remembered sign-in password in the desktop key store when one may exist, and otherwise
 * in the settings file's login/password entry. The store calls are asynchronous: fill writes the
 * store's answer into the dialog only if the dialog still stands and is untouched, and keep either
 * empties the file's entry or writes the plain password into it, depending on the answer.
 * fileValueNow gives the value the file holds until that answer arrives.
 */
#include "app/RememberedPassword.h"

#include "dialogs/Login.h"
#include "platform/KeyStore.h"
#include "platform/Platform.h"
#include "util/IniFile.h"
#include "util/RotatingLog.h"
#include "util/TimeText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

namespace {

const QString kLogin = QStringLiteral("login");
const QString kPassword = QStringLiteral("password");

// Once per run: the agent's log need not repeat it at every step.
void logNoStore(const QString& settingsFile, const QString& reason) {
    // Static, so the flag spans every call of the run; std::exchange returns the old value, which
    // means only the first call logs.
    static bool logged = false;
    if (std::exchange(logged, true))
        return;
    // The log lies in the same folder as the settings file.
    const QString log = QFileInfo(settingsFile).dir().filePath(QStringLiteral("link.log"));
    RotatingLog(log).append(
        QStringLiteral("%1: 키 저장소를 쓸 수 없어 저장한 비밀번호를 설정 파일에 그대로 둡니다 (%2)")
            .arg(GetLTime5Str(), reason.isEmpty() ? QStringLiteral("응답 없음") : reason));
}

void setFilePassword(const QString& settingsFile, const QString& value) {
    IniFile ini(settingsFile);
    // An unchanged value is neither written nor saved, so no save error can show for it.
    if (ini.readString(kLogin, kPassword) == value)
        return;
    ini.writeString(kLogin, kPassword, value);
    QString error;
    if (!ini.save(&error))
        Platform::instance().showMessage(nullptr, error);
}

} // namespace

namespace RememberedPassword {

void fill(TfmLogin& login, const QString& account) {
    if (account.isEmpty())
        return;
    // Without a store there is nothing to fill; the log speaks when a
    // password is kept in the file for want of one.
    if (!KeyStore::mayExist())
        return;
    // The store may answer after the dialog is deleted; the QPointer is then null and the answer
    // is dropped.
    QPointer<TfmLogin> dialog(&login);
    KeyStore::read(account, &login, [dialog, account](const KeyStore::Answer& answer) {
        if (answer.outcome != KeyStore::Answer::Done || !dialog)
            return;
        // Only into an untouched field of the same ID, and not while a
        // sign-in is being checked.
        if (dialog->etPassword->text().isEmpty() && dialog->etId->text() == account &&
            !dialog->etPassword->isReadOnly())
            dialog->etPassword->setText(answer.secret);
    });
}

QString fileValueNow(const QString& typed, const QString& inFile) {
    // With a store, the file keeps its current value here, and keep's answer later empties it or
    // writes the password; without one, the typed password goes straight into the file.
    return KeyStore::mayExist() ? inFile : typed;
}

void keep(const QString& settingsFile, const QString& account, const QString& password) {
    if (!KeyStore::mayExist())
        return logNoStore(settingsFile, KeyStore::absentReason());
    // Answers go to the application object, not the dialog, so they still arrive after the sign-in
    // dialog is gone; settingsFile and password are captured by value for that reason.
    KeyStore::write(account, password, QCoreApplication::instance(),
                    [settingsFile, password](const KeyStore::Answer& answer) {
                        if (answer.outcome == KeyStore::Answer::Done) {
                            setFilePassword(settingsFile, QString());
                            return;
                        }
                        logNoStore(settingsFile, answer.reason);
                        setFilePassword(settingsFile, password);
                    });
}

void forget(const QStringList& accounts) {
    if (!KeyStore::mayExist())
        return;
    for (const QString& account : accounts) {
        if (!account.isEmpty())
            KeyStore::remove(account, QCoreApplication::instance(), [](const KeyStore::Answer&) {});
    }
}

} // namespace RememberedPassword
