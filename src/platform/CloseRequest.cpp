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
        // answered (it says so); it is asked again now and then meanwhile.
        const bool stays = modal == QApplication::activeModalWidget() && modal->isVisible();
        QTimer::singleShot(stays ? 100 : 0, target, [target] { closeWhenFree(target); });
        return;
    }
    target->close();
}

} // namespace CloseRequest
