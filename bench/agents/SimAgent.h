#pragma once

#include "records/Connection.h"
#include "records/DirectoryLookup.h"
#include "records/RecordSet.h"

#include <QDate>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <vector>

class LoadStats;

// What a simulated agent is and does.
struct AgentSetup {
    int index = 0; // 1-based
    QString servers; // the company server as the directory would give it (a list for a cluster)
    quint32 seed = 1;
    double thinkMeanMs = 3000; // between two actions
    double bookEveryMs = 600000; // mean time between two openings of the contact book; 0: never
    qint64 stopAt = 0;           // ms of the run after which no new action starts
    QString runTag;              // marks the rows this run writes
};

// The phone side: writes the rows the phone and the relay write (a finished
// call into called, an incoming call or message into ring or sms), over a few
// shared connections as a relay does.
class PhoneSide : public QObject {
    Q_OBJECT
public:
    PhoneSide(const QStringList& serverLists, int connections, LoadStats& stats);
    Connection& connectionFor(int agent) { return *m_connections[static_cast<std::size_t>(agent) % m_connections.size()]; }
    void openAll(std::function<void(bool)> done);
    int okRows(const QString& table) const { return m_ok.value(table); }
    int failedRows(const QString& table) const { return m_failed.value(table); }
    void counted(const QString& table, bool ok) { ++(ok ? m_ok : m_failed)[table]; }

private:
    std::vector<std::unique_ptr<Connection>> m_connections;
    QStringList m_serverLists;
    QHash<QString, int> m_ok, m_failed;
    LoadStats& m_stats;
};

// At most this many contact books load at once in the whole process: each
// holds the whole book (every agent's contacts), and the driver's memory must
// not grow with the queue the server builds up. A waiting agent waits; the
// wait counts in its latency.
class BookGate {
public:
    explicit BookGate(int places) : m_free(places) {}
    void enter(std::function<void()> go);
    void leave();

private:
    int m_free;
    std::deque<std::function<void()>> m_waiting;
};

// One agent's console as far as the database sees it: the sign-in lookup, the
// company connection with its session statements, the three views at login,
// then a compressed working day of calls, result edits, incoming calls and
// messages, other periods and now and then the contact book, with think times
// drawn from the agent's own seeded generator.
class SimAgent : public QObject {
    Q_OBJECT
public:
    SimAgent(const AgentSetup& setup, LoadStats& stats, PhoneSide& phone, BookGate& books);
    void start(int delayMs);
    bool idle() const { return m_idle; }
    int bookRowsOk() const { return m_bookInserts; }
    int bookRowsFailed() const { return m_bookInsertsFailed; }

private:
    using Then = std::function<void(bool ok)>;
    void signIn();
    void connectDb();
    void queryAll();
    void next();
    void act();
    void call();
    void editResult();
    void incoming(bool message);
    void otherPeriod();
    void contactBook();
    void closeBook();

    // Loads `rs` with `sql` (or reloads it when `sql` is empty) and books the time.
    void load(RecordSet& rs, const QString& sql, const QString& kind, Then then);
    // A change on the agent's own connection.
    void change(const QString& sql, const QString& kind, Then then);
    void booked(const QString& kind, double startedAt, bool ok, const QString& error);
    double draw(double mean);
    QString ucode() const;

    AgentSetup m_setup;
    LoadStats& m_stats;
    PhoneSide& m_phone;
    BookGate& m_books;
    Connection m_c1;
    DirectoryLookup m_lookup;
    RecordSet m_called, m_ring, m_sms, m_temp, m_phoneList, m_groups;
    std::mt19937 m_rng;
    qint64 m_nextBookAt = 0;
    double m_lookupStarted = 0;
    double m_failingSince = -1;
    int m_calls = 0;
    int m_bookInserts = 0;
    int m_bookInsertsFailed = 0;
    bool m_idle = true;
};
