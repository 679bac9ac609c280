/*
 * Maps login, auto-dial, call and panel inputs to each control's enabled state in one pure
 * function.
 */
#include "link/ButtonRules.h"

ButtonStates ButtonRule(const ButtonInputs& in) {
    const bool L = in.L;
    const bool S = in.S;
    const TCallStatus C = in.C;
    const TCallStatus O = in.O;
    const bool idle = C == csNone;

    ButtonStates out;
    out.callStart = L && !S && idle && in.N == 0;
    out.callBreak = L && S;
    out.callWorkout = L && !S && idle;
    out.callDial = L && !S && idle && in.N > 7;
    out.callHangup = L && (C == csCalling || C == csConnected);
    // After a hang-up the prior state keeps results open: connected then hung up enables
    // phoneResults, calling then hung up enables fixedResults.
    out.phoneResults = L && (C == csConnected || (O == csConnected && C == csHangUp));
    out.fixedResults = L && (C == csCalling || (O == csCalling && C == csHangUp));
    out.copyNumber = L && in.N == 0;
    out.clearNumber = L && in.N > 0;
    out.phoneOn = L;
    out.sendMessage = L && (idle || C == csHangUp) && in.M;
    out.fileOpen = L;
    out.sendClear = in.M;
    return out;
}
