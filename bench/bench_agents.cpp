// N simulated agents in one process, each with its own company connection on
// the console's non-blocking Connection and RecordSet, doing an agent's day
// compressed in time against a seeded company database. Prints, per kind of
// statement, the latency at the client (p50 / p99 / max), statements per
// second, errors, and the CPU share and disk traffic of the given server
// processes. The agents send what the console sends (agents/SimAgent.h); the
// figures start after a warm-up.
//
//   bench_agents --agents N --seconds S --servers LIST [--spread] [options]
//
// LIST is the company server as the directory would hold it ("127.0.0.1:3307"
// or a cluster "127.0.0.1:3307,127.0.0.1:3308,127.0.0.1:3309"). With --spread
// agent i gets the list turned round to start at entry i mod n, so that the
// agents spread over the servers as their consoles' lists would spread them.
#include "agents/LoadStats.h"
#include "agents/SimAgent.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <limits>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// CPU seconds (user + system) of a process, from /proc; -1 when it is gone.
double cpuSeconds(qint64 pid) {
    QFile file(u"/proc/%1/stat"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 13)
        return -1;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (rest.at(11).toDouble() + rest.at(12).toDouble()) / ticks;
}

// Bytes a process has read from and written to the disk so far, from /proc.
struct DiskBytes {
    double read = -1;
    double written = -1;
};
DiskBytes diskBytes(qint64 pid) {
    QFile file(u"/proc/%1/io"_s.arg(pid));
    DiskBytes bytes;
    if (!file.open(QIODevice::ReadOnly))
        return bytes;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("read_bytes:"))
            bytes.read = line.mid(11).trimmed().toDouble();
        else if (line.startsWith("write_bytes:"))
            bytes.written = line.mid(12).trimmed().toDouble();
    }
    return bytes;
}

