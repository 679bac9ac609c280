// How long the window's event loop is held up by the database, and how soon
// the first screen of a large history view is painted.
//
//   - Window latency: a probe timer asks every 20 ms; its lateness (how much
//     later than asked it fires) is recorded while (a) the outgoing-calls view
//     of QUORVEL_BENCH_ROWS rows (default 1 000 000) loads into the grid and
//     (b) the company server is paused with SIGSTOP for 25 s while a statement
//     waits. Two sides on the same probe and machine: "blocking" runs the
//     statement with RecordSet::open (the record set's blocking path, the code
//     every window used before statements ran beside it) and "queued" with
//     RecordSet::load (the connection's non-blocking queue).
//   - A change while the view loads: from asking for a one-row UPDATE 300 ms
//     into the 1 000 000-row view's load to its answer, in pairs: "change"
//     (Connection::change, which goes before the view: the view is ended on
//     the server and asked again after it) against "in turn" (Connection::run,
//     which waits for the view's end, as the result edit did before).
//   - Export: the lateness while the loaded view is written to a workbook
//     beside the window, and the time of that export against openpyxl's
//     write-only mode writing the same cells (bench/openpyxl_history_export.py).
//   - Caller window: from a "ring" report to its window shown, and to the
//     window's past line answered, while the view loads on the records connection.
//   - First screen: from load() to the grid's first paint holding rows, as a
//     ratio of the mariadb client's full fetch of the same statement
//     (--quick --batch --raw to /dev/null, over TCP, euckr; start and connect
//     included), and against the
//     server's first row (the client's first output byte), in pairs whose
//     order alternates.
// Start it through run-window-bench.sh, which starts and stops a sandbox.
#include "HistorySeed.h"
#include "MariadbClient.h"
#include "PairedRuns.h"
#include "records/Connection.h"
#include "records/RecordSet.h"
#include "records/Statements.h"
#include "widgets/HistoryGrid.h"
#include "widgets/HistoryModel.h"
#include "widgets/ExportProgress.h"
#include "panels/CallerPopup.h"
#include "panels/CallerPopups.h"
#include "records/LookupConnection.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QLabel>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTableView>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>

#include <sys/types.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kProbeMs = 20;

