#include "records/DirectoryLookup.h"

#include "records/Connection.h"
#include "records/DbErrorText.h"
#include "records/RecordSet.h"
#include "records/Statements.h"
#include "util/TextCodec.h"

#include <QTimer>

namespace {
const QString kUnreachable =
    QStringLiteral("인증 서버에 연결할 수 없습니다.\n네트워크 연결을 확인한 뒤 다시 실행하여 주십시오.");
} // namespace

DirectoryLookup::DirectoryLookup(QObject* parent)
    : QObject(parent), m_connection(std::make_unique<Connection>()),
      m_lookup(std::make_unique<RecordSet>(*m_connection)) {
    connect(m_lookup.get(), &RecordSet::completed, this, [this](bool ok) {
        if (!m_running)
            return;
        DirectoryAnswer answer;
        if (!ok) {
            answer.outcome = DirectoryAnswer::Failed;
            answer.shownText = m_masked;
        } else if (m_lookup->rowCount() == 0) {
            answer.outcome = DirectoryAnswer::NotFound;
        } else {
            m_lookup->first();
            answer.outcome = DirectoryAnswer::Found;
            answer.ip = m_lookup->value(QStringLiteral("ip"));
        }
        finish(answer);
    });
}

DirectoryLookup::~DirectoryLookup() {
    m_lookup.reset(); // before the connection it runs on
}

void DirectoryLookup::start(const QString& id, const QString& password, const QString& phone) {
    cancel();
    m_running = true;
    // Text the directory cannot hold cannot be a registered ID or password; a
    // phone number code page 949 cannot carry is refused alike, since it could
    // not be remembered in the settings file as typed.
    if (!TextCodec::fitsCp949(id) || !TextCodec::fitsCp949(password) || !TextCodec::fitsCp949(phone)) {
        const int attempt = ++m_attempt;
        QTimer::singleShot(0, this, [this, attempt] {
            DirectoryAnswer answer;
            answer.outcome = DirectoryAnswer::NotFound;
            if (m_running && attempt == m_attempt)
                finish(answer);
        });
        return;
    }
    const int attempt = ++m_attempt;
    m_connection->openAsync(Connection::directorySettings(), {}, this, [this, attempt, id, password](bool ok) {
        if (!m_running || attempt != m_attempt)
            return; // dropped meanwhile
        if (!ok) {
            DirectoryAnswer answer;
            answer.outcome = DirectoryAnswer::Failed;
            // A refused encryption is told as such: the network is fine, the
            // server or its certificate is not what the site asked for.
            answer.shownText = DbErrorText::isTlsRefusal(m_connection->lastErrorNumber()) ? m_connection->lastError()
                                                                                           : kUnreachable;
            return finish(answer);
        }
        // Escaped as the open session needs (its backslash mode).
        const Statements::Escape escape = Statements::escaperFor(*m_connection);
        m_masked = Statements::directoryLookupMasked(escape, id);
        m_lookup->setSql(Statements::directoryLookup(escape, id, password));
        m_lookup->load();
    });
}

void DirectoryLookup::cancel() {
    m_running = false;
    m_lookup->close();
    m_connection->close();
}

void DirectoryLookup::finish(const DirectoryAnswer& answer) {
    m_running = false;
    m_lookup->close();
    m_connection->close();
    emit answered(answer);
}
