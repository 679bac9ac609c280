/*
 * Derives the user manual's file name from the executable path, then places it as the last path
 * segment of the help-site address.
 */
#include "app/HelpAddress.h"

#include <QFileInfo>

namespace HelpAddress {

QString manualFileName(const QString& executablePath) {
    const QString name = QFileInfo(executablePath).fileName();
    // Only the last dot counts: "app.tar.exe" gives "app.tar.pdf", and ".quorvel" (dot at 0) gives
    // ".pdf".
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".pdf");
}

QUrl manualUrl(const QString& host, const QString& executablePath) {
    // The host may carry a port ("help.example:8080").
    QUrl url(QStringLiteral("http://") + host, QUrl::StrictMode);
    // DecodedMode takes the name as plain text, so QUrl percent-encodes it rather than reading "%"
    // as an escape.
    url.setPath(QStringLiteral("/help/zarn/manual/r8/") + manualFileName(executablePath), QUrl::DecodedMode);
    return url;
}

} // namespace HelpAddress
