#include "SimConsole.h"

#include "SimScript.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <iostream>
#include <string>
#include <thread>

#include <windows.h>

namespace {

BOOL WINAPI onConsoleEvent(DWORD) {
    // Runs on a thread of its own: the quit is queued to the event loop.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

void quitOnSignals(QCoreApplication&) {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

// Windows cannot watch a console or pipe handle in the event loop, so a thread
// reads the lines and hands each one to the event loop's thread.
void readStdin(SimScript& script, QCoreApplication& app) {
    QPointer<SimScript> target(&script);
    std::thread([target, &app] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const QString text = QString::fromStdString(line);
            QMetaObject::invokeMethod(
                &app,
                [target, text] {
                    if (target)
                        target->run(QStringList{text});
                },
                Qt::QueuedConnection);
        }
    }).detach();
}
