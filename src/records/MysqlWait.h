#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QSocketNotifier;
struct st_mysql; // MYSQL of MariaDB Connector/C

// Drives one non-blocking call of the client library (a mysql_*_start that
// asked to wait) to its end from Qt's event loop: it watches the connection's
// socket for what the library waits for, arms a timer for the library's own
// time limit, and calls the matching mysql_*_cont when either fires. Nothing
// here ever blocks, and no event loop is run inside.
class MysqlWait : public QObject {
    Q_OBJECT
public:
    // Calls the mysql_*_cont of the call in progress with what became ready
    // (MYSQL_WAIT_READ, _WRITE, _EXCEPT or _TIMEOUT); returns its new wait
    // status, 0 when the call has ended.
    using Continue = std::function<int(int ready)>;
    using Step = std::function<void()>;

    explicit MysqlWait(QObject* parent = nullptr);
    ~MysqlWait() override;

    // `status` is what the mysql_*_start call returned. When it is 0 the call
    // has already ended and `finished` runs at once; otherwise it runs once
    // the library says the call is over.
    void wait(st_mysql* mysql, int status, Continue cont, Step finished);
    // Runs `step` from the event loop as soon as it is free, so that a long
    // stretch of work (rows that are already in) lets the window breathe.
    void later(Step step);
    // Forgets the call in progress and any step to come: used before the
    // connection is closed under a call, so nothing fires on a dead socket.
    void stop();

private:
    void arm(int status);
    void fire(int ready);
    void watchSocket(qintptr socket);
    void dropNotifiers();

    st_mysql* m_mysql = nullptr;
    qintptr m_socket = -1;
    QSocketNotifier* m_read = nullptr;
    QSocketNotifier* m_write = nullptr;
    QSocketNotifier* m_except = nullptr;
    QTimer m_timeout;
    QTimer m_yield;
    Continue m_cont;
    Step m_finished;
    Step m_next;
};
