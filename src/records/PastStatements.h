#pragma once

#include "records/Statements.h"

#include <QString>
#include <QStringList>

// Statements that look at a number's past and at the agent's day, always the
// agent's own rows. They only read; they run beside the window on the lookup
// connection.
namespace PastStatements {

// The forms a number is stored in: its digits, and those digits hyphenated
// as AddToHiphone writes them (once when both are the same). Empty when the
// text holds no digit. Letters, blanks and a "+" are dropped with the rest.
QStringList storedForms(const QString& number);

// The agent's (`ucode`) latest outgoing call of a number in any of `forms`,
// with the count of all of them: one row (calls, date, time, result,
// resultStr, note), or no row when the agent never called the number.
QString pastLine(const Statements::Escape& escape, const QString& ucode, const QStringList& forms);

// The agent's (`ucode`) outgoing calls, incoming calls and messages of a
// number in any of `forms`, newest first, at most `limit` rows: kind
// (통화/수신/문자), datetime1 (to the minute), ucode, resultStr, calltime,
// memo, and in every row the count of all of them (total).
QString numberHistory(const Statements::Escape& escape, const QString& ucode, const QStringList& forms,
                      int limit = 500);

// The agent's own outgoing calls of the server's today, per result:
// rows of (result, calls, seconds).
QString todayTally(const Statements::Escape& escape, const QString& ucode);

// The agent's own outgoing calls of the server's today, per hour and result:
// rows of (hour, result, calls, seconds), the tally's reading by hour.
QString todayByHour(const Statements::Escape& escape, const QString& ucode);

// The agent's incoming calls (`messages` false) or messages of the last two
// days with a key above `afterId`, oldest first, at most `limit` rows: Id,
// number (and content for messages). With `afterId` below 0, only the newest
// such row.
QString incomingSince(const Statements::Escape& escape, const QString& ucode, bool messages, qint64 afterId,
                      int limit = 20);

// The contact of a number in any of `forms` in `book`: one row (name,
// grName) or none.
QString contactOf(const Statements::Escape& escape, const QStringList& forms, const Statements::ContactBook& book);

} // namespace PastStatements
