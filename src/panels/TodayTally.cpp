/*
 * Reads the agent's tally of today from the lookup database beside the window. It turns the rows,
 * with the result captions, into one line, emitted only when that line changes.
 */
#include "panels/TodayTally.h"

#include "records/LookupConnection.h"
#include "records/PastStatements.h"
#include "records/RecordSet.h"

TodayTally::TodayTally(LookupConnection& db, QObject* parent)
    : QObject(parent), m_db(db), m_records(new RecordSet(db.connection(), this)) {
    connect(m_records, &RecordSet::completed, this, &TodayTally::answered);
}

void TodayTally::refresh(const QString& ucode) {
    if (ucode.isEmpty())
        return;
    m_records->setSql(PastStatements::todayTally(Statements::escaperFor(m_db.use()), ucode));
    m_records->load(); // a reading still under way is replaced
}

void TodayTally::setCaptions(const QStringList& captions) {
    m_captions = captions;
    render();
}

void TodayTally::answered(bool ok) {
    if (!ok)
        return; // the last line stays; the next result reads again
    m_rows.clear();
    for (int r = 0; r < m_records->rowCount(); ++r)
        m_rows.push_back({static_cast<int>(m_records->intValue(r, 0)), m_records->intValue(r, 1),
                          m_records->intValue(r, 2)});
    m_records->close();
    m_known = true;
    render();
}

void TodayTally::render() {
    // Until a reading has answered, captions alone produce no line.
    if (!m_known)
        return;
    const QString text = PastText::tallyLine(m_rows, m_captions);
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged(m_text);
}
