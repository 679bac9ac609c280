#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class PhoneSim;

// Drives a PhoneSim from text commands, one a line, for tests and for a
// terminal (stdin or a script file). Commands:
//   push                      the next customer ("reqdata")
//   dial NUMBER               the phone dials ("offhook", then "connect")
//   answer                    the customer answers ("connect")
//   hangup                    the customer hangs up ("idle")
//   login | logout            the phone app logs in or out ("login")
//   ring NUMBER               an incoming call (a ring row and "ring")
//   sms NUMBER TEXT...        an incoming message (an sms row and "sms")
//   send JSON                 any text to the consoles, as it stands
//   ping                      a WebSocket ping to the consoles (each pong is a note)
//   drop                      cut the consoles' connections
//   wait MS                   pause the script
//   quit                      end (finished() is emitted)
// Blank lines and lines starting with "#" are skipped.
class SimScript : public QObject {
    Q_OBJECT
public:
    explicit SimScript(PhoneSim& sim, QObject* parent = nullptr);

    // Queues lines and runs them in order; "wait" holds the queue.
    void run(const QStringList& lines);
    bool idle() const { return m_queue.isEmpty() && !m_wait.isActive(); }

signals:
    void finished();
    // A line that is not a command.
    void error(const QString& text);

private:
    void step();
    // False when the line holds the queue (wait) or ends it (quit).
    bool execute(const QString& line);

    PhoneSim& m_sim;
    QStringList m_queue;
    QTimer m_wait;
};
