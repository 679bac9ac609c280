#include "platform/FileAccess.h"

#include <QFile>

namespace FileAccess {
bool restrictToOwner(const QString& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace FileAccess
