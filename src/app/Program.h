#pragma once

#include <QString>

class QApplication;
class TfmLogin;

// The program block: working folder, sign-in, windows, event loop.
int RunProgram(QApplication& app);

// The sign-in stage: fills the dialog from the settings file, shows it, and
// after a successful sign-in writes the remembered fields. False when the
// program must end.
bool RunSignIn(TfmLogin& login, const QString& settingsFile);
void ReadLoginSettings(TfmLogin& login, const QString& settingsFile);
bool WriteLoginSettings(const TfmLogin& login, const QString& settingsFile, QString* error);

// The console's font: "맑은 고딕" 9 pt, with a Hangul fallback where it is missing.
void ApplyConsoleFont(QApplication& app);
