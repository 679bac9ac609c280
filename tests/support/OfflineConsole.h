#pragma once

#include "PhoneSim.h"
#include "support/ClosedPort.h"
#include "util/AgentSession.h"

#include <QDir>

// Points a console at a phone side that only records and at a company server
// that does not answer (the first showing stops at the database step), with
// the working folder `workDir`. Returns the phone side, listening, or nullptr.
inline PhoneSim* startOfflineConsole(AgentSession& session, const QString& workDir) {
    QDir::setCurrent(workDir);
    session.MyHost = QStringLiteral("127.0.0.1");
    qputenv("QUORVEL_DB_PORT", QByteArray::number(closedPort()));
    PhoneSim::Options recorder;
    recorder.react = false;
    auto* sim = new PhoneSim(recorder);
    if (!sim->listen(0)) {
        delete sim;
        return nullptr;
    }
    qputenv("QUORVEL_LINK_PORT", QByteArray::number(sim->port()));
    return sim;
}
