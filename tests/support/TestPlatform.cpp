/*
 * Implements the test platform's hooks. The hooks append their arguments to the public lists in
 * call order. The dialog and confirmation hooks answer from values the test queued beforehand.
 * Those values are used up, so a later dialog with nothing queued reads as cancelled and a later
 * confirmation reads as yes.
 */
#include "support/TestPlatform.h"

// Installs itself for its lifetime.
TestPlatform::TestPlatform() {
    Platform::setInstance(this);
}

TestPlatform::~TestPlatform() {
    // Unsets the instance so nothing keeps reaching this object once it is destroyed.
    Platform::setInstance(nullptr);
}

void TestPlatform::showMessage(QWidget*, const QString& text) {
    messages << text;
}

void TestPlatform::notify(QWidget*, const QString& text) {
    messages << text;
    notices << text;
}

void TestPlatform::showNote(QWidget*, const QString& text) {
    notes << text;
}

void TestPlatform::windowClosing(QWidget* window) {
    closingWindows << window;
}

bool TestPlatform::confirm(QWidget*, const QString& text) {
    questions << text;
    // With nextConfirmAnswers = {false}, the first question answers false and every later one
    // answers true.
    return nextConfirmAnswers.isEmpty() ? true : nextConfirmAnswers.takeFirst();
}

QString TestPlatform::openFileName(QWidget*, const QString& startDir, const QString& filter) {
    fileDialogStartDirs << startDir;
    fileDialogFilters << filter;
    // std::exchange returns the queued name and empties it, so a second dialog without a new name
    // reads as cancelled.
    return std::exchange(nextFileName, QString());
}

QString TestPlatform::saveFileName(QWidget*, const QString& proposedPath, const QString& filter) {
    saveDialogProposals << proposedPath;
    saveDialogFilters << filter;
    return std::exchange(nextSaveFileName, QString());
}

bool TestPlatform::openUrl(const QUrl& url) {
    openedUrls << url;
    return openUrlWorks;
}
