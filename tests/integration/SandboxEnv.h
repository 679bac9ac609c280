#pragma once

#include "records/Connection.h"

#include <QTest>
#include <QtGlobal>

// The sandbox MariaDB that scripts/test.sh starts and announces through the
// environment: the directory and the company database, each on its own local server.
namespace SandboxEnv {

inline bool available() {
    return qEnvironmentVariableIsSet("QUORVEL_DIRECTORY_HOST") &&
           qEnvironmentVariableIsSet("QUORVEL_DIRECTORY_PORT") &&
           qEnvironmentVariableIsSet("QUORVEL_DB_PORT");
}

inline QString host() {
    return qEnvironmentVariable("QUORVEL_DIRECTORY_HOST");
}
inline int directoryPort() {
    return qEnvironmentVariableIntValue("QUORVEL_DIRECTORY_PORT");
}
inline int companyPort() {
    return qEnvironmentVariableIntValue("QUORVEL_DB_PORT");
}

// Opens the company database as the console does (account kestrova).
inline bool openCompany(Connection& connection) {
    Connection::Settings settings = Connection::companySettings(host());
    settings.port = companyPort();
    return connection.open(settings);
}

} // namespace SandboxEnv

// Skips the current test function when the sandbox is not running.
#define QUORVEL_REQUIRE_SANDBOX()                                                                            \
    do {                                                                                                     \
        if (!SandboxEnv::available() && qEnvironmentVariableIsSet("QUORVEL_SANDBOX_REQUIRED"))               \
            QFAIL("the sandbox was to be running but its endpoints are not set");                            \
        if (!SandboxEnv::available())                                                                        \
            QSKIP("sandbox not running: scripts/test.sh starts it");                                         \
    } while (false)
