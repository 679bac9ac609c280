#pragma once

#include "records/Connection.h"

#include <QObject>

class QTimer;

// A connection of its own for the console's quick lookups (the line under the
// customer fields, the number history, today's tally, and other look-ups of
// that kind), so that they never wait behind a big view or a change on the
// records connection, and never come between that connection's statements.
//
// Its session opens when a lookup first needs it, with the records
// connection's settings, session statements and server (the one that worked
// for the records connection is tried first), and closes after a minute
// without use. Record sets are bound to connection() once; before each
// statement the lookup calls use(), which opens the session when it is closed:
//
//     m_records = new RecordSet(lookups.connection(), this);
//     ...
//     lookups.use();          // then queue the statement
//     m_records->load();
//
// A lookup queued while the session opens runs once it is open; when the open
// fails the lookup fails with it, and the next use() tries again.
class LookupConnection : public QObject {
    Q_OBJECT

public:
    explicit LookupConnection(Connection& records, QObject* parent = nullptr);
    ~LookupConnection() override;

    // The connection lookups run on; binding a record set to it opens nothing.
    Connection& connection() { return m_db; }
    // Opens the session when it is closed (queued, ahead of what follows) and
    // keeps it from closing for another idle period. Returns connection().
    Connection& use();
    // The session is open (or opening).
    bool inUse() const { return m_opened; }

    // How long the session stays open unused.
    static constexpr int kIdleMs = 60 * 1000;
    void setIdleInterval(int ms);

private:
    void idle();

    Connection& m_records;
    Connection m_db;
    QTimer* m_idle;
    bool m_opened = false; // opened or opening, and not closed since
    quint64 m_generation = 0; // opens asked, so a late answer of a closed one is ignored
};
