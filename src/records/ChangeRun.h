#pragma once

#include "records/Connection.h"

#include <QString>

#include <functional>

class QObject;
class RecordSet;

// One change of the agent's (a result edit, a contact added, changed or
// deleted) and what the agent is told about it. A change whose answer was
// lost after it left (the session went: the server may have applied it) is
// not guessed at: what it was to produce is read back on a fresh session, and
// only a change found missing is offered for a retry.
namespace ChangeRun {

enum class Outcome {
    Saved,             // the server answered: applied
    NotSaved,          // refused by the server, or it never left the console
    SavedAfterLoss,    // answer lost; the read-back found it applied
    NotSavedAfterLoss, // answer lost; the read-back found it missing
    Unknown,           // answer lost and the read-back failed too
};

// What a change was to produce, read back by a query that holds no typed text
// (rows by Id), compared here exactly, byte for byte as decoded.
struct ReadBack {
    QString sql;
    std::function<bool(const RecordSet& rows)> applied;
};

struct Answer {
    Outcome outcome = Outcome::NotSaved;
    QString statement; // as sent, or as it would have been sent
    unsigned int errorNumber = 0;
    QString error;
};

using Answered = std::function<void(const Answer& answer)>;

// Queues `change` on `db` (before the views; see Connection::change) and
// answers once with its outcome, after a read-back when the answer was lost.
// `sending` runs as the statement leaves. Returns the change's number for
// Connection::withdrawChange.
quint64 start(Connection& db, Connection::Build change, ReadBack readBack, QObject* context, Answered done,
              std::function<void()> sending = {});
// Only the read-back, for a change whose outcome is still unknown: the
// answer is SavedAfterLoss, NotSavedAfterLoss or Unknown.
void check(Connection& db, const QString& statement, ReadBack readBack, QObject* context, Answered done);

// What the agent is told, in Korean; empty for Saved. Each failure ends with
// the statement itself.
QString message(const Answer& answer);
// True when the dialog closes: the change is in the database.
inline bool stored(Outcome outcome) {
    return outcome == Outcome::Saved || outcome == Outcome::SavedAfterLoss;
}

} // namespace ChangeRun
