/*
 * Composes the Korean status and error texts the console shows and computes the automatic
 * reconnect delay; each function depends only on its arguments.
 */
#include "util/ConsoleNotices.h"

#include <algorithm>

namespace ConsoleNotices {

int retryDelaySeconds(int failures) {
    constexpr int kFirst = 5;
    constexpr int kLongest = 60;
    int seconds = kFirst;
    // Doubles from 5 while below 60: failures 3 gives 5, 10, 20; failures 5 reaches 80 and the cap
    // gives 60; zero or negative failures give 5.
    for (int i = 1; i < failures && seconds < kLongest; ++i)
        seconds *= 2;
    return std::min(seconds, kLongest);
}

QString databaseConnecting(const QString& address) {
    return QStringLiteral("회사 데이터베이스에 연결하는 중… (%1)").arg(address);
}

QString databaseFailed(const QString& address, const QString& reason) {
    // The sentence of the reason; the server's own words stay for the tooltip.
    const QString sentence = reason.section(u'\n', 0, 0).trimmed();
    QString text = QStringLiteral("회사 데이터베이스(%1)에 연결하지 못했습니다.").arg(address);
    if (!sentence.isEmpty())
        text += u' ' + sentence;
    return text;
}

QString retryIn(int seconds) {
    // A negative count shows as 0.
    return QStringLiteral("%1초 후 다시 연결").arg(std::max(0, seconds));
}

QString retryingNow() {
    return QStringLiteral("다시 연결하는 중…");
}

QString linkLost(bool wasOpen) {
    return wasOpen ? QStringLiteral("휴대폰 연결이 끊어졌습니다 · F9 다시 연결")
                   : QStringLiteral("휴대폰 중계에 연결하지 못했습니다 · F9 다시 연결");
}

QString linkReconnecting() {
    return QStringLiteral("휴대폰 중계에 다시 연결하는 중…");
}

QString workEnded() {
    return QStringLiteral("업무를 종료했습니다. 휴대폰 앱에서 다시 로그인하면 이어집니다.");
}

QString helpNotOpened(const QString& address) {
    return QStringLiteral("사용설명을 열지 못했습니다. 이 컴퓨터에서 웹 브라우저를 열 수 없습니다.\n"
                          "브라우저에서 다음 주소를 여십시오.\n\n%1")
        .arg(address);
}

QString numberSearchProblem(const QString& text) {
    static const QString kSeparators = QStringLiteral("- .()+");
    int digits = 0;
    // Any character that is neither a digit nor a listed separator rejects the text at once,
    // before digits are counted; "010-1234" passes this but has 7 digits, so it gets the length
    // message, as does empty text.
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (!kSeparators.contains(c))
            return QStringLiteral("번호 검색에는 숫자만 넣어 주십시오 (하이픈은 넣어도 됩니다). "
                                  "예: 010-1234-5678");
    }
    if (digits < kSearchDigits)
        return QStringLiteral("번호 검색에는 전화번호를 %1자리 이상 넣어 주십시오. 예: 010-1234-5678")
            .arg(kSearchDigits);
    return {};
}

QString databaseNeeded() {
    return QStringLiteral("회사 데이터베이스에 연결되지 않아 열 수 없습니다. 연결된 뒤에 다시 시도하여 주십시오.");
}

} // namespace ConsoleNotices
