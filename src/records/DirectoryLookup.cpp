#include "records/DirectoryLookup.h"

#include "records/Connection.h"
#include "records/RecordSet.h"
#include "records/Statements.h"
#include "util/TextCodec.h"

namespace {
const QString kUnreachable =
    QStringLiteral("인증 서버에 연결할 수 없습니다.\n네트워크 연결을 확인한 뒤 다시 실행하여 주십시오.");
} // namespace

DirectoryAnswer LookUpAgent(const QString& id, const QString& password, const QString& phone) {
    DirectoryAnswer answer;
    // Text the directory cannot hold cannot be a registered ID or password; a
    // phone number code page 949 cannot carry is refused alike, since it could
    // not be remembered in the settings file as typed.
    if (!TextCodec::fitsCp949(id) || !TextCodec::fitsCp949(password) || !TextCodec::fitsCp949(phone)) {
        answer.outcome = DirectoryAnswer::NotFound;
        return answer;
    }

    Connection connection;
    if (!connection.open(Connection::directorySettings())) {
        answer.outcome = DirectoryAnswer::Failed;
        answer.shownText = kUnreachable;
        return answer;
    }

    const Statements::Escape escape = Statements::escaperFor(connection);
    RecordSet lookup(connection);
    lookup.setSql(Statements::directoryLookup(escape, id, password));
    if (!lookup.open()) {
        answer.outcome = DirectoryAnswer::Failed;
        answer.shownText = Statements::directoryLookupMasked(escape, id);
    } else if (lookup.rowCount() == 0) {
        answer.outcome = DirectoryAnswer::NotFound;
    } else {
        lookup.first();
        answer.outcome = DirectoryAnswer::Found;
        answer.ip = lookup.value(QStringLiteral("ip"));
    }
    connection.close();
    return answer;
}