// Lateness of a timer that should fire every kProbeMs.
class Probe {
public:
    Probe() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kProbeMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_late.push_back(std::max(0.0, static_cast<double>(now - m_last) / 1e6 - kProbeMs));
            m_last = now;
        });
    }
    void start() {
        m_late.clear();
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double p99() const { return percentile(0.99); }
    double max() const { return m_late.empty() ? -1 : *std::max_element(m_late.begin(), m_late.end()); }

private:
    double percentile(double p) const {
        if (m_late.empty())
            return -1;
        std::vector<double> sorted = m_late;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_late;
};

void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `records` completes (the queued side).
void waitCompleted(RecordSet& records) {
    QEventLoop loop;
    QObject::connect(&records, &RecordSet::completed, &loop, &QEventLoop::quit);
    loop.exec();
}

pid_t companyPid() {
    QFile file(qEnvironmentVariable("QUORVEL_SANDBOX_DIR") + u"/company/mariadbd.pid"_s);
    return file.open(QIODevice::ReadOnly) ? static_cast<pid_t>(file.readAll().trimmed().toLongLong()) : 0;
}

double timedMs(const std::function<bool()>& step) {
    QElapsedTimer clock;
    clock.start();
    if (!step())
        std::fprintf(stderr, "the client failed\n");
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void printSpread(const char* what, const Spread& s, bool ratio = false) {
    if (ratio)
        std::printf("%-44s %10.2f %10.2f %10.2f\n", what, s.min, s.median, s.max);
    else
        std::printf("%-44s %10.1f %10.1f %10.1f\n", what, s.min, s.median, s.max);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString host = qEnvironmentVariable("QUORVEL_DIRECTORY_HOST", u"127.0.0.1"_s);
    const int port = qEnvironmentVariableIntValue("QUORVEL_DB_PORT");
    const int rows = qEnvironmentVariableIsSet("QUORVEL_BENCH_ROWS") ? qEnvironmentVariableIntValue("QUORVEL_BENCH_ROWS")
                                                                      : 1000000;
    const int reps = qEnvironmentVariableIsSet("QUORVEL_BENCH_REPS") ? qEnvironmentVariableIntValue("QUORVEL_BENCH_REPS")
                                                                      : 3;
    const int pauseSeconds = qEnvironmentVariableIsSet("QUORVEL_BENCH_PAUSE")
                                 ? qEnvironmentVariableIntValue("QUORVEL_BENCH_PAUSE")
                                 : 25;
    // Which measurements run (view, export, popup, pause, screen; all by default), and whether
    // `called` is seeded again (QUORVEL_BENCH_SEED=0 reuses the rows a previous
    // run left, so that two builds can be run in turn on the same table).
    const QStringList parts =
        qEnvironmentVariable("QUORVEL_BENCH_PARTS", u"view,change,export,popup,pause,screen"_s).split(u',', Qt::SkipEmptyParts);
    const bool seed = qEnvironmentVariable("QUORVEL_BENCH_SEED", u"1"_s) != u"0"_s;
    Connection::Settings settings = Connection::companySettings(host);
    settings.port = port;
    Connection seedDb;
    QString error;
    if (!seedDb.open(settings) ||
        (seed && (!HistorySeed::reset(seedDb, &error) || !HistorySeed::growCalled(seedDb, rows, &error)))) {
        std::fprintf(stderr, "seed: %s %s\n", qPrintable(seedDb.lastError()), qPrintable(error));
        return 1;
    }
    Connection c1;
    if (!c1.open(settings)) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(c1.lastError()));
        return 1;
    }
    const QDate today = QDate::currentDate();
    const QString sql = Statements::calledView(Statements::escaperFor(c1), HistorySeed::kAgent, today.addDays(-366),
                                               today, 0, u"Id"_s, u"ASC"_s);

    RecordSet records(c1);
    HistoryModel model(records, HistoryGrid::calledColumns());
    QTableView grid;
    HistoryGrid::bind(&grid, &model);
    grid.resize(1200, 700);
    grid.show();
    Probe probe;

    std::printf("rows %d, probe every %d ms, %d pairs (order alternating)\n\n", rows, kProbeMs, reps);
    std::printf("%-44s %10s %10s %10s\n", "", "min", "median", "max");

    // (a) The view loading.
    PairedRuns viewP99, viewMax; // ours = queued, reference = blocking
    for (int i = 0; parts.contains(u"view"_s) && i < reps; ++i) {
        double p99[2], maxLate[2];
        for (int k = 0; k < 2; ++k) {
            const bool queued = (k == 0) == (i % 2 == 0);
            records.close();
            waitMs(200);
            probe.start();
            waitMs(100);
            records.setSql(sql);
            if (queued) {
                records.load();
                waitCompleted(records);
            } else {
                records.open();
            }
            waitMs(100);
            probe.stop();
            if (records.rowCount() != rows)
                std::fprintf(stderr, "view: %d rows, not %d\n", records.rowCount(), rows);
            p99[queued] = probe.p99();
            maxLate[queued] = probe.max();
        }
        viewP99.add(p99[1], p99[0]);
        viewMax.add(maxLate[1], maxLate[0]);
    }
    if (parts.contains(u"view"_s)) {
        printSpread("view loading, p99 lateness, queued", viewP99.oursSpread());
        printSpread("view loading, p99 lateness, blocking", viewP99.referenceSpread());
        printSpread("view loading, max lateness, queued", viewMax.oursSpread());
        printSpread("view loading, max lateness, blocking", viewMax.referenceSpread());
    }

    // (a2) A change asked for while the view loads: its answer time.
    PairedRuns changeMs; // ours = change() (goes first), reference = run() (in turn)
    const QString update = u"UPDATE called SET result=result WHERE Id=1;"_s;
    for (int i = 0; parts.contains(u"change"_s) && i < reps; ++i) {
        double answerMs[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const bool first = (k == 0) == (i % 2 == 0);
            records.close();
            waitMs(200);
            records.setSql(sql);
            records.load();
            waitMs(300);
            QElapsedTimer asked;
            bool answered = false;
            auto done = [&](bool ok) {
                answerMs[first] = static_cast<double>(asked.nsecsElapsed()) / 1e6;
                answered = true;
                if (!ok)
                    std::fprintf(stderr, "change: %s\n", qPrintable(c1.lastError()));
            };
            asked.start();
            if (first)
                c1.change([&update](const Connection::Escape&) { return update; }, nullptr, done);
            else
                c1.run(update, nullptr, done);
            while (!answered)
                waitMs(2);
            if (records.isLoading())
                waitCompleted(records);
            if (records.rowCount() != rows)
                std::fprintf(stderr, "change: the view has %d rows, not %d\n", records.rowCount(), rows);
        }
        changeMs.add(answerMs[1], answerMs[0]);
    }
    if (parts.contains(u"change"_s)) {
        printSpread("change during the view, answer ms, first", changeMs.oursSpread());
        printSpread("change during the view, answer ms, in turn", changeMs.referenceSpread());
    }

    // (b) The export of that view to a workbook: the window's lateness while
    // it is written beside the window, and its time (the rows' copy included)
    // against openpyxl's write-only mode writing the same cells (its writing
    // and saving only). Pairs alternate which side goes first.
    if (parts.contains(u"export"_s)) {
        if (records.rowCount() != rows) {
            records.setSql(sql);
            records.open();
        }
        TestPlatform platform; // the confirmation is recorded, not shown
        QTemporaryDir work;
        const QString rowsFile = work.filePath(u"rows.tsv"_s);
        {
            QFile out(rowsFile);
            if (!out.open(QIODevice::WriteOnly)) {
                std::fprintf(stderr, "export: cannot write %s\n", qPrintable(rowsFile));
                return 1;
            }
            QByteArray line;
            for (int r = 0; r < model.rowCount(); ++r) {
                line.clear();
                for (int c = 0; c < model.columnCount(); ++c) {
                    if (c > 0)
                        line += '\t';
                    line += model.fullText(r, c)
                                .replace(u'\\', u"\\\\"_s)
                                .replace(u'\t', u"\\t"_s)
                                .replace(u'\r', u"\\r"_s)
                                .replace(u'\n', u"\\n"_s)
                                .toUtf8();
                }
                line += '\n';
                out.write(line);
            }
        }
        QStringList widths;
        for (int c = 0; c < model.columnCount(); ++c)
            widths << QString::number(grid.columnWidth(c));
        const QString script = QCoreApplication::applicationDirPath() + u"/openpyxl_history_export.py"_s;
        ExportProgress exporter(&grid);
        PairedRuns exportTime, exportLate;
        std::vector<double> exportMax;
        for (int i = 0; i < reps; ++i) {
            double ours = 0;
            double theirs = 0;
            for (int k = 0; k < 2; ++k) {
                if ((k == 0) == (i % 2 == 0)) {
                    platform.messages.clear();
                    waitMs(200);
                    probe.start();
                    waitMs(100);
                    QElapsedTimer clock;
                    clock.start();
                    exporter.start(model, grid, u"통화내역"_s, work.filePath(u"ours.xlsx"_s));
                    while (exporter.isRunning())
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    ours = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                    waitMs(100);
                    probe.stop();
                    if (platform.messages.size() != 1 || !platform.messages.at(0).startsWith(u"엑셀 파일을 저장했습니다."_s))
                        std::fprintf(stderr, "export failed: %s\n", qPrintable(platform.messages.join(u'\n')));
                    exportLate.add(probe.p99(), probe.p99());
                    exportMax.push_back(probe.max());
                } else {
                    QProcess python;
                    python.start(u"/usr/bin/python3"_s,
                                 {script, rowsFile, work.filePath(u"openpyxl.xlsx"_s), widths.join(u',')});
                    if (!python.waitForFinished(-1) || python.exitCode() != 0)
                        std::fprintf(stderr, "openpyxl failed: %s\n", python.readAllStandardError().constData());
                    theirs = python.readAllStandardOutput().trimmed().toDouble();
                }
            }
            exportTime.add(theirs, ours); // ours as the reference: the ratio is how many times faster
        }
        printSpread("export, ms, ours", exportTime.referenceSpread());
        printSpread("export, ms, openpyxl write-only", exportTime.oursSpread());
        printSpread("export, openpyxl / ours", exportTime.ratioSpread(), true);
        printSpread("export, p99 lateness while writing", exportLate.oursSpread());
        printSpread("export, max lateness while writing", Spread::of(exportMax));
    }

    // (c) The caller's window: from the "ring" report to the window shown and
    // to its past line answered, while the view loads on the records
    // connection (the window's lookups run on the lookup connection).
    if (parts.contains(u"popup"_s)) {
        LookupConnection lookups(c1);
        CallerPopups popups(lookups, &grid);
        popups.start(HistorySeed::kAgent);
        waitMs(1000); // the rows already there count as seen
        std::vector<double> shown, answered;
        int loadingAtShow = 0;
        for (int i = 0; i < reps; ++i) {
            records.close();
            waitMs(200);
            records.setSql(sql);
            records.load();
            waitMs(300); // the view is streaming now
            if (!seedDb.execute(u"INSERT INTO ring (ucode,date,time,number) VALUES ('%1',CURDATE(),CURTIME(),"
                                "'0109999%2');"_s.arg(HistorySeed::kAgent).arg(i, 4, 10, QLatin1Char('0'))))
                std::fprintf(stderr, "popup: %s\n", qPrintable(seedDb.lastError()));
            QElapsedTimer clock;
            clock.start();
            popups.arrived(false);
            while (popups.shown().isEmpty())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            shown.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            loadingAtShow += records.isLoading() ? 1 : 0;
            CallerPopup* popup = popups.shown().first();
            const QString asking = popup->pastLabel()->text();
            while (popup->pastLabel()->text() == asking)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            answered.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            delete popup;
            if (records.isLoading())
                waitCompleted(records);
        }
        printSpread("ring to caller window shown, ms", Spread::of(shown));
        printSpread("ring to its past line answered, ms", Spread::of(answered));
        std::printf("(the view was still loading at %d of %d windows)\n", loadingAtShow, reps);
    }

    // (b) The server paused while a statement waits; once per side.
    records.close();
    for (const bool queued : {true, false}) {
        if (!parts.contains(u"pause"_s))
            break;
        // Both sides meet the pause on an open session (the other side's
        // time-out may have closed it).
        records.setSql(u"SELECT 1;"_s);
        records.open();
        records.close();
        const pid_t pid = companyPid();
        probe.start();
        waitMs(100);
        ::kill(pid, SIGSTOP);
        std::atomic<bool> resumed = false;
        std::thread resume([pid, pauseSeconds, &resumed] {
            std::this_thread::sleep_for(std::chrono::seconds(pauseSeconds));
            ::kill(pid, SIGCONT);
            resumed = true;
        });
        waitMs(300); // SIGSTOP reaches the server's threads asynchronously
        records.setSql(u"SELECT COUNT(*) FROM called;"_s);
        if (queued) {
            records.load();
            waitCompleted(records);
        } else {
            records.open();
        }
        while (!resumed)
            waitMs(50);
        resume.join();
        waitMs(200);
        probe.stop();
        std::printf("%-44s p99 %8.1f  max %8.1f\n",
                    queued ? "server paused, queued" : "server paused, blocking", probe.p99(), probe.max());
    }

    // First screen, against the client's full fetch and the server's first row.
    const MariadbClient mariadb(host, port, settings.user, settings.password, settings.database);
    PairedRuns firstScreen, firstRow;
    bool painted = false;
    qint64 firstPaint = -1;
    QElapsedTimer clock;
    class PaintWatch : public QObject {
    public:
        std::function<void()> onPaint;
        bool eventFilter(QObject* watched, QEvent* event) override {
            const bool result = QObject::eventFilter(watched, event);
            if (event->type() == QEvent::Paint && onPaint)
                QTimer::singleShot(0, this, onPaint); // after the paint itself
            return result;
        }
    } watch;
    grid.viewport()->installEventFilter(&watch);
    watch.onPaint = [&] {
        if (!painted && model.rowCount() > 0) {
            painted = true;
            firstPaint = clock.nsecsElapsed();
        }
    };
    for (int i = 0; parts.contains(u"screen"_s) && i < reps + 2; ++i) {
        double screen = 0, client = 0, serverFirst = 0;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == (i % 2 == 0)) {
                records.close();
                waitMs(200);
                painted = false;
                clock.start();
                records.setSql(sql);
                records.load();
                waitCompleted(records);
                screen = static_cast<double>(firstPaint) / 1e6;
            } else {
                client = timedMs([&] { return mariadb.run(sql, MariadbClient::Output::Discard, &error); });
                serverFirst = timedMs([&] { return mariadb.runUntilFirstRow(sql, &error); });
            }
        }
        firstScreen.add(screen, client);
        firstRow.add(screen, serverFirst);
    }
    if (!parts.contains(u"screen"_s))
        return 0;
    std::printf("\n");
    printSpread("first screen painted, ms", firstScreen.oursSpread());
    printSpread("mariadb --quick full fetch, ms", firstScreen.referenceSpread());
    printSpread("first screen / full fetch", firstScreen.ratioSpread(), true);
    printSpread("server's first row (client), ms", firstRow.referenceSpread());
    printSpread("first screen / server's first row", firstRow.ratioSpread(), true);
    return 0;
}
