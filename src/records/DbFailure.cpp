/*
 * Composes the messages for failed database work without keeping state: reason picks one sentence
 * from the error number, changeFailed adds that the input is kept and then the statement, and the
 * view, list and contact variants put their own sentence before the statement.
 */
#include "records/DbFailure.h"

#include "records/Connection.h"

namespace DbFailure {

namespace {
constexpr unsigned int kDataTooLong = 1406;
// What the server says when an overlong text is cut inside a double-byte
// character; text code page 949 cannot carry never reaches it.
constexpr unsigned int kIncorrectString = 1366;
constexpr unsigned int kLockWaitTimeout = 1205;
constexpr unsigned int kCannotConnect = 2002;
constexpr unsigned int kCannotReachHost = 2003;
} // namespace

QString reason(unsigned int errorNumber) {
    // Connection::isConnectionLost numbers and the two cannot-connect numbers share one sentence;
    // the checks run in this order, so the first match wins and anything unmatched falls to the
    // last line.
    if (Connection::isConnectionLost(errorNumber) || errorNumber == kCannotConnect ||
        errorNumber == kCannotReachHost)
        return QStringLiteral("데이터베이스 서버와의 연결이 끊어져 저장하지 못했습니다. "
                              "다시 확인을 누르면 새로 연결하여 저장합니다.");
    if (errorNumber == kDataTooLong || errorNumber == kIncorrectString)
        return QStringLiteral("내용이 너무 길어 저장하지 못했습니다. 줄인 뒤 다시 확인을 눌러 주십시오.");
    if (errorNumber == kLockWaitTimeout)
        return QStringLiteral(
            "다른 작업이 이 기록을 잠그고 있어 저장하지 못했습니다. 잠시 후 다시 시도해 주십시오.");
    return QStringLiteral("데이터베이스가 변경을 받아들이지 않아 저장하지 못했습니다.");
}

QString changeFailed(unsigned int errorNumber, const QString& statement) {
    return reason(errorNumber) + QStringLiteral("\n입력한 내용은 그대로 남아 있습니다.\n\n") + statement;
}

QString viewFailed(const QString& statement) {
    return QStringLiteral("기록을 불러오지 못했습니다. 잠시 후 F5를 눌러 다시 조회하여 주십시오.\n\n") + statement;
}

QString contactListFailed(const QString& statement) {
    return QStringLiteral("연락처 목록을 불러오지 못했습니다. 창을 닫았다가 다시 열어 주십시오.\n\n") + statement;
}

QString contactChangeFailed(unsigned int errorNumber, const QString& statement) {
    // Uses the same connection test as reason but only two sentences: any other number, too long
    // or lock timeout included, gets the refused one.
    const QString why = Connection::isConnectionLost(errorNumber) || errorNumber == kCannotConnect ||
                                errorNumber == kCannotReachHost
                            ? QStringLiteral("데이터베이스 서버와의 연결이 끊어져 연락처를 바꾸지 못했습니다.")
                            : QStringLiteral("데이터베이스가 받아들이지 않아 연락처를 바꾸지 못했습니다.");
    return why + QStringLiteral(" 목록을 다시 읽었으니 확인한 뒤 다시 시도하여 주십시오.\n\n") + statement;
}

} // namespace DbFailure
