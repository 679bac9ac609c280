/*
 * Builds the Korean texts for database failures: fixed sentences for no connection, no memory and
 * an unreadable CA file, and for server errors a sentence chosen by error number, followed by the
 * number and the server's own text.
 */
#include "records/DbErrorText.h"

namespace DbErrorText {

QString notConnected() {
    return QStringLiteral("데이터베이스에 연결되어 있지 않습니다.");
}

QString outOfMemory() {
    return QStringLiteral("메모리가 부족하여 데이터베이스에 연결할 수 없습니다.");
}

QString fromServer(unsigned int code, const QString& serverText) {
    QString sentence;
    switch (code) {
    case 1044:
    case 1045:
        sentence = QStringLiteral("데이터베이스 계정 정보가 맞지 않습니다.");
        break;
    case 2002:
    case 2003:
    case 2005:
        sentence = QStringLiteral("데이터베이스 서버에 연결할 수 없습니다.");
        break;
    case 2006:
    case 2013:
        sentence = QStringLiteral("데이터베이스 서버와의 연결이 끊어졌습니다.");
        break;
    case 1205:
    case 1213:
        sentence = QStringLiteral(
            "다른 작업이 같은 자료를 쓰고 있어 처리하지 못했습니다. 잠시 후 다시 시도하여 주십시오.");
        break;
    case 2026:
        sentence = QStringLiteral(
            "데이터베이스 서버와 암호화 연결(TLS)을 맺지 못해 연결하지 않았습니다.\n"
            "서버가 TLS를 제공하지 않거나 서버 인증서를 확인할 수 없습니다(인증 기관, 서버 이름, 유효 기간).\n"
            "관리자에게 문의하여 주십시오.");
        break;
    case 3159:
        sentence = QStringLiteral("데이터베이스 서버가 암호화 연결(TLS)만 받습니다.\n"
                                  "설정 파일의 [security]에 db_tls=1을 넣도록 관리자에게 문의하여 주십시오.");
        break;
    default:
        sentence = QStringLiteral("데이터베이스 작업을 처리하지 못했습니다.");
    }
    // Only a zero code with no server text stands alone; otherwise code 2006 with text "gone", for
    // example, gives the lost-connection sentence and then "\n(오류 2006: gone)".
    if (code == 0 && serverText.isEmpty())
        return sentence;
    return QStringLiteral("%1\n(오류 %2: %3)").arg(sentence, QString::number(code), serverText);
}

QString unreadableCa(const QString& path) {
    return QStringLiteral("데이터베이스 서버 인증서를 확인할 인증 기관(CA) 파일을 읽을 수 없어 연결하지 않았습니다.\n(%1)")
        .arg(path);
}

bool isTlsRefusal(unsigned int code) {
    // Matches the two codes that get the TLS sentences in fromServer.
    return code == 2026 || code == 3159;
}

} // namespace DbErrorText
