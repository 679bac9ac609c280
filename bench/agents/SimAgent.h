#pragma once

#include "ConsoleStatements.h"
#include "records/Connection.h"
#include "records/DirectoryLookup.h"
#include "records/RecordSet.h"

#include <QDate>
#include <QObject>

#include <functional>
#include <memory>
#include <random>
#include <vector>

class LoadStats;

// What a simulated agent is and does.
struct AgentSetup {
    int index = 0; // 1-based
    // The seeded sign-in (agentNNNN) and user code (GNNNN) the agent works as;
    // past the seeded agents, one is shared by two consoles of equal data.
    int account = 0;
    QString servers; // the company server as the directory would give it (a list for a cluster)
    quint32 seed = 1;
    double thinkMeanMs = 3000;   // between two actions, drawn from an exponential distribution
    double bookEveryMs = 600000; // mean time between two openings of the contact book; 0: never
    QString runTag;              // marks the rows this run writes
    // The past lines, number histories and tallies on a second connection, as
    // the console runs them; false: on the records connection.
    bool lookupConnection = true;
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

// One agent's console as far as the database sees it: the sign-in lookup, the
// company connection with its session statements, the three views and the
// tally at login, then a compressed working day. Each action is what the
// console sends for it, at the moment it sends it:
// - a call: the pushed customer's past line (and now and then the number's
//   history window), the phone side's row in called, then the outgoing view
//   with the period and sort on screen (when the period holds today) and the
//   tally;
// - a result edit: the update, then the outgoing view read again;
// - an incoming call or message: the phone side's row, then that view with the
//   period on screen (when it holds today), for the tab's badge;
// - another period: the preset, then that view for it (it stays on screen);
// - a header click in the outgoing view: the view sorted on the server;
// - a number typed into the customer field: its past line, sometimes its history;
// - now and then the contact book: whether phone has the agent's code (once
//   per session), the list, sometimes a header sort, sometimes a contact added
//   (group list, insert, list again).
// Think times are drawn from the agent's own seeded generator; nothing limits
// how many agents do anything at once.
class SimAgent : public QObject {
    Q_OBJECT
public:
    SimAgent(const AgentSetup& setup, LoadStats& stats, PhoneSide& phone);
    // Signs in after `delayMs`; no action starts after `stopAt` ms of the run.
    void start(int delayMs, qint64 stopAt);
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
    void afterCall(qint64 id);
    void editResult();
    void incoming(bool message);
    void otherPeriod();
    void headerSort();
    void typedNumber();
    void lookUpNumber(const QString& number, int historyPercent, const QString& how, Then then);
    void contactBook();
    void bookListed();
    void closeBook();

    // Loads `rs` with `sql` (or reloads it when `sql` is empty) and books the time.
    void load(RecordSet& rs, const QString& sql, const QString& kind, Then then);
    // A change on the agent's own connection.
    void change(const QString& sql, const QString& kind, Then then);
    void booked(const QString& kind, double startedAt, bool ok, const QString& error);
    double draw(double mean);
    QString agentTag() const;
    int percent();
    QString customerNumber();
    Statements::Escape escape() const { return Statements::escaperFor(m_c1); }
    Connection& lookups() { return m_setup.lookupConnection ? m_c2 : m_c1; }

    AgentSetup m_setup;
    LoadStats& m_stats;
    PhoneSide& m_phone;
    Connection m_c1; // the records connection: views and changes
    Connection m_c2; // the lookup connection, when the console has one
    DirectoryLookup m_lookup;
    RecordSet m_called, m_ring, m_sms, m_temp, m_phoneList, m_groups, m_bookCheck;
    RecordSet m_past, m_history, m_tally;
    ConsoleScreen m_screen;
    std::uint64_t m_checkedSession = 0; // the session the book's kind was read on
    std::mt19937 m_rng;
    qint64 m_nextBookAt = 0;
    qint64 m_stopAt = 0;
    double m_lookupStarted = 0;
    double m_failingSince = -1;
    int m_calls = 0;
    int m_incoming = 0;
    int m_bookInserts = 0;
    int m_bookInsertsFailed = 0;
    bool m_idle = true;
};
