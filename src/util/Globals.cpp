/*
 * Defines the program-wide identity strings and builds paths under CurDir; with no parts, the path
 * is CurDir in native separators.
 */
#include "util/Globals.h"

#include <QDir>

QString CurDir;
QString MyHost;
QString MyPhone;
QString MyUCode;
QString MyName;

QString LocalPath(std::initializer_list<QString> parts) {
    QString path = QDir::toNativeSeparators(CurDir);
    for (const QString& part : parts) {
        if (!path.endsWith(QDir::separator()))
            path += QDir::separator();
        path += part;
    }
    return path;
}
