/*
 * POSIX versions of the file permission calls; on failure, strerror(errno) goes into reason when
 * one is given.
 */
#include "platform/FileAccess.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
void tell(QString* reason) {
    if (reason)
        *reason = QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

namespace FileAccess {
bool restrictToOwner(const QString& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool createOwnerOnly(const QString& path, QString* reason) {
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes open fail when the file already exists, and mode 0600 applies from creation,
    // though the process umask can only narrow it.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        tell(reason);
        return false;
    }
    ::close(fd);
    return true;
}

bool replaceFile(const QString& from, const QString& to, QString* reason) {
    // rename replaces an existing target in one step when both are on the same file system.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        tell(reason);
        return false;
    }
    return true;
}
} // namespace FileAccess
