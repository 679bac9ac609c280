#pragma once

#include <QString>

class Connection;

// Fills the company database of a sandbox with a large, believable history of
// one agent: outgoing calls over the past year with Hangul notes, recording
// names and repeated customer numbers, and incoming calls and messages from
// numbers that were called (four in five) or never called.
namespace HistorySeed {

// The agent whose history the benchmarks view.
inline const QString kAgent = QStringLiteral("B0001");
// Incoming calls and messages of the agent: this many today, the rest earlier.
constexpr int kIncomingToday = 20;
constexpr int kIncomingTotal = 1000;

// Empties the history tables and writes the six result names.
bool reset(Connection& db, QString* error);
// Grows `called` to `rows` rows of the agent (rows are only added).
bool growCalled(Connection& db, int rows, QString* error);
int calledRows(Connection& db);
// Incoming calls and messages; their numbers refer to the first 1 000 000 calls.
bool seedIncoming(Connection& db, QString* error);
// Adds or removes the (number, Id) index of `called`.
bool setNumberIndex(Connection& db, bool present, QString* error);

} // namespace HistorySeed
