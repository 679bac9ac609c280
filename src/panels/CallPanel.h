#pragma once

#include "link/CallStatus.h"
#include "link/PhraseList.h"

#include <QDateTime>
#include <QFrame>
#include <QStringList>
#include <array>
#include <functional>

class BlinkLabel;
class CallState;
class LinkClient;
class LinkMessage;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class ResultButton;
class TypingWatch;
struct AgentSession;
struct ButtonInputs;
struct ButtonStates;

// The call: the dialling bar with the call-control buttons, the memo area with
// the call-state mark and its timer, and the six result buttons.
//
// The panel itself is the memo area `pnCall` with the result row `pnResult`;
// the dialling bar `pnCallTitle` and the end-of-work button `bnCallWorkout`
// are built, wired and enabled here too, and the window places them in its
// right column.
class CallPanel : public QFrame {
    Q_OBJECT

public:
    CallPanel(CallState& state, LinkClient& link, const AgentSession& session, QWidget* parent = nullptr);

    // Where the number to dial comes from (the customer panel's number field).
    void setNumberSource(std::function<QString()> source) { m_number = std::move(source); }

    // --- call state and call control ---
    void SetCallStatus(TCallStatus status);
    void SendHangUp(bool hangUp);
    void bnCallStartClick();
    void bnCallBreakClick();
    void bnCallWorkoutClick();
    void bnCallDialClick();
    void bnCallHangupClick();
    // One tick of the call timer: the mark shows the time since the last change.
    void tmCallTimer();
    // The call, result and end-of-work buttons follow the button rule.
    void applyButtons(const ButtonStates& s);
    // bn1..bn5 and three call buttons take the average width of the six
    // result buttons; bn6 takes the rest of its row.
    void ReSizeButtons();
    // That width for a row whose six buttons share `room` pixels (the row
    // less its margins and gaps): a sixth of it. It depends on the room
    // alone, never on the buttons' present widths, so the row comes back the
    // same whatever sizes the window went through.
    static int resultButtonWidth(int room);

    // --- call results ---
    void bnClick(QPushButton* button);
    // The hang-up flag of result button 1..6 (its multi-line caption).
    bool hangUpFlag(int tag) const;
    void setHangUpFlag(int tag, bool flag);
    // The phone's four result items on bn1..bn4.
    void setPhoneResultCaptions(const QStringList& captions);
    // The captions of bn1..bn6.
    QStringList resultCaptions() const;

    // Told when a request cannot be written because the link is not open.
    static QString linkDownText();

    // --- the memo area ---
    void clearMemo();
    void focusMemo();
    // When a call starts: the focus goes to the memo unless the agent is
    // typing in another box of the window at that moment.
    void focusMemoForCall();
    // At the end of the start: the focus goes to the memo unless the agent
    // has typed into the box that has it (the start may finish late).
    void focusMemoAtStart();
    // The phrase list, in its order.
    QStringList phrases() const;
    void setPhrases(const QStringList& phrases);
    // Every change of the memo: the add button follows the add rule.
    void mmCallChange();
    void bnAddToCallClick();
    void bnDeleteToCallClick();
    void cbCallSelect(int index);

    QFrame* pnCallTitle = nullptr;
    QPushButton* bnCallDial = nullptr;
    QPushButton* bnCallHangup = nullptr;
    QPushButton* bnCallStart = nullptr;
    QPushButton* bnCallBreak = nullptr;
    QPushButton* bnCallWorkout = nullptr;
    QPushButton* bnAddToCall = nullptr;
    QPushButton* bnDeleteToCall = nullptr;
    QComboBox* cbCall = nullptr;
    QLabel* lbCallUp = nullptr;
    QLabel* lbCallDown = nullptr;
    QPlainTextEdit* mmCall = nullptr;
    QFrame* pnResult = nullptr;
    std::array<QPushButton*, 6> bn{}; // bn1..bn6, tags 1..6
    // One-based, as the buttons are named: resultButton(1) is bn1.
    ResultButton* resultButton(int tag) const;
    QTimer* tmCall = nullptr;
    qint64 iSec = 0; // seconds shown by the call-state mark

signals:
    // A result was given: the call state is back to none and the customer must
    // be emptied before the result goes out.
    void resultGiven();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCallBar();
    void buildMemoArea();
    void buildResultRow();
    void connectMemoArea();
    void buildPhraseIndex();
    void showCallStatus(TCallStatus status);
    void SendLink(const LinkMessage& message);
    BlinkLabel* callMark() const;
    void fitCallMarkFont();

    CallState& m_state;
    LinkClient& m_link;
    const AgentSession& m_session;
    std::function<QString()> m_number;
    QDateTime m_callSince; // when the call state last changed (call timer)
    TypingWatch* m_typing = nullptr;
    // The phrase list's items as keys, so the add rule is a lookup per keystroke.
    PhraseList::Index m_phraseIndex;
};
