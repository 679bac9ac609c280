// The history views against a seeded sandbox, each beside a reference run in
// the same process and the same run:
//   - outgoing calls, statement to a ready model (rows fetched, first screen
//     of cells read): our record set and model, the mariadb client with
//     --batch --raw to /dev/null, and QSqlQueryModel over Qt's MySQL driver;
//   - the same statement in pairs run back to back, the order alternating:
//     every cell decoded by a process of ours (bench_decode SQL) against
//     the streaming client piped through iconv to UTF-16, both counted on
//     their output, and our model
//     against QSqlQueryModel on a connection in euckr, as ours;
//   - the memory held while a million rows are queried again;
//   - the grid over a million rows: first paint, a jump to the end, paging;
//   - the incoming views over a million calls with and without the index on
//     called (number, Id).
// The summary at the end gives the ratios. Start it through run-history-bench.sh.
#include "HistorySeed.h"
#include "MariadbClient.h"
#include "PairedRuns.h"

#include "records/Connection.h"
#include "widgets/HistoryGrid.h"
#include "widgets/HistoryModel.h"
#include "records/RecordSet.h"
#include "records/Statements.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMap>
#include <QProcess>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include <cstdio>
#include <cstring>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Setup {
    QString host;
    int port = 0;
    QList<int> sizes{10000, 100000, 1000000};
    int repetitions = 5;
    int repetitionsLargest = 3;
};
Setup g_setup;
Connection* g_db = nullptr;
const MariadbClient* g_client = nullptr;
QDate g_today;

const QString kUser = u"kestrova"_s;
const QString kPassword = u"qzt731046"_s;
const QString kDatabase = u"zarndata"_s;

// The whole year of the agent: every seeded call is in the view.
QString calledStatement() {
    return Statements::calledView(Statements::escaperFor(*g_db), HistorySeed::kAgent, g_today.addDays(-400),
                                  g_today, 0, u"Id"_s, u"ASC"_s);
}

void grow(benchmark::State& state, int rows) {
    static int seeded = 0;
    if (seeded >= rows)
        return;
    QString error;
    if (!HistorySeed::growCalled(*g_db, rows, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    seeded = rows;
}

// Reads every column of the first rows, as the grid's first paint does.
void readFirstScreen(const QAbstractItemModel& model) {
    const int rows = qMin(model.rowCount(), 30);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < model.columnCount(); ++c)
            benchmark::DoNotOptimize(model.data(model.index(r, c)));
    }
}

void readAllCells(const QAbstractItemModel& model) {
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < model.columnCount(); ++c)
            benchmark::DoNotOptimize(model.data(model.index(r, c)));
    }
}

long residentBytes() {
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The process's peak resident memory since the last resetPeakResident().
long peakResidentBytes() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong() * 1024;
    }
    return 0;
}

