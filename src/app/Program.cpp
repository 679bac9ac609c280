#include "app/Program.h"

#include "app/Login.h"
#include "app/Main.h"
#include "platform/CloseRequest.h"
#include "platform/Platform.h"
#include "records/EditCalledData.h"
#include "records/StatementCursor.h"
#include "util/Globals.h"
#include "util/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

QString FileName;

namespace {
const QString kLogin = QStringLiteral("login");
} // namespace

void ReadLoginSettings(TfmLogin& login) {
    const IniFile ini(FileName);
    login.cbSaveLogin->setChecked(ini.readBool(kLogin, QStringLiteral("save"), false));
    if (login.cbSaveLogin->isChecked()) {
        login.etId->setText(ini.readString(kLogin, QStringLiteral("user")));
        login.etPassword->setText(ini.readString(kLogin, QStringLiteral("password")));
        login.etPhone->setText(ini.readString(kLogin, QStringLiteral("phone")));
    }
}

bool WriteLoginSettings(const TfmLogin& login, QString* error) {
    IniFile ini(FileName);
    const bool save = login.cbSaveLogin->isChecked();
    ini.writeBool(kLogin, QStringLiteral("save"), save);
    ini.writeString(kLogin, QStringLiteral("user"), save ? login.etId->text() : QString());
    ini.writeString(kLogin, QStringLiteral("password"), save ? login.etPassword->text() : QString());
    ini.writeString(kLogin, QStringLiteral("phone"), save ? login.etPhone->text() : QString());
    return ini.save(error);
}

bool RunSignIn(TfmLogin& login) {
    ReadLoginSettings(login);
    if (login.exec() != QDialog::Accepted)
        return false; // nothing is written and no window is made
    QString error;
    if (!WriteLoginSettings(login, &error))
        Platform::instance().showMessage(nullptr, error);
    return true;
}

void ApplyConsoleFont(QApplication& app) {
    QFont font = app.font();
    font.setFamilies({QStringLiteral("맑은 고딕"), QStringLiteral("Malgun Gothic"),
                      QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Sans KR")});
    font.setPointSize(9);
    app.setFont(font);
}

int RunProgram(QApplication& app) {
    app.setApplicationName(QStringLiteral("Quorvel"));
    ApplyConsoleFont(app);
    StatementCursor::install();

    CurDir = QDir::currentPath();
    FileName = LocalPath(
        {QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".ini")});

    auto* MyLogin = new TfmLogin;
    // Lets a demo or a screenshot run sign in with the remembered account.
    if (qEnvironmentVariable("QUORVEL_AUTO_SIGNIN") == QLatin1String("1"))
        QTimer::singleShot(500, MyLogin, [MyLogin] { MyLogin->bnOK->click(); });
    const bool signedIn = RunSignIn(*MyLogin);
    delete MyLogin;
    if (!signedIn)
        return 0;

    fmMain = new TfmMain;
    fmMain->setAttribute(Qt::WA_DeleteOnClose);
    // Lives as long as the main window, hidden between edits.
    fmEditCalledData = new TfmEditCalledData(fmMain);
    CloseRequest::install(fmMain);
    fmMain->show();
    return app.exec();
}
