#pragma once

#include "link/CallStatus.h"

// What the console knows when it decides which call, result and message
// buttons the agent may press.
struct ButtonInputs {
    bool L = false;         // the phone app is logged in
    bool S = false;         // automatic dialling runs
    TCallStatus C = csNone; // the call state
    TCallStatus O = csNone; // the state before the last change
    int N = 0;              // characters in the customer number field
    bool M = false;         // the message box holds text
};

// The enabled state of each control the rule decides, and the phone lamp.
struct ButtonStates {
    bool callStart = false;    // 자동시작
    bool callBreak = false;    // 자동중지
    bool callWorkout = false;  // 업무종료
    bool callDial = false;     // 직접걸기
    bool callHangup = false;   // 전화끊기
    bool phoneResults = false; // bn1..bn4, the phone's own result items
    bool fixedResults = false; // bn5, bn6: 결번, 부재
    bool copyNumber = false;   // 번호복사
    bool clearNumber = false;  // 번호지움
    bool phoneOn = false;      // lamp green, user label blue and bold
    bool sendMessage = false;  // SMS발송, MMS발송
    bool fileOpen = false;     // 파일선택
    bool sendClear = false;    // 전체지음

    bool operator==(const ButtonStates&) const = default;
};

ButtonStates ButtonRule(const ButtonInputs& in);
