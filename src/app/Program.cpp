#include "app/Program.h"

#include "dialogs/Login.h"
#include "app/Main.h"
#include "app/RememberedPassword.h"
#include "app/Translations.h"
#include "platform/CloseRequest.h"
#include "platform/Platform.h"
#include "records/Connection.h"
#include "dialogs/EditCalledData.h"
#include "widgets/StatementCursor.h"
#include "dialogs/ViewPhone.h"
#include "dialogs/ViewPhone_Add.h"
#include "util/AgentSession.h"
#include "util/IniFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
const QString kLogin = QStringLiteral("login");
} // namespace

void ReadLoginSettings(TfmLogin& login, const QString& settingsFile) {
    const IniFile ini(settingsFile);
    login.cbSaveLogin->setChecked(ini.readBool(kLogin, QStringLiteral("save"), false));
    if (login.cbSaveLogin->isChecked()) {
        login.etId->setText(ini.readString(kLogin, QStringLiteral("user")));
        login.etPassword->setText(ini.readString(kLogin, QStringLiteral("password")));
        login.etPhone->setText(ini.readString(kLogin, QStringLiteral("phone")));
        // A file written since the key store keeps the password holds none.
        if (login.etPassword->text().isEmpty())
            RememberedPassword::fill(login, login.etId->text());
    }
}

bool WriteLoginSettings(const TfmLogin& login, const QString& settingsFile, QString* error) {
    IniFile ini(settingsFile);
    const bool save = login.cbSaveLogin->isChecked();
    ini.writeBool(kLogin, QStringLiteral("save"), save);
    ini.writeString(kLogin, QStringLiteral("user"), save ? login.etId->text() : QString());
    ini.writeString(kLogin, QStringLiteral("password"),
                    save ? RememberedPassword::fileValueNow(login.etPassword->text(),
                                                            ini.readString(kLogin, QStringLiteral("password")))
                         : QString());
    ini.writeString(kLogin, QStringLiteral("phone"), save ? login.etPhone->text() : QString());
    return ini.save(error);
}

bool RunSignIn(TfmLogin& login, const QString& settingsFile) {
    ReadLoginSettings(login, settingsFile);
    if (login.exec() != QDialog::Accepted)
        return false; // nothing is written and no window is made
    const QString previousId = IniFile(settingsFile).readString(kLogin, QStringLiteral("user"));
    QString error;
    if (!WriteLoginSettings(login, settingsFile, &error)) {
        Platform::instance().showMessage(nullptr, error);
        return true;
    }
    if (login.cbSaveLogin->isChecked())
        RememberedPassword::keep(settingsFile, login.etId->text(), login.etPassword->text());
    else
        RememberedPassword::forget({previousId, login.etId->text()});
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
    UseKoreanLocale();
    if (!LoadQtKorean(app))
        qWarning("Qt's Korean translation (qtbase_ko.qm) was not found; Qt's own dialogs stay in English");
    ApplyConsoleFont(app);
    StatementCursor::install();

    // The signed-in agent and the working folder; every window gets it by reference.
    AgentSession session;
    session.CurDir = QDir::currentPath();
    const QString FileName = session.settingsFile();
    // The site's encryption choices hold for every connection of the run,
    // the sign-in's included.
    session.security = SiteSecurity::read(IniFile(FileName), session.CurDir);
    Connection::setSiteTls({session.security.dbTls, session.security.dbCaFile});

    auto* MyLogin = new TfmLogin(session);
    // Lets a demo or a screenshot run sign in with the remembered account.
    if (qEnvironmentVariable("QUORVEL_AUTO_SIGNIN") == QLatin1String("1"))
        QTimer::singleShot(500, MyLogin, [MyLogin] { MyLogin->bnOK->click(); });
    const bool signedIn = RunSignIn(*MyLogin, FileName);
    delete MyLogin;
    if (!signedIn)
        return 0;

    auto* fmMain = new TfmMain(session);
    fmMain->setAttribute(Qt::WA_DeleteOnClose);
    // Lives as long as the main window, hidden between edits.
    auto* fmEditCalledData = new TfmEditCalledData(fmMain);
    fmMain->setEditCalledData(fmEditCalledData);
    auto* fmViewPhone = new TfmViewPhone(fmMain->C1(), session.CurDir, fmMain);
    auto* fmViewPhone_Add = new TfmViewPhone_Add(fmMain->C1(), fmMain);
    fmViewPhone->setEditor(fmViewPhone_Add);
    fmViewPhone->setSession(&session);
    fmMain->setViewPhone(fmViewPhone);
    CloseRequest::install(fmMain);
    // The program ends with its main window, whatever other window (a box
    // left over, a hidden dialog) still stands.
    QObject::connect(fmMain, &QObject::destroyed, &app, &QCoreApplication::quit);
    fmMain->show();
    // Lets a demo or a screenshot show the compact size (1), or that many
    // presses of the window-size button (2: compact and back again); the mode
    // is still not stored.
    const int sizePresses = qBound(0, qEnvironmentVariableIntValue("QUORVEL_DEMO_COMPACT"), 20);
    for (int i = 0; i < sizePresses; ++i)
        QTimer::singleShot(1500 + 700 * i, fmMain, [fmMain] { fmMain->bnWinSizeChange->click(); });
    // Lets a demo or a screenshot show the day's chart, as a click on the tally opens it.
    if (qEnvironmentVariable("QUORVEL_DEMO_CHART") == QLatin1String("1"))
        QTimer::singleShot(3000, fmMain, [fmMain] { fmMain->ShowTodayChart(); });
    return app.exec();
}
