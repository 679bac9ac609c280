// The line under the customer fields while a large history view reloads.
//
// The outgoing-calls view of QUORVEL_BENCH_ROWS rows (default 1 000 000) is
// loaded on the records connection; 100 ms after it was asked for, the past
// line's statement of a number in that history is asked for. Measured: from
// that ask to the line's answer, in pairs whose order alternates:
//   - "lookup": on the lookup connection (the console's way);
//   - "records": on the records connection, behind the view (one connection for all).
// Also "alone": the past line with nothing else running. Each side is given
// as min / median / max of QUORVEL_BENCH_REPS pairs (default 5). Start it
// through "run-window-bench.sh bench_lookup", which starts and stops a sandbox.
#include "HistorySeed.h"
#include "PairedRuns.h"
#include "records/Connection.h"
#include "records/LookupConnection.h"
#include "records/PastStatements.h"
#include "records/RecordSet.h"
#include "records/Statements.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Waits in the event loop until `records` completes; false when it failed.
bool waitFor(RecordSet& records) {
    QEventLoop loop;
    bool ok = false;
    const auto connection = QObject::connect(&records, &RecordSet::completed, &loop, [&](bool done) {
        ok = done;
        loop.quit();
    });
    loop.exec();
    QObject::disconnect(connection);
    return ok;
}

void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void print(const char* name, const Spread& s) {
    std::printf("%-34s min %8.1f  median %8.1f  max %8.1f ms\n", name, s.min, s.median, s.max);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = qEnvironmentVariableIsSet("QUORVEL_BENCH_ROWS") ? qEnvironmentVariableIntValue("QUORVEL_BENCH_ROWS")
                                                                      : 1000000;
    const int reps = qEnvironmentVariableIsSet("QUORVEL_BENCH_REPS") ? qEnvironmentVariableIntValue("QUORVEL_BENCH_REPS")
                                                                      : 5;
    Connection::Settings settings = Connection::companySettings(qEnvironmentVariable("QUORVEL_DIRECTORY_HOST"));
    settings.port = qEnvironmentVariableIntValue("QUORVEL_DB_PORT");

    Connection records;
    QString error;
    {
        QEventLoop loop;
        bool ok = false;
        records.openAsync(settings, Statements::sessionStatements(), nullptr, [&](bool done) {
            ok = done;
            loop.quit();
        });
        loop.exec();
        if (!ok) {
            std::fprintf(stderr, "connect: %s\n", qPrintable(records.lastError()));
            return 1;
        }
    }
    if (qEnvironmentVariable("QUORVEL_BENCH_SEED") != u"0"_s &&
        (!HistorySeed::reset(records, &error) || !HistorySeed::growCalled(records, rows, &error))) {
        std::fprintf(stderr, "seed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("rows of the view: %d\n", HistorySeed::calledRows(records));

    const auto escape = Statements::escaperFor(records);
    RecordSet view(records);
    view.setSql(Statements::calledView(escape, HistorySeed::kAgent, QDate(2000, 1, 1), QDate(2100, 1, 1), 0,
                                       u"Id"_s, u"ASC"_s));
    // A number called about four times in the history.
    const QString pastSql =
        PastStatements::pastLine(escape, HistorySeed::kAgent, PastStatements::storedForms(u"01000000397"_s));

    LookupConnection lookups(records);
    RecordSet onLookup(lookups.connection());
    RecordSet onRecords(records);
    onLookup.setSql(pastSql);
    onRecords.setSql(pastSql);
    // The lookup session is opened once before timing, as it stays open while in use.
    lookups.use();
    if (!(onLookup.load(), waitFor(onLookup))) {
        std::fprintf(stderr, "lookup: %s\n", qPrintable(onLookup.lastError()));
        return 1;
    }

    std::vector<double> alone;
    PairedRuns beside;
    for (int rep = 0; rep < reps; ++rep) {
        QElapsedTimer clock;
        clock.start();
        lookups.use();
        onLookup.load();
        waitFor(onLookup);
        alone.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);

        double ms[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const bool lookupSide = (k == 0) == (rep % 2 == 0); // alternate which side goes first
            view.load();
            pause(100);
            RecordSet& past = lookupSide ? onLookup : onRecords;
            clock.start();
            if (lookupSide)
                lookups.use();
            past.load();
            if (!waitFor(past))
                std::fprintf(stderr, "past line failed: %s\n", qPrintable(past.lastError()));
            ms[lookupSide ? 0 : 1] = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            if (view.isLoading() && !waitFor(view))
                std::fprintf(stderr, "view failed: %s\n", qPrintable(view.lastError()));
            view.close();
        }
        beside.add(ms[0], ms[1]);
    }
    print("past line alone (lookup)", Spread::of(alone));
    print("past line during reload, lookup", beside.oursSpread());
    print("past line during reload, records", beside.referenceSpread());
    return 0;
}
