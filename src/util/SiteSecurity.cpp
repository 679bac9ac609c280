/*
 * Reads the [security] section of a settings file into a SiteSecurity, turning each CA file name
 * into a clean absolute path.
 */
#include "util/SiteSecurity.h"

#include "util/IniFile.h"

#include <QDir>

namespace {
const QString kSection = QStringLiteral("security");

QString caFile(const IniFile& ini, const QString& key, const QString& workingFolder) {
    const QString name = ini.readString(kSection, key).trimmed();
    if (name.isEmpty())
        return {};
    // Written the Windows way or the other; either separator works everywhere.
    QString path = name;
    path.replace(u'\\', u'/');
    // A relative name resolves against the working folder and an absolute one is kept; cleanPath
    // drops "." and ".." parts, so "certs\..\ca.pem" becomes "<folder>/ca.pem".
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}
} // namespace

SiteSecurity SiteSecurity::read(const IniFile& ini, const QString& workingFolder) {
    SiteSecurity s;
    s.dbTls = ini.readBool(kSection, QStringLiteral("db_tls"), false);
    s.dbCaFile = caFile(ini, QStringLiteral("db_ca"), workingFolder);
    s.linkTls = ini.readBool(kSection, QStringLiteral("link_tls"), false);
    s.linkCaFile = caFile(ini, QStringLiteral("link_ca"), workingFolder);
    return s;
}
