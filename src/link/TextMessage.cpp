/*
 * Measures message text in code page 949 bytes, picks sms or lms from that size, trims and
 * flattens line breaks for sending, and builds the link requests and the texts told to the agent.
 * byteSize turns every break into CR LF first, so each break counts two bytes. smsRequest sizes
 * the text as typed, while the prepared text is what travels.
 */
#include "link/TextMessage.h"

#include "util/Develop.h"
#include "util/LineBreaks.h"
#include "util/TextCodec.h"

namespace {

constexpr int kSmsLimit = 140;
constexpr QChar kSentLineBreak = QChar(0x10);

// Bytes of one character (a surrogate pair counts as one) other than a line break.
int charSize(QStringView ch) {
    // ASCII needs no conversion; a character outside code page 949 counts one byte for the mark
    // that replaces it.
    if (ch.size() == 1 && ch.at(0).unicode() < 0x80)
        return 1;
    const QString one = ch.toString();
    if (!TextCodec::fitsCp949(one))
        return 1;
    return static_cast<int>(TextCodec::toCp949(one).size());
}

} // namespace

namespace TextMessage {

int byteSize(const QString& text) {
    const QString crlf = LineBreaks::normalized(text, LineBreaks::CrLf);
    // Most texts fit as a whole: one conversion gives the size.
    if (TextCodec::fitsCp949(crlf))
        return static_cast<int>(TextCodec::toCp949(crlf).size());
    // Otherwise each character is sized alone, so characters code page 949 cannot carry count one
    // and the rest their real width.
    int size = 0;
    const qsizetype n = crlf.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A high surrogate followed by a low one is one character of length 2, a lone surrogate
        // counts alone; for an emoji at i, charSize gets both halves and i += 1 skips the low one.
        const qsizetype len =
            crlf.at(i).isHighSurrogate() && i + 1 < n && crlf.at(i + 1).isLowSurrogate() ? 2 : 1;
        size += charSize(QStringView(crlf).mid(i, len));
        i += len - 1;
    }
    return size;
}

QString kind(int byteSize) {
    return byteSize <= kSmsLimit ? QStringLiteral("sms") : QStringLiteral("lms");
}

QString prepared(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Both loops stop at begin == end, so a text of blanks alone gives an empty string.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return LineBreaks::normalized(text.mid(begin, end - begin), QStringView(&kSentLineBreak, 1));
}

LinkMessage smsRequest(const QString& userCode, const QString& numberField, const QString& text) {
    // Since the kind is taken before trimming, blanks at the ends can tip a message from sms to
    // lms.
    return LinkMessage::make(QStringLiteral("reqsms"),
                             {userCode, TransNumber(numberField), kind(byteSize(text)), prepared(text)});
}

LinkMessage mmsRequest(const QString& userCode, const QString& numberField, const QString& text) {
    return LinkMessage::make(QStringLiteral("reqmms"), {userCode, TransNumber(numberField), prepared(text)});
}

bool sendAllowedAfterEdit(bool phoneLogin, TCallStatus callStatus, int numberLength, bool hasText) {
    return phoneLogin && callStatus == csNone && numberLength > 9 && hasText;
}

QString notSentText() {
    return QStringLiteral("전화기와 연결되어 있지 않아 문자를 보내지 못했습니다.\n"
                          "연결을 확인한 뒤 다시 보내 주십시오. 메시지는 그대로 남아 있습니다.");
}

QString noRecipientText() {
    return QStringLiteral("받는 사람의 전화번호가 없어 문자를 보내지 않았습니다.\n"
                          "호출정보에 전화번호를 넣은 뒤 다시 보내 주십시오.");
}

QString handedOverText(const QString& kind, const QString& recipient) {
    return QStringLiteral("%1 요청을 휴대폰으로 보냈습니다 (%2).").arg(kind, AddToHiphone(recipient));
}

QString counterText(int byteSize) {
    if (byteSize == 0)
        return QStringLiteral("0");
    return QStringLiteral("%1 \u00B7 %2").arg(byteSize).arg(kind(byteSize).toUpper());
}

} // namespace TextMessage
