#pragma once

#include <QString>

// What the console tells the agent when a server is down, a request did
// nothing, or an input cannot be used, and the rules behind those texts.
// Pure functions: no widget, no clock.
namespace ConsoleNotices {

// Seconds to wait before the next automatic connect after `failures` failed
// attempts in a row: 5, 10, 20, 40, then 60 for every further attempt.
int retryDelaySeconds(int failures);

// The company database while the first connect waits, and once it failed.
// `address` is the server (or list of servers) asked; `reason` the database
// layer's Korean text (its first line is the sentence, a second line may
// carry the server's own words).
QString databaseConnecting(const QString& address);
QString databaseFailed(const QString& address, const QString& reason);
// The countdown to the next automatic attempt ("23초 후 다시 연결").
QString retryIn(int seconds);
QString retryingNow();

// The phone link went down; `wasOpen` is false when it never opened.
QString linkLost(bool wasOpen);
QString linkReconnecting();

// The phone reported the end of the agent's work.
QString workEnded();

// The user manual could not be opened (no browser); names the address.
QString helpNotOpened(const QString& address);

// Why `text` cannot be searched as a number, or empty when it can: at least
// 9 digits, and nothing but digits and the usual separators (hyphen, blank,
// dot, brackets, plus).
QString numberSearchProblem(const QString& text);
constexpr int kSearchDigits = 9;

// The company database is needed first (the contact book before it answered).
QString databaseNeeded();

} // namespace ConsoleNotices
