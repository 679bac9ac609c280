/*
 * Updates the mirrored phone state only when a value differs, signalling each real change, and
 * packs the state into the button rule's inputs.
 */
#include "link/CallState.h"

bool CallState::setCallStatus(TCallStatus status) {
    if (status == CallStatus)
        return false;
    // Saved first so the rule sees how a call ended.
    OldCallStatus = CallStatus;
    CallStatus = status;
    emit callStatusChanged(status);
    emit changed();
    return true;
}

void CallState::setPhoneLogin(bool on) {
    if (phoneLoginYN == on)
        return;
    phoneLoginYN = on;
    emit changed();
}

void CallState::setPhoneStart(bool on) {
    if (phoneStartYN == on)
        return;
    phoneStartYN = on;
    emit changed();
}

ButtonInputs CallState::inputs(int numberLength, bool messageHeld) const {
    ButtonInputs in;
    in.L = phoneLoginYN;
    in.S = phoneStartYN;
    in.C = CallStatus;
    in.O = OldCallStatus;
    in.N = numberLength;
    in.M = messageHeld;
    return in;
}
