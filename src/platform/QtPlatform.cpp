#include "platform/QtPlatform.h"

#include "platform/BoxText.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace {

// A box on the heap, guarded: the window it belongs to may be closed and
// deleted while it is open (a close request), and then takes the box with it.
// A box on the stack would be freed twice.
int runBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
           QWidget* parent) {
    QPointer<QMessageBox> box =
        new QMessageBox(icon, QApplication::applicationName(), QString(), buttons, parent);
    // Statements and file names are shown as they are, never read as markup.
    box->setTextFormat(Qt::PlainText);
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QFontMetrics metrics = box->fontMetrics();
    const int maxLines = qMax(4, room.height() / (2 * qMax(1, metrics.lineSpacing())));
    const BoxText::Fitted fitted = BoxText::fit(text, metrics, qMin(room.width() / 2, 900), maxLines);
    box->setText(fitted.shown);
    if (fitted.cut)
        box->setDetailedText(text);
    const int answer = box->exec();
    delete box.data();
    return answer;
}

} // namespace

void QtPlatform::showMessage(QWidget* parent, const QString& text) {
    runBox(QMessageBox::NoIcon, text, QMessageBox::Ok, parent);
}

bool QtPlatform::confirm(QWidget* parent, const QString& text) {
    return runBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::Cancel, parent) ==
           QMessageBox::Yes;
}

QString QtPlatform::openFileName(QWidget* parent, const QString& startDir, const QString& filter) {
    // Guarded on the heap for the same reason as the boxes.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, QString(), startDir, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QString chosen;
    if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    delete dialog.data();
    return chosen;
}

QString QtPlatform::saveFileName(QWidget* parent, const QString& proposedPath, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, QString(), proposedPath, filter);
}

void QtPlatform::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

QSize QtPlatform::screenSize() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1920, 1080);
}