QStringList rotations(const QString& list, bool spread) {
    const QStringList entries = list.split(u',', Qt::SkipEmptyParts);
    if (!spread)
        return {list};
    QStringList out;
    for (int i = 0; i < entries.size(); ++i)
        out.append((entries.mid(i) + entries.mid(0, i)).join(u','));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption agentsOpt(u"agents"_s, u"simulated agents"_s, u"N"_s, u"50"_s);
    const QCommandLineOption secondsOpt(u"seconds"_s, u"seconds of load"_s, u"S"_s, u"60"_s);
    const QCommandLineOption serversOpt(u"servers"_s, u"the company server (list)"_s, u"LIST"_s);
    const QCommandLineOption spreadOpt(u"spread"_s, u"spread the agents over the servers of the list"_s);
    const QCommandLineOption thinkOpt(u"think-ms"_s, u"mean think time between actions"_s, u"MS"_s, u"3000"_s);
    const QCommandLineOption bookOpt(u"book-every"_s, u"mean seconds between two contact-book openings of an agent (0: never)"_s,
                                     u"S"_s, u"600"_s);
    const QCommandLineOption warmupOpt(u"warmup"_s, u"seconds of load before the figures start"_s, u"S"_s, u"60"_s);
    const QCommandLineOption lookupOpt(u"no-lookup-connection"_s,
                                       u"the past lines, histories and tallies on the records connection "
                                       "(by default on a second connection per agent, as the console runs them)"_s);
    const QCommandLineOption seedOpt(u"seed"_s, u"seed of the think times and choices"_s, u"N"_s, u"20"_s);
    const QCommandLineOption accountsOpt(u"accounts"_s,
                                         u"seeded sign-ins; agent i works as 1 + (i - 1) mod N (default: one each)"_s,
                                         u"N"_s, u"0"_s);
    const QCommandLineOption rampOpt(u"ramp"_s, u"seconds over which the agents sign in"_s, u"S"_s, u"10"_s);
    const QCommandLineOption pidOpt(u"server-pid"_s, u"server processes to measure (comma-separated)"_s, u"PIDS"_s);
    const QCommandLineOption tagOpt(u"run-tag"_s, u"marks the rows this run writes"_s, u"TAG"_s, u"ld"_s);
    const QCommandLineOption relayOpt(u"phone-connections"_s, u"connections of the phone side"_s, u"K"_s, u"0"_s);
    const QCommandLineOption timelineOpt(u"timeline"_s, u"print statements per second in windows of this many s"_s,
                                         u"S"_s, u"0"_s);
    parser.addOptions({accountsOpt, agentsOpt, secondsOpt, serversOpt, spreadOpt, thinkOpt, bookOpt, warmupOpt, lookupOpt, seedOpt,
                       rampOpt, pidOpt, tagOpt, relayOpt, timelineOpt});
    parser.process(app);
    if (!parser.isSet(serversOpt)) {
        qCritical("--servers is required");
        return 2;
    }
    const int agents = parser.value(agentsOpt).toInt();
    const int accounts = parser.value(accountsOpt).toInt();
    const double seconds = parser.value(secondsOpt).toDouble();
    const int rampMs = static_cast<int>(parser.value(rampOpt).toDouble() * 1000);
    const qint64 warmupMs = static_cast<qint64>(parser.value(warmupOpt).toDouble() * 1000);
    const QStringList lists = rotations(parser.value(serversOpt), parser.isSet(spreadOpt));
    int relays = parser.value(relayOpt).toInt();
    if (relays <= 0)
        relays = std::max<int>(static_cast<int>(lists.size()), agents / 10);

    LoadStats stats;
    PhoneSide phone(lists, relays, stats);
    std::vector<std::unique_ptr<SimAgent>> crowd;
    // Once the phone side is connected the sign-ins ramp up, the warm-up runs,
    // then `seconds` of measured load; no agent starts an action after that.
    qint64 stopAt = std::numeric_limits<qint64>::max() / 2;
    for (int i = 1; i <= agents; ++i) {
        AgentSetup setup;
        setup.index = i;
        setup.account = accounts > 0 ? 1 + (i - 1) % accounts : i;
        setup.servers = lists.at((i - 1) % lists.size());
        setup.seed = parser.value(seedOpt).toUInt() * 100003u + static_cast<quint32>(i);
        setup.thinkMeanMs = parser.value(thinkOpt).toDouble();
        setup.bookEveryMs = parser.value(bookOpt).toDouble() * 1000;
        setup.runTag = parser.value(tagOpt);
        setup.lookupConnection = !parser.isSet(lookupOpt);
        crowd.push_back(std::make_unique<SimAgent>(setup, stats, phone));
    }

    QList<qint64> pids;
    for (const QString& p : parser.value(pidOpt).split(u',', Qt::SkipEmptyParts))
        pids.append(p.toLongLong());
    QList<double> cpuStart, cpuAtStop;
    QList<DiskBytes> ioStart, ioAtStop;
    qint64 measuredFrom = 0;
    double selfStart = 0;

    phone.openAll([&](bool ok) {
        if (!ok)
            qWarning("the phone side could not connect everywhere");
        const qint64 opened = stats.now();
        measuredFrom = opened + rampMs + warmupMs;
        stopAt = measuredFrom + static_cast<qint64>(seconds * 1000);
        stats.measureFrom(measuredFrom);
        for (int i = 0; i < agents; ++i)
            crowd[static_cast<std::size_t>(i)]->start(agents > 1 ? rampMs * i / agents : 0, stopAt);
        // The servers' CPU and disk once the warm-up is over, while the agents
        // work, apart from the last answers after it.
        QTimer::singleShot(static_cast<int>(measuredFrom - opened), &app, [&] {
            selfStart = cpuSeconds(getpid());
            for (const qint64 pid : std::as_const(pids)) {
                cpuStart.append(cpuSeconds(pid));
                ioStart.append(diskBytes(pid));
            }
        });
        QTimer::singleShot(static_cast<int>(stopAt - opened), &app, [&] {
            for (const qint64 pid : std::as_const(pids)) {
                cpuAtStop.append(cpuSeconds(pid));
                ioAtStop.append(diskBytes(pid));
            }
        });
    });

    // The driver's own lateness: every latency above includes the time its one
    // event loop took to notice the answer, so that time is measured too.
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    double probeDue = 0;
    constexpr int kProbeMs = 10;
    QObject::connect(&probe, &QTimer::timeout, &app, [&] {
        const double at = stats.preciseMs();
        if (probeDue > 0 && stats.now() < stopAt)
            stats.succeeded(u"(driver) its event loop, lateness"_s, std::max(0.0, at - probeDue));
        probeDue = at + kProbeMs;
    });
    probe.start(kProbeMs);

    // The run ends when every agent has finished its last action, or a minute
    // after the end at the latest.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const bool allIdle =
            std::all_of(crowd.begin(), crowd.end(), [](const auto& a) { return a->idle(); });
        if ((stats.now() > stopAt && allIdle) || stats.now() > stopAt + 60000)
            app.quit();
    });
    poll.start(200);
    app.exec();

    // Rates are over the time the agents worked, not the wait for the last answers.
    const double wall = static_cast<double>(stopAt - measuredFrom) / 1000.0;
    const double elapsed = static_cast<double>(stats.now() - measuredFrom) / 1000.0;
    QTextStream out(stdout);
    out << "agents: " << agents << ", servers: " << parser.value(serversOpt) << (parser.isSet(spreadOpt) ? " (spread)" : "")
        << ", think time exponential with mean " << parser.value(thinkOpt) << " ms, contact book every "
        << parser.value(bookOpt) << " s on average, lookups on "
        << (parser.isSet(lookupOpt) ? "the records connection" : "a second connection")
        << ", phone-side connections: " << relays << ", seed " << parser.value(seedOpt) << ", warm-up "
        << parser.value(warmupOpt) << " s, measured " << QString::number(wall, 'f', 0) << " s\n\n";
    out << stats.report(wall) << "\n";
    for (int i = 0; i < pids.size(); ++i) {
        const double end = cpuSeconds(pids.at(i));
        const double atStop = cpuAtStop.value(i, -1);
        out << "server " << pids.at(i) << " CPU, % of one core: ";
        if (atStop < 0 || cpuStart.value(i) < 0)
            out << "gone before the end of the load";
        else
            out << QString::number((atStop - cpuStart.at(i)) / wall * 100, 'f', 0) << " while the agents worked";
        if (end >= 0 && cpuStart.value(i) >= 0)
            out << ", " << QString::number((end - cpuStart.at(i)) / elapsed * 100, 'f', 0)
                << " with the last answers";
        const DiskBytes from = ioStart.value(i), to = ioAtStop.value(i);
        if (from.read >= 0 && to.read >= 0)
            out << "; disk read " << QString::number((to.read - from.read) / wall / 1024, 'f', 0) << " KiB/s, written "
                << QString::number((to.written - from.written) / wall / 1024, 'f', 0)
                << " KiB/s while the agents worked";
        out << "\n";
    }
    out << "driver CPU: " << QString::number((cpuSeconds(getpid()) - selfStart) / elapsed * 100, 'f', 0)
        << "% of one core; the run took " << QString::number(elapsed, 'f', 1) << " s with the last answers\n";
    int bookOk = 0, bookFailed = 0;
    for (const auto& a : crowd) {
        bookOk += a->bookRowsOk();
        bookFailed += a->bookRowsFailed();
    }
    out << "changes: called ok " << phone.okRows(u"called"_s) << " failed " << phone.failedRows(u"called"_s)
        << "; ring ok " << phone.okRows(u"ring"_s) << " failed " << phone.failedRows(u"ring"_s) << "; sms ok "
        << phone.okRows(u"sms"_s) << " failed " << phone.failedRows(u"sms"_s) << "; phone ok " << bookOk
        << " failed " << bookFailed << "\n";
    // For the run script's row check: table, changes seen to succeed, changes that failed.
    out << "rows: called " << phone.okRows(u"called"_s) << " " << phone.failedRows(u"called"_s) << " ring "
        << phone.okRows(u"ring"_s) << " " << phone.failedRows(u"ring"_s) << " sms " << phone.okRows(u"sms"_s) << " "
        << phone.failedRows(u"sms"_s) << " phone " << bookOk << " " << bookFailed << "\n";
    const int window = parser.value(timelineOpt).toInt();
    if (window > 0)
        out << "\n" << stats.timeline(window * 1000);
    return stats.errors() == 0 ? 0 : 1;
}
