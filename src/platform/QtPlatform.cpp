#include "platform/QtPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>

void QtPlatform::showMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool QtPlatform::confirm(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::Cancel, parent);
    return box.exec() == QMessageBox::Yes;
}

QString QtPlatform::openFileName(QWidget* parent, const QString& startDir, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, QString(), startDir, filter);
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
