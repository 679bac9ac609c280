/*
 * Is the phone side's view of the company database. open() keeps a new Connection only once it has
 * opened. Customers are loaded on the first nextCustomer() call and then cycled. Each write checks
 * isOpen(), builds one INSERT from quoted and escaped texts, and passes it to run(). run() first
 * checks the typed texts with Statements::refusal(). Reopening clears the cached customers and the
 * cycle position, so the next push reads the new database.
 */
#include "SimStore.h"

#include "records/Connection.h"
#include "records/RecordSet.h"
#include "records/Statements.h"

namespace {

QString quoted(const Connection& db, const QString& text) {
    // Wraps the connection's own escaping of the text in single quotes; every typed text goes
    // through this before it enters SQL.
    return u'\'' + db.escape(text) + u'\'';
}

QString dateText(const QDateTime& at) {
    // Fixed yyyy-MM-dd and 24-hour HH:mm:ss forms; the SQL templates quote them because they hold
    // only digits and separators.
    return at.date().toString(QStringLiteral("yyyy-MM-dd"));
}
QString timeText(const QDateTime& at) {
    return at.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

SimStore::SimStore() = default;
SimStore::~SimStore() = default;

bool SimStore::open(const QString& host, int port) {
    // The old connection is dropped first, so a failed open leaves the store with no database and
    // every write refused.
    m_db.reset();
    Connection::Settings settings = Connection::companySettings(host);
    settings.port = port;
    auto db = std::make_unique<Connection>();
    if (!db->open(settings)) {
        m_lastError = db->lastError();
        return false;
    }
    // Only a connection that opened is kept; the customers are cleared so that the next push loads
    // them from this database.
    m_db = std::move(db);
    m_customers.clear();
    m_next = 0;
    return true;
}

bool SimStore::isOpen() const {
    // False both before any open (null pointer) and when the connection has since closed.
    return m_db && m_db->isOpen();
}

QList<SimCustomer> SimStore::builtInCustomers() {
    return {
        {QStringLiteral("01055513377"),
         {QStringLiteral("정하늘"), QStringLiteral("VIP고객"),
          QStringLiteral("서울 마포구 월드컵북로 12길 8"), QStringLiteral("인터넷+TV 결합 가입 고객")}},
        {QStringLiteral("01077778888"),
         {QStringLiteral("한지우"), QStringLiteral("재통화"),
          QStringLiteral("경기 성남시 분당구 판교역로 235"), QStringLiteral("오후 3시 이후 통화 선호")}},
        {QStringLiteral("0212345678"),
         {QStringLiteral("(주)대한물류 총무팀"), QStringLiteral("거래처"),
          QStringLiteral("서울 중구 세종대로 110"), QStringLiteral("담당: 송과장 (내선 204)")}},
        {QStringLiteral("01024681357"),
         {QStringLiteral("윤도현"), QStringLiteral("재통화"), QString(), QStringLiteral("약정 만료 예정")}},
    };
}

void SimStore::loadCustomers() {
    if (isOpen()) {
        RecordSet rs(*m_db);
        // Ordering by Id keeps the push order the same from one load to the next.
        rs.setSql(QStringLiteral("SELECT number, name, grName, address, note FROM phone ORDER BY Id"));
        if (rs.open()) {
            for (int row = 0; row < rs.rowCount(); ++row) {
                // The panel's fields hold one line each.
                QString note = rs.text(row, 4);
                // CRLF is replaced before a lone LF, so 'a\r\nb' becomes 'a / b' with one
                // separator, not two.
                note.replace(QLatin1String("\r\n"), QLatin1String(" / "))
                    .replace(u'\n', QLatin1String(" / "));
                m_customers.append(
                    {rs.text(row, 0), {rs.text(row, 1), rs.text(row, 2), rs.text(row, 3), note}});
            }
        }
    }
    // Falls back to the built-in list when there is no database, the query fails or the table is
    // empty, so the list is never empty after loading.
    if (m_customers.isEmpty())
        m_customers = builtInCustomers();
}

SimCustomer SimStore::nextCustomer() {
    if (m_customers.isEmpty())
        loadCustomers();
    // With four customers the pushes go 0, 1, 2, 3, 0 and so on; m_next wraps after each push.
    const SimCustomer customer = m_customers.at(m_next % m_customers.size());
    m_next = (m_next + 1) % static_cast<int>(m_customers.size());
    return customer;
}

QString SimStore::recordingName(const SimCallRow& row) {
    // A call without talk time gets an empty name, which is still written, as '', into recfile.
    if (row.talkSeconds <= 0)
        return QString();
    // A call started at 09:30:15 to 0212345678 gives the start date as yyyyMMdd, then
    // '_093015_0212345678.mp3'.
    return QStringLiteral("%1_%2_%3.mp3")
        .arg(row.startedAt.toString(QStringLiteral("yyyyMMdd")),
             row.startedAt.toString(QStringLiteral("HHmmss")), row.number);
}

bool SimStore::run(const QString& sql, const QStringList& typedTexts) {
    // A non-empty refusal becomes lastError, and no SQL runs.
    const QString refused = Statements::refusal(typedTexts);
    if (!refused.isEmpty()) {
        m_lastError = refused;
        return false;
    }
    // The callers check isOpen() before calling here, because m_db is dereferenced without a
    // check.
    if (!m_db->execute(sql)) {
        m_lastError = m_db->lastError();
        return false;
    }
    return true;
}

bool SimStore::writeCall(const SimCallRow& row) {
    if (!isOpen()) {
        m_lastError = QStringLiteral("no database");
        return false;
    }
    const Connection& db = *m_db;
    // Every text value arrives already quoted and escaped, date and time are quoted in the
    // template, and talkSeconds and result go in as bare numbers.
    const QString sql =
        QStringLiteral("INSERT INTO called (ucode, date, time, number, calltime, recfile, result, note) "
                       "VALUES (%1, '%2', '%3', %4, %5, %6, %7, %8)")
            .arg(quoted(db, row.ucode), dateText(row.startedAt), timeText(row.startedAt),
                 quoted(db, row.number), QString::number(row.talkSeconds), quoted(db, recordingName(row)),
                 QString::number(row.result),
                 quoted(db, row.note)); // one arg() call: a "%1" in a typed text stays as typed
    // Only the texts from people or the phone are checked for refusal; the generated date, time
    // and file name are not.
    return run(sql, {row.ucode, row.number, row.note});
}

bool SimStore::writeRing(const QString& ucode, const QDateTime& at, const QString& number) {
    if (!isOpen()) {
        m_lastError = QStringLiteral("no database");
        return false;
    }
    const QString sql =
        QStringLiteral("INSERT INTO ring (ucode, date, time, number) VALUES (%1, '%2', '%3', %4)")
            .arg(quoted(*m_db, ucode), dateText(at), timeText(at), quoted(*m_db, number));
    return run(sql, {ucode, number});
}

bool SimStore::writeSms(const QString& ucode, const QDateTime& at, const QString& number,
                        const QString& content) {
    if (!isOpen()) {
        m_lastError = QStringLiteral("no database");
        return false;
    }
    // Each message is stored with done set to 0.
    const QString sql =
        QStringLiteral(
            "INSERT INTO sms (ucode, date, time, number, content, done) VALUES (%1, '%2', '%3', %4, %5, 0)")
            .arg(quoted(*m_db, ucode), dateText(at), timeText(at), quoted(*m_db, number),
                 quoted(*m_db, content));
    return run(sql, {ucode, number, content});
}
