#pragma once

#include <QSize>
#include <QString>
#include <QUrl>

class QWidget;

// Every modal box, file chooser, shell open and screen reading goes through
// here, so that tests can answer them without a real dialog.
class Platform {
public:
    virtual ~Platform() = default;

    // A plain modal message box with an OK button.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;
    // The same box, shown without waiting for its answer: for failures met
    // inside link and timer handlers, which must return at once so that the
    // next event is handled while the agent reads. Notices appear one after
    // another, in the order given; a notice equal to one waiting or shown for
    // the same window is counted there instead ("같은 오류 12건"), and only a
    // bounded number wait.
    virtual void notify(QWidget* parent, const QString& text) = 0;
    // A short note beside `anchor` that goes away by itself and takes no
    // answer: that something asked for was done.
    virtual void showNote(QWidget* anchor, const QString& text) = 0;
    // `window` is closing: its waiting notices and the one shown go, and no
    // notice is taken for it any more.
    virtual void windowClosing(QWidget* window) = 0;
    // A question box with Yes and Cancel; true only for Yes.
    virtual bool confirm(QWidget* parent, const QString& text) = 0;
    // The open-file dialog; empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& startDir, const QString& filter) = 0;
    // The save-file dialog, proposing `proposedPath` (folder and name); empty when cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& proposedPath, const QString& filter) = 0;
    // Asks the desktop to open an address with its default handler; false
    // when nothing could take it (no browser).
    virtual bool openUrl(const QUrl& url) = 0;
    // The whole primary screen in pixels.
    virtual QSize screenSize() const = 0;

    static Platform& instance();
    // Installs an implementation (not owned); nullptr restores the Qt one.
    static void setInstance(Platform* platform);
};
