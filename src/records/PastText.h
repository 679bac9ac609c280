#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// How a number's past and the agent's day read on the screen. Pure text.
namespace PastText {

// The latest outgoing call of a number and how many there were.
struct Latest {
    qint64 calls = 0;
    QString date;       // YYYY-MM-DD as stored
    QString time;       // HH:MM:SS as stored
    QString resultName; // empty when the result has no name
    QString note;       // the whole memo
};

// The first line of a memo that holds text, trimmed; a memo that starts with
// empty lines gives its first written line. Cut to `maxLength` characters
// with "…" so that a memo of one long line stays a line.
QString memoFirstLine(const QString& note, int maxLength = 120);

// "이전 통화 3건 · 최근 2026-12-10 14:02 재통화예약 · 오후 3시에 다시 연락";
// parts that are empty are left out with their separator. No call (nullopt
// or a count of 0): "처음 연락하는 번호".
QString pastLine(const std::optional<Latest>& latest);
// The line when the lookup failed.
QString failedLine();
// The line while nothing is known yet (no number).
inline QString noLine() { return {}; }

// Seconds as h:mm:ss ("1:42:10", "0:00:07"); a negative count reads 0.
QString talkTime(qint64 seconds);

// One result's share of the agent's day.
struct TallyRow {
    int result = 0; // result number, 1..6 for the buttons
    qint64 calls = 0;
    qint64 seconds = 0;
};
// "오늘 32통 · 통화 1:42:10 · 약속 5 · 거절 3": every row counts in the
// total and the talk time; the per-result counts follow in button order,
// named by `captions` (button 1 first), leaving out results with no call,
// results outside the buttons and buttons without a caption.
QString tallyLine(const std::vector<TallyRow>& rows, const QStringList& captions);

// A tab's caption with the rows the agent has not looked at: "수신전화 (2)",
// the caption alone for none.
QString badgeCaption(const QString& caption, int unseen);
// Rows whose key is above `seenUpTo` (the largest key the agent has seen).
int unseenRows(const std::vector<qint64>& keys, qint64 seenUpTo);

} // namespace PastText
