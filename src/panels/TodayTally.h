#pragma once

#include "records/PastText.h"

#include <QObject>
#include <QStringList>

#include <vector>

class LookupConnection;
class RecordSet;

// The agent's day in one line for the top bar: calls of today, talk time and
// the count per result. Read beside the window; the line changes when the
// answer arrives (or the result captions change) and stays as it was when a
// reading fails.
class TodayTally : public QObject {
    Q_OBJECT

public:
    explicit TodayTally(LookupConnection& db, QObject* parent = nullptr);

    // Reads the agent's calls of the server's today again.
    void refresh(const QString& ucode);
    // The result buttons' captions, in button order.
    void setCaptions(const QStringList& captions);
    QString text() const { return m_text; }

signals:
    void textChanged(const QString& text);

private:
    void answered(bool ok);
    void render();

    LookupConnection& m_db;
    RecordSet* m_records;
    QStringList m_captions;
    std::vector<PastText::TallyRow> m_rows;
    bool m_known = false; // a reading has answered
    QString m_text;
};
