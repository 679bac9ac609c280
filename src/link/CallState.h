#pragma once

#include "link/ButtonRules.h"
#include "link/CallStatus.h"

#include <QObject>

// The call state mirrored from the phone's reports and the phone's two flags.
// The console changes it only through these setters, which say when something
// changed; the button rule reads it through inputs().
class CallState : public QObject {
    Q_OBJECT

public:
    explicit CallState(QObject* parent = nullptr) : QObject(parent) {}

    TCallStatus CallStatus = csNone;
    TCallStatus OldCallStatus = csNone;
    bool phoneLoginYN = false;
    bool phoneStartYN = false;

    // A new state keeps the present one as OldCallStatus; the same state again
    // changes nothing and returns false.
    bool setCallStatus(TCallStatus status);
    void setPhoneLogin(bool on);
    void setPhoneStart(bool on);

    // The rule's inputs from this state and what the panels hold.
    ButtonInputs inputs(int numberLength, bool messageHeld) const;

signals:
    // The call state moved from OldCallStatus to CallStatus.
    void callStatusChanged(TCallStatus status);
    // Any of the four values changed.
    void changed();
};
