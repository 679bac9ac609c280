/*
 * Carries out the Platform calls on the desktop with Qt: messages, confirmations and file dialogs
 * run modally from the heap, notices queue so one shows at a time, notes appear as tooltips, and
 * links and screen size come from Qt.
 */
#pragma once

#include "platform/Platform.h"

// The real desktop: Qt message boxes, file dialogs and QDesktopServices.
class QtPlatform : public Platform {
public:
    void showMessage(QWidget* parent, const QString& text) override;
    void notify(QWidget* parent, const QString& text) override;
    void showNote(QWidget* anchor, const QString& text) override;
    // Drops the window's queued notices and hides and deletes a notice box that belongs to that
    // window.
    void windowClosing(QWidget* window) override;
    bool confirm(QWidget* parent, const QString& text) override;
    QString openFileName(QWidget* parent, const QString& startDir, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& proposedPath, const QString& filter) override;
    bool openUrl(const QUrl& url) override;
    QSize screenSize() const override;
};
