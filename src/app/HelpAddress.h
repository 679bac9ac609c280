#pragma once

#include <QString>
#include <QUrl>

namespace HelpAddress {

// The manual's file name: the executable's file name with its last extension
// replaced by ".pdf" ("Quorvel.exe" gives "Quorvel.pdf", "quorvel" gives
// "quorvel.pdf"). A folder in front is dropped.
QString manualFileName(const QString& executablePath);

// The manual's address on the help site, without TLS:
// http://<host>/help/zarn/manual/r8/<manual file name>. Characters that may
// not stand in a path (blank, "#", "%", Hangul) are percent-encoded. The host may
// carry a port.
QUrl manualUrl(const QString& host, const QString& executablePath);

} // namespace HelpAddress
