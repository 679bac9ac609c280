#include "platform/CloseRequest.h"

#include "platform/Platform.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace CloseRequest {

void closeWhenFree(QWidget* window) {
    const QPointer<QWidget> target(window);
    if (!target)
        return;
    // The notices waiting for the window go, and none comes for it any more.
    Platform::instance().windowClosing(target);
    // A box or dialog runs its own event loop inside the code that opened it.
    // Closing the window from in there would delete it under that code, so
    // the open boxes are answered "cancel" first and the close runs once
    // their loops have ended.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
        // A dialog whose change waits for the database stays until it is
        // answered, and says so. The window is asked now: one that holds its
        // close for that answer says so too, and closes once it is in (after
        // the box that tells what became of the change, if any).
        if (modal == QApplication::activeModalWidget() && modal->isVisible()) {
            target->close();
            return;
        }
        QTimer::singleShot(0, target, [target] { closeWhenFree(target); });
        return;
    }
    target->close();
}

} // namespace CloseRequest
