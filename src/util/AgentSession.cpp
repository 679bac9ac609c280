/*
 * Builds local paths under the session's working folder, including the settings file named after
 * the running executable.
 */
#include "util/AgentSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString AgentSession::LocalPath(std::initializer_list<QString> parts) const {
    QString path = QDir::toNativeSeparators(CurDir);
    for (const QString& part : parts) {
        // Adds a separator only when one is absent, so a folder already ending in one is not
        // doubled.
        if (!path.endsWith(QDir::separator()))
            path += QDir::separator();
        path += part;
    }
    return path;
}

QString AgentSession::settingsFile() const {
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return LocalPath({exe + QStringLiteral(".ini")});
}
