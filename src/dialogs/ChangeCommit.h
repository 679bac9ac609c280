#pragma once

#include "records/ChangeRun.h"

#include <QPointer>
#include <QString>

#include <functional>

class Connection;
class QWidget;

// The bargain between a dialog that makes a change and the code that sends it
// to the database. The dialog calls the opener's Commit with two handlers and
// gets back a way to take the change back while it has not left.
namespace ChangeCommit {

// What became of the change, as far as the dialog is concerned.
enum class Verdict {
    Stored,     // in the database: the dialog closes as accepted
    Retry,      // not in the database: the inputs are editable again, 확인 sends anew
    Unresolved, // not known: the inputs stay as sent, 확인 asks the database again
};

struct Handlers {
    std::function<void()> sent; // the change has left; it can no longer be taken back
    // With the statement sent (for Unresolved: the one to ask about again).
    std::function<void(Verdict, const QString& statement)> answered;
    // Not empty: the change went before with this text and its outcome is not
    // known; only read back what it was to produce, and send nothing.
    QString recheck;
};

// True when the change was taken back before it left.
using Withdraw = std::function<bool()>;
using Commit = std::function<Withdraw(const Handlers&)>;

// One dialog's side: the commit under way, matched to the opening and the
// press of 확인 that asked for it, so a late answer never acts on a later one.
class State {
public:
    // A new opening: older answers are dropped and nothing waits.
    void reset();
    // 확인 was pressed: the generation its answer must carry.
    int begin();
    // The change has left: it can no longer be taken back.
    void markSent();
    // The answer of the current commit. True when the dialog was asked to
    // close meanwhile and closes now (unless the change is stored, when it
    // closes as accepted anyway).
    bool finish(Verdict verdict, const QString& statement);
    // Esc, 취소, the close box or a close request. True when the dialog may
    // close now: nothing waits, or the change was taken back before it left.
    // Otherwise the dialog closes once the answer is in.
    bool mayClose();

    bool current(int generation) const { return generation == m_generation; }
    bool waiting() const { return m_waiting; }
    bool sent() const { return m_sent; }
    // The outcome of the last change is not known: its inputs stay as sent.
    bool unresolved() const { return m_unresolved; }
    const QString& unresolvedStatement() const { return m_unresolvedStatement; }
    // Keeps the way to take back the change just asked for.
    void setWithdraw(int generation, Withdraw withdraw);

    // What the dialog says at its bottom while it waits.
    static QString savingText();
    static QString closingText();

private:
    int m_generation = 0;
    bool m_waiting = false;
    bool m_sent = false;
    bool m_unresolved = false;
    bool m_closeAsked = false;
    QString m_unresolvedStatement;
    Withdraw m_withdraw;
};

// The two handlers for `dialog`, tied to `generation`: `onSent` and
// `onAnswer` run only while the dialog lives and the generation is current.
template <class Dialog>
Handlers handlersFor(Dialog* dialog, int generation, void (Dialog::*onSent)(),
                     void (Dialog::*onAnswer)(Verdict, const QString&)) {
    const QPointer<Dialog> alive(dialog);
    return {[alive, generation, onSent] {
                if (alive && alive->commitState().current(generation))
                    (alive.data()->*onSent)();
            },
            [alive, generation, onAnswer](Verdict verdict, const QString& statement) {
                if (alive && alive->commitState().current(generation))
                    (alive.data()->*onAnswer)(verdict, statement);
            },
            alive->commitState().unresolved() ? alive->commitState().unresolvedStatement() : QString()};
}

// Sends `change` for a dialog (or, with handlers.recheck, only reads back
// what it was to produce), tells the agent in a box on `parent` what became
// of it unless it was simply stored, and answers the dialog. Returns the way
// to take it back while it has not left.
Withdraw run(Connection& db, QWidget* parent, Connection::Build change, ChangeRun::ReadBack readBack,
             const Handlers& handlers);

} // namespace ChangeCommit
