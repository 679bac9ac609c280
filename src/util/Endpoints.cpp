/*
 * Reads server hosts and ports from environment variables, falling back to built-in defaults when
 * a variable is unset or unusable.
 */
#include "util/Endpoints.h"

#include <QtGlobal>

namespace {

QString envText(const char* name, const char* fallback) {
    const QString value = qEnvironmentVariable(name);
    // An empty variable counts as unset.
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

int envPort(const char* name, int fallback) {
    bool ok = false;
    const int port = qEnvironmentVariable(name).toInt(&ok);
    // Non-numeric text, 0, a negative number or anything above 65535 falls back to the default.
    return ok && port > 0 && port < 65536 ? port : fallback;
}

} // namespace

namespace Endpoints {
QString directoryHost() {
    return envText("QUORVEL_DIRECTORY_HOST", "directory.quorvel.co.kr");
}
int directoryPort() {
    return envPort("QUORVEL_DIRECTORY_PORT", 3306);
}
int companyDbPort() {
    return envPort("QUORVEL_DB_PORT", 3306);
}
int linkPort() {
    return envPort("QUORVEL_LINK_PORT", 5907);
}
QString helpHost() {
    return envText("QUORVEL_HELP_HOST", "help.quorvel.co.kr");
}
} // namespace Endpoints
