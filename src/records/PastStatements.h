#pragma once

#include "records/Statements.h"

#include <QString>
#include <QStringList>

// Statements that look at a number's past and at the agent's day. They only
// read; every one of them runs beside the window on the company connection.
namespace PastStatements {

// The forms a number is stored in: its digits, and those digits hyphenated
// as AddToHiphone writes them (once when both are the same). Empty when the
// text holds no digit. Letters, blanks and a "+" are dropped with the rest.
QStringList storedForms(const QString& number);

// The latest outgoing call of a number in any of `forms`, all agents, with
// the count of all of them: one row (calls, date, time, result, resultStr,
// note), or no row when the number was never called.
QString pastLine(const Statements::Escape& escape, const QStringList& forms);

// Every outgoing call, incoming call and message of a number in any of
// `forms`, newest first, at most `limit` rows: kind (통화/수신/문자),
// datetime1 (to the minute), ucode, resultStr, calltime, memo, and in
// every row the count of all of them (total).
QString numberHistory(const Statements::Escape& escape, const QStringList& forms, int limit = 500);

// The agent's own outgoing calls of the server's today, per result:
// rows of (result, calls, seconds).
QString todayTally(const Statements::Escape& escape, const QString& ucode);

} // namespace PastStatements
