#pragma once

#include <QString>

// What the agent is told when a change to the database failed: why, in
// Korean, that the typed input is still there, and the statement itself.
namespace DbFailure {

// The reason for a failed change, from the server's or the library's error number.
QString reason(unsigned int errorNumber);
// The whole message of a failed change: reason, reassurance, then the statement.
QString changeFailed(unsigned int errorNumber, const QString& statement);

} // namespace DbFailure