bool resetPeakResident() {
    QFile clear(u"/proc/self/clear_refs"_s);
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

void ours(benchmark::State& state, int rows, bool allCells) {
    grow(state, rows);
    RecordSet records(*g_db);
    HistoryModel model(records, HistoryGrid::calledColumns());
    const QString sql = calledStatement();
    for (auto _ : state) {
        records.setSql(sql);
        if (!records.open()) {
            state.SkipWithError(qPrintable(records.lastError()));
            break;
        }
        allCells ? readAllCells(model) : readFirstScreen(model);
        state.PauseTiming();
        if (model.rowCount() != rows)
            state.SkipWithError("wrong row count");
        state.counters["bytes/row"] = double(records.memoryUsage()) / rows;
        records.close();
        state.ResumeTiming();
    }
}

void qsql(benchmark::State& state, int rows, bool allCells) {
    grow(state, rows);
    QSqlDatabase db = QSqlDatabase::database(u"bench"_s);
    QSqlQueryModel model;
    const QString sql = calledStatement();
    for (auto _ : state) {
        const long before = residentBytes();
        model.setQuery(sql, db);
        while (model.canFetchMore())
            model.fetchMore();
        if (model.lastError().isValid()) {
            state.SkipWithError(qPrintable(model.lastError().text()));
            break;
        }
        allCells ? readAllCells(model) : readFirstScreen(model);
        state.PauseTiming();
        if (model.rowCount() != rows)
            state.SkipWithError("wrong row count");
        state.counters["bytes/row"] = double(residentBytes() - before) / rows;
        model.clear();
        state.ResumeTiming();
    }
}

// The mariadb command-line client, as a separate process writing to /dev/null.
void client(benchmark::State& state, int rows, const QString& sql) {
    if (rows > 0)
        grow(state, rows);
    QString error;
    for (auto _ : state) {
        if (!g_client->run(sql, MariadbClient::Output::Discard, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
}

// Times one run of `work` in milliseconds.
template <typename Fn> double timed(Fn&& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// User and system CPU milliseconds of this process, or of its finished children.
double cpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Runs bench_decode (beside this program) as a process of its own that
// decodes every cell of `sql`; the rows it printed, or -1.
long long decodeAllInProcess(const QString& sql, QString* error) {
    QProcess self;
    self.start(QCoreApplication::applicationDirPath() + u"/bench_decode"_s, {sql});
    if (!self.waitForFinished(-1) || self.exitStatus() != QProcess::NormalExit || self.exitCode() != 0) {
        *error = QString::fromLocal8Bit(self.readAllStandardError()).trimmed();
        return -1;
    }
    return self.readAllStandardOutput().trimmed().toLongLong();
}

// The bytes the record set holds for the rows of `sql` against the bytes of
// their cells as the server sent them, as bench_decode --memory tells.
QString heldAgainstSent(const QString& sql) {
    QProcess self;
    self.start(QCoreApplication::applicationDirPath() + u"/bench_decode"_s, {u"--memory"_s, sql});
    if (!self.waitForFinished(-1) || self.exitStatus() != QProcess::NormalExit || self.exitCode() != 0)
        return u"bench_decode --memory failed: "_s + QString::fromLocal8Bit(self.readAllStandardError()).trimmed();
    const QList<QByteArray> lines = self.readAllStandardOutput().trimmed().split('\n');
    return QString::fromLatin1(lines.value(1));
}

// Pairs run back to back for one size, and the client's row count.
struct Paired {
    PairedRuns decoded;    // ours, every cell decoded | mariadb | iconv -t UTF-16
    PairedRuns decodedCpu; // the CPU of the same: this process | the client and iconv
    PairedRuns euckr;      // ours, first screen | QSqlQueryModel on euckr, first screen
    long long clientRows = -1;
    QString memory;        // the record set's bytes against the cells' own
};
std::map<int, Paired> g_paired;

// Each repetition runs every side once, ours first, and records both times.
void paired(benchmark::State& state, int rows, int repetitions) {
    grow(state, rows);
    const QString sql = calledStatement();
    RecordSet records(*g_db);
    HistoryModel model(records, HistoryGrid::calledColumns());
    QSqlDatabase euckr = QSqlDatabase::database(u"bench-euckr"_s);
    QSqlQueryModel reference;
    Paired& out = g_paired[rows];
    QString error;
    auto fail = [&state](const QString& why) { state.SkipWithError(qPrintable(why)); };
    for (auto _ : state) {
        for (int i = 0; i < repetitions; ++i) {
            // Both sides whole processes (start and connect paid alike), the
            // order alternating; each side's rows counted on its timed output.
            bool ok = true;
            double ours = 0, oursCpu = 0, client = 0, clientCpu = 0;
            long long oursRows = -1, clientRows = -1;
            for (int k = 0; k < 2; ++k) {
                const double childrenBefore = cpuMs(RUSAGE_CHILDREN);
                if ((k == 0) == (i % 2 == 0)) {
                    ours = timed([&] { oursRows = decodeAllInProcess(sql, &error); });
                    oursCpu = cpuMs(RUSAGE_CHILDREN) - childrenBefore;
                } else {
                    client = timed([&] { clientRows = g_client->countUtf16Rows(sql, &error); });
                    clientCpu = cpuMs(RUSAGE_CHILDREN) - childrenBefore;
                }
            }
            if (oursRows != rows || clientRows != rows)
                return fail(u"decode-all rows: ours "_s + QString::number(oursRows) + u", client "_s +
                            QString::number(clientRows) + u" "_s + error);
            out.decoded.add(ours, client);
            out.decodedCpu.add(oursCpu, clientCpu);
            records.setSql(sql);

            const double oursScreen = timed([&] {
                ok = records.open();
                readFirstScreen(model);
            });
            if (!ok)
                return fail(records.lastError());
            records.close();
            const double qsqlScreen = timed([&] {
                reference.setQuery(sql, euckr);
                while (reference.canFetchMore())
                    reference.fetchMore();
                readFirstScreen(reference);
            });
            if (reference.lastError().isValid() || reference.rowCount() != rows)
                return fail(u"QSqlQueryModel (euckr): "_s + reference.lastError().text());
            reference.clear();
            out.euckr.add(oursScreen, qsqlScreen);
        }
    }
    out.memory = heldAgainstSent(sql);
    out.clientRows = g_client->countRows(sql, &error);
    if (out.clientRows != rows)
        fail(u"mariadb returned "_s + QString::number(out.clientRows) + u" rows "_s + error);
}

// Memory while the view's rows are queried again: the bytes the record set
// holds before and after, and the growth of the process's peak resident
// memory during the refresh.
struct Requery {
    int rows = 0;
    std::size_t heldBefore = 0;
    std::size_t heldAfter = 0;
    long residentBefore = 0;
    long peakDuring = 0;
    long residentAfter = 0;
};
Requery g_requery;

void requery(benchmark::State& state, int rows) {
    grow(state, rows);
    RecordSet records(*g_db);
    records.setSql(calledStatement());
    if (!records.open())
        return state.SkipWithError(qPrintable(records.lastError()));
    for (auto _ : state) {
        g_requery.rows = rows;
        g_requery.heldBefore = records.memoryUsage();
        g_requery.residentBefore = residentBytes();
        if (!resetPeakResident())
            return state.SkipWithError("cannot reset the peak resident memory");
        if (!records.refresh())
            return state.SkipWithError(qPrintable(records.lastError()));
        g_requery.peakDuring = peakResidentBytes();
        g_requery.heldAfter = records.memoryUsage();
        g_requery.residentAfter = residentBytes();
    }
    if (records.rowCount() != rows)
        state.SkipWithError("wrong row count");
}

// The grid over the rows of the largest size: the query with the view
// attached (the model reset included), the first paint, a jump to the end,
// and paging.
void grid(benchmark::State& state, int rows, int action) {
    grow(state, rows);
    static RecordSet* records = nullptr;
    static HistoryModel* model = nullptr;
    static QTableView* view = nullptr;
    if (!view) {
        records = new RecordSet(*g_db);
        model = new HistoryModel(*records, HistoryGrid::calledColumns());
        view = new QTableView;
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(26);
        view->horizontalHeader()->setFixedHeight(28);
        view->verticalHeader()->hide();
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        HistoryGrid::bind(view, model);
        view->resize(1480, 28 + 25 * 27 + 1);
        view->show();
    }
    QScrollBar* bar = view->verticalScrollBar();
    for (auto _ : state) {
        switch (action) {
        case 0: // query with the view attached, then the first paint
            records->setSql(calledStatement());
            records->open();
            QApplication::processEvents();
            benchmark::DoNotOptimize(view->grab());
            break;
        case 1: // jump to the last row and paint
            bar->setValue(bar->maximum());
            benchmark::DoNotOptimize(view->grab());
            state.PauseTiming();
            bar->setValue(0);
            state.ResumeTiming();
            break;
        default: // one page down from the middle and paint
            state.PauseTiming();
            bar->setValue(bar->maximum() / 2);
            state.ResumeTiming();
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
            benchmark::DoNotOptimize(view->grab());
            break;
        }
    }
    if (model->rowCount() != rows)
        state.SkipWithError("wrong row count");
}

void incoming(benchmark::State& state, bool ring, bool index, bool todayOnly) {
    grow(state, 1000000);
    static bool seeded = false;
    QString error;
    if (!seeded && !HistorySeed::seedIncoming(*g_db, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    seeded = true;
    if (!HistorySeed::setNumberIndex(*g_db, index, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const QDate from = todayOnly ? g_today : g_today.addDays(-400);
    const auto escape = Statements::escaperFor(*g_db);
    const QString sql = ring ? Statements::ringView(escape, HistorySeed::kAgent, from, g_today)
                             : Statements::smsView(escape, HistorySeed::kAgent, from, g_today);
    RecordSet records(*g_db);
    for (auto _ : state) {
        records.setSql(sql);
        if (!records.open()) {
            state.SkipWithError(qPrintable(records.lastError()));
            break;
        }
    }
    const int expected = todayOnly ? HistorySeed::kIncomingToday : HistorySeed::kIncomingTotal;
    if (records.rowCount() != expected)
        state.SkipWithError("wrong row count");
    state.counters["rows"] = records.rowCount();
}

// Prints the usual table, keeps the medians, and ends with the ratios.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // A single run, or the median of repetitions.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const QString name = QString::fromStdString(run.run_name.function_name);
            m_ms[name] = run.GetAdjustedRealTime() * msPer(run.time_unit);
            if (run.counters.count("bytes/row"))
                m_bytes[name] = run.counters.at("bytes/row").value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ms = [this](const QString& name) { return m_ms.value(name, -1); };
        const double connect = ms(u"client/connect-only"_s);
        std::printf("\nOutgoing-calls view, statement to ready model (median ms; mariadb net = run less its "
                    "connect-only run of %.1f ms):\n",
                    connect);
        std::printf("%9s %9s %9s %9s %7s %7s %9s %7s %9s %9s\n", "rows", "ours", "mariadb", "net", "ratio",
                    "ratio", "QSqlQM", "ratio", "B/row", "B/row");
        std::printf("%9s %9s %9s %9s %7s %7s %9s %7s %9s %9s\n", "", "", "client", "", "/client", "/net", "",
                    "/QSqlQM", "ours", "QSqlQM");
        for (int rows : g_setup.sizes) {
            const QString n = QString::number(rows);
            const double o = ms(u"called/ours/"_s + n);
            const double c = ms(u"called/mariadb/"_s + n);
            const double q = ms(u"called/qsqlquerymodel/"_s + n);
            std::printf("%9d %9.1f %9.1f %9.1f %7.2f %7.2f %9.1f %7.2f %9.0f %9.0f\n", rows, o, c,
                        c - connect, o / c, o / (c - connect), q, o / q, m_bytes.value(u"called/ours/"_s + n),
                        m_bytes.value(u"called/qsqlquerymodel/"_s + n));
        }
        std::printf("\nEvery cell read once (median ms):\n");
        for (int rows : g_setup.sizes) {
            const QString n = QString::number(rows);
            if (m_ms.contains(u"called-all-cells/ours/"_s + n)) {
                const double o = ms(u"called-all-cells/ours/"_s + n);
                const double q = ms(u"called-all-cells/qsqlquerymodel/"_s + n);
                std::printf("%9d ours %9.1f  QSqlQueryModel %9.1f  ratio %5.2f\n", rows, o, q, o / q);
            }
        }
        printPaired();
        std::printf("\nGrid over %d rows (median ms): query with view %.1f (query alone %.1f), "
                    "jump to end %.1f, page down %.1f\n",
                    g_setup.sizes.last(), ms(u"grid/query+first-paint"_s),
                    ms(u"called/ours/"_s + QString::number(g_setup.sizes.last())), ms(u"grid/jump-to-end"_s),
                    ms(u"grid/page-down"_s));
        std::printf("\nIncoming views over a %d-row called (median ms):\n", g_setup.sizes.last());
        for (const char* view : {"ring", "sms"}) {
            const QString v = QLatin1String(view);
            const double with20 = ms(v + u"/index/today"_s);
            const double without20 = ms(v + u"/no-index/today"_s);
            std::printf("%5s %d rows: with index %9.1f  without %9.1f  (%.0fx); %d rows with index %9.1f\n",
                        view, HistorySeed::kIncomingToday, with20, without20, without20 / with20,
                        HistorySeed::kIncomingTotal, ms(v + u"/index/year"_s));
        }
        std::fflush(stdout);
    }

private:
    static QByteArray spread(const Spread& s, int decimals) {
        return QString(u"%1 / %2 / %3"_s)
            .arg(s.min, 0, 'f', decimals)
            .arg(s.median, 0, 'f', decimals)
            .arg(s.max, 0, 'f', decimals)
            .toUtf8();
    }

    static void printPaired() {
        if (g_paired.empty())
            return;
        std::printf(
            "\nPaired runs, each pair back to back (ms and ratio ours/reference as min / median / max):\n");
        std::printf("%9s %6s %5s %27s %27s %20s %9s\n", "rows", "pairs", "", "ours", "reference", "ratio",
                    "rows ref");
        for (const auto& [rows, p] : g_paired) {
            std::printf("%9d %6zu %5s %27s %27s %20s %9lld\n", rows, p.decoded.ours.size(), "all",
                        spread(p.decoded.oursSpread(), 1).constData(),
                        spread(p.decoded.referenceSpread(), 1).constData(),
                        spread(p.decoded.ratioSpread(), 2).constData(), p.clientRows);
            std::printf("%9s %6zu %5s %27s %27s %20s\n", "", p.decodedCpu.ours.size(), "cpu",
                        spread(p.decodedCpu.oursSpread(), 1).constData(),
                        spread(p.decodedCpu.referenceSpread(), 1).constData(),
                        spread(p.decodedCpu.ratioSpread(), 2).constData());
            std::printf("%9s %6zu %5s %27s %27s %20s\n", "", p.euckr.ours.size(), "30",
                        spread(p.euckr.oursSpread(), 1).constData(),
                        spread(p.euckr.referenceSpread(), 1).constData(),
                        spread(p.euckr.ratioSpread(), 2).constData());
            std::printf("%9s %6s %5s %s\n", "", "", "mem", qPrintable(p.memory));
        }
        std::printf(
            "  all: a process (bench_decode) that connects, loads the statement as the views do and decodes "
            "every cell of each batch as it arrives | mariadb --quick "
            "--batch | iconv -f CP949 -t UTF-16LE, rows counted on its output; order alternating\n"
            "  cpu: the CPU time of the same: our process | the client and iconv processes (not the "
            "server's)\n"
            "   30: open and the first 30 rows read through the model | QSqlQueryModel on a euckr "
            "connection, fetched to the end, first 30 rows read\n"
            "  mem: the bytes our record set holds for the rows | the bytes of their cells as sent\n");
        if (g_requery.rows > 0) {
            const double mib = 1024.0 * 1024.0;
            std::printf("\nQuerying %d rows again: the record set holds %.1f MiB before and %.1f MiB after; "
                        "both are alive until the new rows are complete (%.1f MiB). Resident memory %.1f MiB "
                        "before, peak %.1f MiB during (+%.1f), %.1f MiB after.\n",
                        g_requery.rows, g_requery.heldBefore / mib, g_requery.heldAfter / mib,
                        (g_requery.heldBefore + g_requery.heldAfter) / mib, g_requery.residentBefore / mib,
                        g_requery.peakDuring / mib, (g_requery.peakDuring - g_requery.residentBefore) / mib,
                        g_requery.residentAfter / mib);
        }
    }

    static double msPer(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond:
            return 1e-6;
        case benchmark::kMicrosecond:
            return 1e-3;
        case benchmark::kMillisecond:
            return 1;
        case benchmark::kSecond:
            return 1e3;
        }
        return 1;
    }
    QMap<QString, double> m_ms;
    QMap<QString, double> m_bytes;
};

template <typename Fn> void add(const QString& name, int repetitions, Fn&& fn) {
    benchmark::RegisterBenchmark(name.toStdString().c_str(), std::forward<Fn>(fn))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(repetitions > 1);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    g_setup.host = qEnvironmentVariable("QUORVEL_DIRECTORY_HOST", u"127.0.0.1"_s);
    g_setup.port = qEnvironmentVariableIntValue("QUORVEL_DB_PORT");
    if (qEnvironmentVariableIsSet("QUORVEL_BENCH_SIZES")) {
        g_setup.sizes.clear();
        for (const QString& s : qEnvironmentVariable("QUORVEL_BENCH_SIZES").split(u','))
            g_setup.sizes << s.toInt();
    }
    if (qEnvironmentVariableIsSet("QUORVEL_BENCH_REPS"))
        g_setup.repetitions = g_setup.repetitionsLargest = qEnvironmentVariableIntValue("QUORVEL_BENCH_REPS");

    Connection db;
    Connection::Settings settings = Connection::companySettings(g_setup.host);
    settings.port = g_setup.port;
    if (g_setup.port <= 0 || !db.open(settings)) {
        std::fprintf(stderr, "bench_history: cannot open the sandbox company database (source its env): %s\n",
                     qPrintable(db.lastError()));
        return 1;
    }
    g_db = &db;
    QString error;
    if (!HistorySeed::reset(db, &error) || !HistorySeed::setNumberIndex(db, true, &error)) {
        std::fprintf(stderr, "bench_history: %s\n", qPrintable(error));
        return 1;
    }
    RecordSet today(db);
    today.setSql(u"SELECT CURDATE();"_s);
    today.open();
    g_today = today.dateValue(0, 0);

    QSqlDatabase qdb = QSqlDatabase::addDatabase(u"QMYSQL"_s, u"bench"_s);
    qdb.setHostName(g_setup.host);
    qdb.setPort(g_setup.port);
    qdb.setUserName(kUser);
    qdb.setPassword(kPassword);
    qdb.setDatabaseName(kDatabase);
    if (!qdb.open()) {
        std::fprintf(stderr, "bench_history: QMYSQL: %s\n", qPrintable(qdb.lastError().text()));
        return 1;
    }
    // The same driver on a connection in our character set: Qt opens it in
    // utf8mb4, so the rows arrive as the server's euckr bytes only after this.
    QSqlDatabase euckr = QSqlDatabase::cloneDatabase(qdb, u"bench-euckr"_s);
    if (!euckr.open() || !QSqlQuery(euckr).exec(u"SET NAMES euckr"_s)) {
        std::fprintf(stderr, "bench_history: QMYSQL euckr: %s\n", qPrintable(euckr.lastError().text()));
        return 1;
    }
    const MariadbClient mariadb(g_setup.host, g_setup.port, kUser, kPassword, kDatabase);
    g_client = &mariadb;

    add(u"client/connect-only"_s, g_setup.repetitions,
        [](benchmark::State& s) { client(s, 0, u"SELECT 1;"_s); });
    for (int rows : g_setup.sizes) {
        const int reps = rows == g_setup.sizes.last() ? g_setup.repetitionsLargest : g_setup.repetitions;
        const QString n = QString::number(rows);
        add(u"called/ours/"_s + n, reps, [rows](benchmark::State& s) { ours(s, rows, false); });
        add(u"called/mariadb/"_s + n, reps,
            [rows](benchmark::State& s) { client(s, rows, calledStatement()); });
        add(u"called/qsqlquerymodel/"_s + n, reps, [rows](benchmark::State& s) { qsql(s, rows, false); });
        if (rows <= 100000) {
            add(u"called-all-cells/ours/"_s + n, reps, [rows](benchmark::State& s) { ours(s, rows, true); });
            add(u"called-all-cells/qsqlquerymodel/"_s + n, reps,
                [rows](benchmark::State& s) { qsql(s, rows, true); });
        }
        // In the same place as the size's other runs: the table only grows.
        const int pairs = qMax(5, g_setup.repetitions);
        add(u"paired/"_s + n, 1, [rows, pairs](benchmark::State& s) { paired(s, rows, pairs); });
    }
    const int largest = g_setup.sizes.last();
    add(u"requery/"_s + QString::number(largest), 1, [largest](benchmark::State& s) { requery(s, largest); });
    add(u"grid/query+first-paint"_s, g_setup.repetitionsLargest,
        [largest](benchmark::State& s) { grid(s, largest, 0); });
    add(u"grid/jump-to-end"_s, g_setup.repetitions, [largest](benchmark::State& s) { grid(s, largest, 1); });
    add(u"grid/page-down"_s, g_setup.repetitions, [largest](benchmark::State& s) { grid(s, largest, 2); });
    if (largest >= 1000000) {
        for (bool ring : {true, false}) {
            const QString v = ring ? u"ring"_s : u"sms"_s;
            add(v + u"/index/today"_s, g_setup.repetitions,
                [ring](benchmark::State& s) { incoming(s, ring, true, true); });
            add(v + u"/index/year"_s, g_setup.repetitionsLargest,
                [ring](benchmark::State& s) { incoming(s, ring, true, false); });
        }
        // Without the index last: dropping and adding it back costs a table rebuild each.
        for (bool ring : {true, false}) {
            const QString v = ring ? u"ring"_s : u"sms"_s;
            add(v + u"/no-index/today"_s, 1, [ring](benchmark::State& s) { incoming(s, ring, false, true); });
        }
    }

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    HistorySeed::setNumberIndex(db, true, &error);
    return 0;
}
