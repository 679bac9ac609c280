#pragma once

#include <QString>

// What the agent is told when a change to the database failed: why, in
// Korean, that the typed input is still there, and the statement itself.
namespace DbFailure {

// The reason for a failed change, from the server's or the library's error number.
QString reason(unsigned int errorNumber);
// The whole message of a failed change: reason, reassurance, then the statement.
QString changeFailed(unsigned int errorNumber, const QString& statement);

// A history view that could not be read: one sentence saying so and what to
// do, then the statement, for whoever looks after the database.
QString viewFailed(const QString& statement);
// The contact list that could not be read, the same way.
QString contactListFailed(const QString& statement);
// A contact added, changed or deleted that the database refused: why, that
// the list was read again, then the statement.
QString contactChangeFailed(unsigned int errorNumber, const QString& statement);

} // namespace DbFailure
