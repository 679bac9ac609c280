/*
 * Runs one change of the agent's on a Connection and sums up its result as one Answer. When the
 * server answers, the result is Saved or NotSaved. When the answer is lost, check queues a
 * read-back on the same connection, and that read-back gives SavedAfterLoss, NotSavedAfterLoss or
 * Unknown. The message function then turns an Answer into the Korean text the agent sees, ending
 * with the statement.
 */
#include "records/ChangeRun.h"

#include "records/DbFailure.h"
#include "records/RecordSet.h"

#include <QPointer>

namespace ChangeRun {

void check(Connection& db, const QString& statement, ReadBack readBack, QObject* context, Answered done) {
    // Ahead of the views, on whatever session the connection has now: a lost
    // one is opened anew first, and a query runs once more if it is lost again.
    auto* rows = new RecordSet(db, &db); // goes with the connection at the latest
    rows->setSql(readBack.sql);
    const QPointer<QObject> asker(context);
    // Tells a null context, which is always answered, from a context that was given and has since
    // been deleted; in that case the QPointer is null and done is not called.
    const bool hasContext = context != nullptr;
    QObject::connect(rows, &RecordSet::completed, rows,
                     [rows, asker, hasContext, statement, readBack = std::move(readBack),
                      done = std::move(done)](bool ok) {
                         Answer answer;
                         answer.statement = statement;
                         if (!ok) {
                             answer.outcome = Outcome::Unknown;
                             answer.error = rows->lastError();
                         } else {
                             answer.outcome =
                                 readBack.applied(*rows) ? Outcome::SavedAfterLoss : Outcome::NotSavedAfterLoss;
                         }
                         // deleteLater, not delete, because rows is still emitting the signal that
                         // runs this lambda.
                         rows->deleteLater();
                         if (!hasContext || asker)
                             done(answer);
                     });
    rows->loadFirst();
}

quint64 start(Connection& db, Connection::Build change, ReadBack readBack, QObject* context, Answered done,
              std::function<void()> sending) {
    // The text shown when it never left: built the same way, for the agent only.
    const QString shown = change([&db](const QString& text) { return db.escape(text); });
    return db.change(
        std::move(change), context,
        [&db, context, shown, readBack = std::move(readBack), done = std::move(done)](bool ok) mutable {
            Answer answer;
            // An empty lastStatement means the text never left, so the answer carries the text
            // built above with the escaping of the session at hand.
            answer.statement = db.lastStatement().isEmpty() ? shown : db.lastStatement();
            answer.errorNumber = db.lastErrorNumber();
            answer.error = db.lastError();
            if (ok) {
                answer.outcome = Outcome::Saved;
                return done(answer);
            }
            // Only a failure that came after the bytes may have reached the server goes to a
            // read-back; a refusal from the server is final and is reported as NotSaved.
            if (!db.lastOutcomeUnknown()) {
                answer.outcome = Outcome::NotSaved;
                return done(answer);
            }
            // The lambda is mutable so that readBack and done can be moved on into check, which
            // then gives the only answer.
            check(db, answer.statement, std::move(readBack), context, std::move(done));
        },
        std::move(sending));
}

QString message(const Answer& answer) {
    const QString kept = QStringLiteral("\n입력한 내용은 그대로 남아 있습니다.\n\n");
    switch (answer.outcome) {
    case Outcome::Saved:
        return {};
    case Outcome::NotSaved:
        return DbFailure::changeFailed(answer.errorNumber, answer.statement);
    case Outcome::SavedAfterLoss:
        return QStringLiteral("데이터베이스 서버와의 연결이 끊어져 답을 받지 못했지만, 다시 읽어 확인하니 "
                              "저장되었습니다.\n\n") +
               answer.statement;
    case Outcome::NotSavedAfterLoss:
        return QStringLiteral("데이터베이스 서버와의 연결이 끊어졌고, 다시 읽어 확인하니 저장되지 않았습니다. "
                              "다시 확인을 누르면 새로 연결하여 저장합니다.") +
               kept + answer.statement;
    case Outcome::Unknown:
        return QStringLiteral("데이터베이스 서버와의 연결이 끊어져 저장되었는지 확인하지 못했습니다. "
                              "다시 확인을 누르면 저장되었는지 먼저 확인하고, 저장되지 않았을 때만 "
                              "저장합니다.") +
               kept + answer.statement;
    }
    // Reached only for a value outside the enum; it returns empty, as for Saved.
    return {};
}

} // namespace ChangeRun
