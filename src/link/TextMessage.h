#pragma once

#include "link/CallStatus.h"
#include "link/LinkMessage.h"

#include <QString>

// Text messages the phone sends for the agent: their size, kind and the link
// requests that carry them. Texts are taken as the message box holds them;
// every line break (CR LF, or the bare LF of Qt's edit box) is one break.
namespace TextMessage {

// Bytes the text takes in code page 949: ASCII 1, Hangul, Hanja and other
// Korean characters 2, a line break 2 (CR LF), and 1 for a character code page
// 949 cannot carry (the one-byte mark the system puts in its place).
int byteSize(const QString& text);

// "sms" up to 140 bytes, "lms" from 141.
QString kind(int byteSize);

// The text as sent: every character of code 32 or below removed from both
// ends, then each line break replaced by U+0010 so that no line break travels.
QString prepared(const QString& text);

// "reqsms": v1 the user code, v2 the recipient's digits, v3 the kind of the
// untrimmed text, v4 the prepared text.
LinkMessage smsRequest(const QString& userCode, const QString& numberField, const QString& text);
// "reqmms": v1 the user code, v2 the recipient's digits, v3 the prepared text.
LinkMessage mmsRequest(const QString& userCode, const QString& numberField, const QString& text);

// The send buttons after an edit of the message: the phone app logged in, no
// call at all, more than 9 characters in the number field (hyphens counted)
// and a message that is not empty. Stricter than the general button update,
// which also allows an ended call and any number; whichever ran last decides.
bool sendAllowedAfterEdit(bool phoneLogin, TCallStatus callStatus, int numberLength, bool hasText);

// Told to the agent when a send button is pressed while the link is not open.
QString notSentText();
// Told when the number field holds no digit: the phone would get a message
// without a recipient.
QString noRecipientText();
// The short confirmation once a request was handed to the link: its kind
// ("SMS", "LMS" or "MMS") and the recipient's digits.
QString handedOverText(const QString& kind, const QString& recipient);
// The counter under "메시지": the size and, for a message, the kind it goes
// as ("157 · LMS"); an empty box shows "0".
QString counterText(int byteSize);

} // namespace TextMessage
