#pragma once

#include "platform/Platform.h"

#include <QList>
#include <QStringList>

// A platform for tests: records what was asked and answers as told, so no
// test ever blocks on a real dialog.
class TestPlatform : public Platform {
public:
    TestPlatform();
    ~TestPlatform() override;

    void showMessage(QWidget* parent, const QString& text) override;
    // Recorded in `messages` like a box, and in `notices`.
    void notify(QWidget* parent, const QString& text) override;
    // Recorded in `notes`.
    void showNote(QWidget* anchor, const QString& text) override;
    // Recorded in `closingWindows`.
    void windowClosing(QWidget* window) override;
    bool confirm(QWidget* parent, const QString& text) override;
    QString openFileName(QWidget* parent, const QString& startDir, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& proposedPath, const QString& filter) override;
    // Recorded in `openedUrls`; answers `openUrlWorks`.
    bool openUrl(const QUrl& url) override;
    QSize screenSize() const override { return m_screen; }

    // What was shown, in order.
    QStringList messages;
    QStringList questions;
    // The messages that were shown without waiting for an answer.
    QStringList notices;
    // The short notes that go away by themselves.
    QStringList notes;
    QList<QWidget*> closingWindows;
    QList<QUrl> openedUrls;
    // False stands for a desktop without a browser.
    bool openUrlWorks = true;
    QStringList fileDialogStartDirs;
    QStringList fileDialogFilters;
    // What each save dialog proposed, and its filter.
    QStringList saveDialogProposals;
    QStringList saveDialogFilters;

    // Answers for the next confirmations (front first); true when the queue is empty.
    QList<bool> nextConfirmAnswers;
    // The next file chosen; empty means cancelled.
    QString nextFileName;
    // The next file chosen in a save dialog; empty means cancelled.
    QString nextSaveFileName;
    void setScreenSize(QSize size) { m_screen = size; }

private:
    QSize m_screen{1920, 1080};
};
