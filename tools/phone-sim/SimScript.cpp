/*
 * Runs text commands against a PhoneSim from a queue. run() appends lines and starts stepping
 * unless a wait is pending. step() executes lines until one holds or ends the queue. A single-shot
 * timer resumes stepping when a wait expires. Lines that arrive during a wait are only queued, so
 * the order is kept.
 */
#include "SimScript.h"

#include "PhoneSim.h"

SimScript::SimScript(PhoneSim& sim, QObject* parent) : QObject(parent), m_sim(sim) {
    // Single-shot: each wait fires step() once.
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &SimScript::step);
}

void SimScript::run(const QStringList& lines) {
    m_queue.append(lines);
    // While a wait runs, its timeout will call step(); stepping here as well would run lines
    // before the wait is over.
    if (!m_wait.isActive())
        step();
}

void SimScript::step() {
    while (!m_queue.isEmpty()) {
        if (!execute(m_queue.takeFirst()))
            return;
    }
}

bool SimScript::execute(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
        return true;
    const qsizetype space = trimmed.indexOf(u' ');
    // With no space the whole line is the command, as with 'ping'; for 'sms 010 hi there' the
    // command is 'sms' and rest is '010 hi there'.
    const QString command = trimmed.left(space < 0 ? trimmed.size() : space);
    const QString rest = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();
    const QStringList args = rest.split(u' ', Qt::SkipEmptyParts);

    if (command == QLatin1String("push")) {
        m_sim.pushCustomer();
    } else if (command == QLatin1String("dial") && args.size() == 1) {
        m_sim.dial(args.first());
    } else if (command == QLatin1String("answer")) {
        m_sim.answer();
    } else if (command == QLatin1String("hangup")) {
        m_sim.remoteHangUp();
    } else if (command == QLatin1String("login") || command == QLatin1String("logout")) {
        m_sim.setPhoneLogin(command == QLatin1String("login"));
    } else if (command == QLatin1String("ring") && args.size() == 1) {
        m_sim.ringIn(args.first());
    } else if (command == QLatin1String("sms") && args.size() >= 2) {
        // The text is cut from rest after the number, not rebuilt from args, so its inner spacing
        // survives: rest '010 hi  there' gives 'hi  there'.
        m_sim.smsIn(args.first(), rest.mid(args.first().size()).trimmed());
    } else if (command == QLatin1String("send") && !rest.isEmpty()) {
        m_sim.sendToAll(rest);
    } else if (command == QLatin1String("ping")) {
        m_sim.pingAll();
    } else if (command == QLatin1String("drop")) {
        m_sim.dropConnections();
    } else if (command == QLatin1String("wait") && args.size() == 1 && args.first().toInt() >= 0) {
        m_wait.start(args.first().toInt());
        return false;
    } else if (command == QLatin1String("quit")) {
        // Lines still queued after quit are dropped.
        m_queue.clear();
        emit finished();
        return false;
    } else {
        // An unknown line does not stop the script; execution goes on with the next line.
        emit error(QStringLiteral("unknown command: %1").arg(trimmed));
    }
    return true;
}
