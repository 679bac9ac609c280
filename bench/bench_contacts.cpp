// The contact book with 100 000 contacts, in paired runs (ours, then the
// reference, repeated), printing min / median / max and the ratios:
//   - opening the book: the window's list statement to a ready, painted grid,
//     against the mariadb client running the same statement (--batch --raw to
//     /dev/null, over TCP, in "euckr" like the console);
//   - the export: the whole list written as a workbook from the grid's model,
//     against openpyxl in write-only mode writing the same rows, decoded the
//     same way, with the same header, frozen row, autofilter, widths and wraps.
// Start it through run-contacts-bench.sh, which starts and stops a sandbox.
#include "support/TestPlatform.h"
#include "records/Connection.h"
#include "widgets/HistoryModel.h"
#include "records/RecordSet.h"
#include "records/Statements.h"
#include "dialogs/ViewPhone.h"
#include "widgets/ExportProgress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString kUser = u"kestrova"_s;
const QString kPassword = u"qzt731046"_s;

struct Figures {
    QList<double> ms;
    double min() const { return *std::min_element(ms.begin(), ms.end()); }
    double max() const { return *std::max_element(ms.begin(), ms.end()); }
    double median() const {
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const qsizetype n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};

double timed(const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

bool seed(Connection& db, int rows) {
    return db.execute(u"DELETE FROM phone;"_s) &&
           db.execute(u"SET SESSION max_recursive_iterations = 10000000;"_s) &&
           db.execute(u"INSERT INTO phone (number,name,grName,address,note) "
                      u"WITH RECURSIVE seq (n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < %1) "
                      u"SELECT IF(n MOD 10 = 0, CONCAT('02', LPAD(n MOD 100000000, 8, '0')), "
                      u"CONCAT('010', LPAD((n * 7919) MOD 100000000, 8, '0'))), "
                      u"CONCAT(ELT(1 + n MOD 8, '김', '이', '박', '최', '정', '강', '조', '윤'), "
                      u"ELT(1 + (n DIV 8) MOD 6, '민지', '준호', '서연', '도현', '하늘', '웻지'), n), "
                      u"ELT(1 + n MOD 3, 'VIP고객', '재통화', '거래처'), "
                      u"CONCAT('서울 마포구 월드컵북로 ', n MOD 300, '길 ', n MOD 40), "
                      u"IF(n MOD 3 = 0, '', IF(n MOD 3 = 1, CONCAT('요금 안내 완료. 고객 ', n), "
                      u"'설치 희망일: 다음 주 화요일\r\n둘쨰날 오전 방문')) FROM seq;"_s.arg(rows));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString host = qEnvironmentVariable("QUORVEL_DIRECTORY_HOST", u"127.0.0.1"_s);
    const int port = qEnvironmentVariableIntValue("QUORVEL_DB_PORT");
    const int rows = qEnvironmentVariableIsSet("QUORVEL_BENCH_ROWS")
                         ? qEnvironmentVariableIntValue("QUORVEL_BENCH_ROWS")
                         : 100000;
    const int reps = qEnvironmentVariableIsSet("QUORVEL_BENCH_REPS")
                         ? qEnvironmentVariableIntValue("QUORVEL_BENCH_REPS")
                         : 7;
    const QString script = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();

    Connection db;
    Connection::Settings settings = Connection::companySettings(host);
    settings.port = port;
    if (!db.open(settings) || !seed(db, rows)) {
        std::fprintf(stderr, "sandbox: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    TestPlatform platform;
    QTemporaryDir work;
    TfmViewPhone window(db, work.path());
    window.show();
    app.processEvents();

    // Opening: statement to a painted grid, the model reset included.
    const QString sql = Statements::phoneList(u"Id"_s, QString());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MYSQL_PWD"_s, kPassword);
    const QStringList clientArgs{u"--no-defaults"_s, u"--protocol=tcp"_s,
                                 u"-h"_s + host,     u"-P"_s + QString::number(port),
                                 u"-u"_s + kUser,    u"--default-character-set=euckr"_s,
                                 u"--batch"_s,       u"--raw"_s,
                                 u"zarndata"_s,      u"-e"_s + sql};
    const auto runClient = [&](const QStringList& args) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(u"mariadb"_s, args);
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            qFatal("mariadb failed: %s", process.readAllStandardError().constData());
    };
    QStringList startArgs = clientArgs;
    startArgs.last() = u"-eSELECT 1;"_s;

    // The book's rows arrive beside the window: the time runs until the list
    // is complete and painted. The first opening of a session also asks
    // whether the agent keeps a book of their own; that one is the warm-up.
    RecordSet* list = window.records();
    int listed = 0;
    bool listedOk = false;
    QObject::connect(list, &RecordSet::completed, &window, [&](bool ok) {
        ++listed;
        listedOk = ok;
    });
    Figures ours, client, clientStart;
    for (int i = 0; i < reps + 1; ++i) {
        window.FormClose();
        const int before = listed;
        const double a = timed([&] {
            window.Query();
            while (listed == before)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            window.G2->viewport()->repaint();
        });
        if (!listedOk)
            qFatal("the list failed: %s", qPrintable(list->lastError()));
        const double b = timed([&] { runClient(clientArgs); });
        const double c = timed([&] { runClient(startArgs); });
        if (i == 0)
            continue; // warm-up
        ours.ms << a;
        client.ms << b;
        clientStart.ms << c;
    }
    if (list->rowCount() != rows || window.model()->rowCount() != rows)
        qFatal("the window shows %d rows", window.model()->rowCount());

    // Export: the same rows, as the grid shows them, handed to openpyxl as UTF-8.
    HistoryModel* model = window.model();
    const QString rowsFile = work.filePath(u"rows.tsv"_s);
    {
        QFile file(rowsFile);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the rows");
        QTextStream out(&file);
        out.setEncoding(QStringConverter::Utf8);
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c) {
                // Line breaks and tabs escaped for the line format; the reader restores them.
                cells << model->fullText(r, c)
                             .replace(u'\\', u"\\\\"_s)
                             .replace(u'\t', u"\\t"_s)
                             .replace(u'\r', u"\\r"_s)
                             .replace(u'\n', u"\\n"_s);
            }
            out << cells.join(u'\t') << u'\n';
        }
    }
    QStringList widths;
    for (int c = 0; c < model->columnCount(); ++c)
        widths << QString::number(window.G2->columnWidth(c));

    Figures exportOurs, exportPython;
    const QString ourFile = work.filePath(u"ours.xlsx"_s);
    const QString theirFile = work.filePath(u"openpyxl.xlsx"_s);
    for (int i = 0; i < reps; ++i) {
        platform.nextConfirmAnswers = {true};
        platform.nextSaveFileName = ourFile;
        platform.messages.clear();
        // The export runs beside the window; the time is until its confirmation.
        exportOurs.ms << timed([&] {
            window.pnSaveToExcelClick();
            while (window.exportProgress()->isRunning())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
        if (platform.messages.size() != 1 || !platform.messages.at(0).startsWith(u"엑셀 파일을 저장했습니다."_s))
            qFatal("export failed: %s", qPrintable(platform.messages.join(u'\n')));
        QProcess python;
        python.start(u"/usr/bin/python3"_s,
                     {script + u"/openpyxl_export.py"_s, rowsFile, theirFile, widths.join(u',')});
        if (!python.waitForFinished(-1) || python.exitCode() != 0)
            qFatal("openpyxl failed: %s", python.readAllStandardError().constData());
        exportPython.ms << python.readAllStandardOutput().trimmed().toDouble();
    }

    const auto line = [](const char* what, const Figures& f) {
        std::printf("| %s | %.1f | %.1f | %.1f |\n", what, f.min(), f.median(), f.max());
    };
    std::printf(
        "\n%d contacts, %d paired runs (ms)\n\n| measurement | min | median | max |\n|---|---:|---:|---:|\n",
        rows, reps);
    line("open: ours, statement to painted grid", ours);
    line("open: mariadb client, same statement", client);
    line("open: mariadb client, SELECT 1 (start and connect)", clientStart);
    line("export: ours (libxlsxwriter)", exportOurs);
    line("export: openpyxl write-only", exportPython);
    const double net = client.median() - clientStart.median();
    std::printf("\nopen, ours / client: %.2f (ours / client net of start: %.2f)\n",
                ours.median() / client.median(), ours.median() / net);
    std::printf("export, openpyxl / ours: %.1fx faster\n", exportPython.median() / exportOurs.median());
    std::printf("files: ours %lld bytes, openpyxl %lld bytes\n", QFileInfo(ourFile).size(),
                QFileInfo(theirFile).size());
    return 0;
}
