/*
 * Tracks one dialog's commit under a generation counter, and runs the commit against the database.
 * The counter goes up on reset, begin, finish and a successful withdrawal, so a handler holding an
 * older generation finds current() false and does nothing. The dialog calls begin, stores what run
 * returns through setWithdraw, then calls markSent when the change leaves and finish on its
 * answer; mayClose decides a close request in between. run either starts the change or, with a
 * recheck statement, only reads back, then reports a Verdict to answered.
 */
#include "dialogs/ChangeCommit.h"

#include "platform/Platform.h"
#include "records/Connection.h"

#include <QWidget>

#include <utility>

namespace ChangeCommit {

void State::reset() {
    // Raising the generation makes every handler from an earlier opening stale.
    ++m_generation;
    m_waiting = m_sent = m_unresolved = m_closeAsked = false;
    m_unresolvedStatement.clear();
    m_withdraw = nullptr;
}

int State::begin() {
    m_waiting = true;
    m_sent = false;
    m_closeAsked = false;
    // Example: at generation 3, begin returns 4; handlers tied to 4 act until finish raises it to
    // 5.
    return ++m_generation;
}

void State::markSent() {
    m_sent = true;
    // Once sent the change cannot be taken back, so mayClose must never call the withdraw.
    m_withdraw = nullptr;
}

bool State::finish(Verdict verdict, const QString& statement) {
    ++m_generation; // this commit is over
    m_waiting = false;
    m_withdraw = nullptr;
    m_unresolved = verdict == Verdict::Unresolved;
    m_unresolvedStatement = m_unresolved ? statement : QString();
    // Returns whether a close was asked while waiting and clears it, so the next commit starts
    // without it.
    return std::exchange(m_closeAsked, false);
}

bool State::mayClose() {
    if (!m_waiting)
        return true;
    // Withdraw is tried only before the change has left; if it fails, the close waits for the
    // answer.
    if (!m_sent && m_withdraw && m_withdraw()) {
        // The withdrawn commit's answer, should it still come, carries an old generation and is
        // ignored.
        ++m_generation;
        m_waiting = false;
        m_withdraw = nullptr;
        return true;
    }
    // Sent: it may already be in the database.
    m_closeAsked = true;
    return false;
}

void State::setWithdraw(int generation, Withdraw withdraw) {
    // An answer that came at once has already ended this commit.
    if (m_waiting && current(generation))
        m_withdraw = std::move(withdraw);
}

QString State::savingText() {
    return QStringLiteral("저장하는 중…");
}

QString State::closingText() {
    return QStringLiteral("저장의 답을 기다린 뒤 닫습니다…");
}

Withdraw run(Connection& db, QWidget* parent, Connection::Build change, ChangeRun::ReadBack readBack,
             const Handlers& handlers) {
    auto told = [parent, handlers](const ChangeRun::Answer& answer) {
        const QString text = ChangeRun::message(answer);
        if (!text.isEmpty())
            Platform::instance().showMessage(parent, text);
        // Any outcome that is neither stored nor Unknown counts as Retry.
        const Verdict verdict = ChangeRun::stored(answer.outcome)           ? Verdict::Stored
                                : answer.outcome == ChangeRun::Outcome::Unknown ? Verdict::Unresolved
                                                                                 : Verdict::Retry;
        handlers.answered(verdict, answer.statement);
    };
    if (!handlers.recheck.isEmpty()) {
        ChangeRun::check(db, handlers.recheck, std::move(readBack), parent, std::move(told));
        // A recheck gives nothing to take back, so a close asked meanwhile waits for the answer.
        return {};
    }
    const quint64 id = ChangeRun::start(db, std::move(change), std::move(readBack), parent, std::move(told),
                                        handlers.sent);
    // The guard makes the withdraw return false once the connection is destroyed.
    const QPointer<Connection> connection(&db);
    return [connection, id] { return connection && connection->withdrawChange(id); };
}

} // namespace ChangeCommit
