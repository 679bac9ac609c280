#pragma once

#include <QString>

// Server endpoints. Each is read from the environment so that deployments and
// tests can point elsewhere; the defaults are the production values.
namespace Endpoints {
QString directoryHost(); // QUORVEL_DIRECTORY_HOST
int directoryPort();     // QUORVEL_DIRECTORY_PORT, 3306
int companyDbPort();     // QUORVEL_DB_PORT, 3306 (the company database on MyHost)
int linkPort();          // QUORVEL_LINK_PORT, 5907
QString helpHost();      // QUORVEL_HELP_HOST
} // namespace Endpoints
