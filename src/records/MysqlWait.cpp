/*
 * Runs one non-blocking client-library call to its end from the event loop. wait stores the
 * continuation and the final step, then arms socket notifiers and a timer from the wait status;
 * whichever fires calls fire, which switches every watch off, calls the continuation, and either
 * re-arms with the new status or runs the final step. later runs one step on the next loop turn
 * through a zero-interval timer, and stop clears all stored steps and notifiers so that nothing
 * fires after the connection closes.
 */
#include "records/MysqlWait.h"

#include <mysql.h>

#include <QSocketNotifier>

MysqlWait::MysqlWait(QObject* parent) : QObject(parent) {
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { fire(MYSQL_WAIT_TIMEOUT); });
    m_yield.setSingleShot(true);
    m_yield.setInterval(0);
    connect(&m_yield, &QTimer::timeout, this, [this] {
        // The step is moved out before it runs so that a later() inside it can store the next step
        // without it being wiped.
        Step step = std::move(m_next);
        m_next = nullptr;
        if (step)
            step();
    });
}

MysqlWait::~MysqlWait() = default;

void MysqlWait::wait(st_mysql* mysql, int status, Continue cont, Step finished) {
    // A zero status runs finished at once, leaving any stored continuation and notifiers as they
    // were.
    if (status == 0) {
        finished();
        return;
    }
    m_mysql = mysql;
    m_cont = std::move(cont);
    m_finished = std::move(finished);
    arm(status);
}

void MysqlWait::later(Step step) {
    m_next = std::move(step);
    m_yield.start();
}

void MysqlWait::stop() {
    m_timeout.stop();
    m_yield.stop();
    m_cont = nullptr;
    m_finished = nullptr;
    m_next = nullptr;
    // The socket goes with the connection; a notifier must not outlive it.
    dropNotifiers();
    m_mysql = nullptr;
}

void MysqlWait::arm(int status) {
    // The socket can change while connecting (a new attempt), so it is asked every time.
    watchSocket(static_cast<qintptr>(mysql_get_socket(m_mysql)));
    if (m_read)
        m_read->setEnabled((status & MYSQL_WAIT_READ) != 0);
    if (m_write)
        m_write->setEnabled((status & MYSQL_WAIT_WRITE) != 0);
    if (m_except)
        m_except->setEnabled((status & MYSQL_WAIT_EXCEPT) != 0);
    if (status & MYSQL_WAIT_TIMEOUT)
        m_timeout.start(static_cast<int>(mysql_get_timeout_value_ms(m_mysql)));
    else
        m_timeout.stop();
}

void MysqlWait::fire(int ready) {
    // After stop, or once a call has ended, a notifier or timer event still queued finds no
    // continuation and does nothing.
    if (!m_cont)
        return;
    if (m_read)
        m_read->setEnabled(false);
    if (m_write)
        m_write->setEnabled(false);
    if (m_except)
        m_except->setEnabled(false);
    m_timeout.stop();
    const int status = m_cont(ready);
    if (status != 0) {
        arm(status);
        return;
    }
    m_cont = nullptr;
    // The step may start the next call on this same object.
    Step finished = std::move(m_finished);
    m_finished = nullptr;
    if (finished)
        finished();
}

void MysqlWait::watchSocket(qintptr socket) {
    // The same socket with notifiers in place keeps them; a negative socket leaves none, so arm's
    // null checks skip the socket watches.
    if (socket == m_socket && m_read)
        return;
    dropNotifiers();
    m_socket = socket;
    if (socket < 0)
        return;
    m_read = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    m_write = new QSocketNotifier(socket, QSocketNotifier::Write, this);
    m_except = new QSocketNotifier(socket, QSocketNotifier::Exception, this);
    for (QSocketNotifier* n : {m_read, m_write, m_except})
        n->setEnabled(false);
    connect(m_read, &QSocketNotifier::activated, this, [this] { fire(MYSQL_WAIT_READ); });
    connect(m_write, &QSocketNotifier::activated, this, [this] { fire(MYSQL_WAIT_WRITE); });
    connect(m_except, &QSocketNotifier::activated, this, [this] { fire(MYSQL_WAIT_EXCEPT); });
}

void MysqlWait::dropNotifiers() {
    // Possibly called from one of their own signals: switched off now, freed later.
    for (QSocketNotifier* n : {m_read, m_write, m_except}) {
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    }
    m_read = m_write = m_except = nullptr;
    m_socket = -1;
}
