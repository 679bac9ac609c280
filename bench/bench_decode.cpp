// Our side of the decode-all pairs as a whole process, as the client and
// iconv are processes of their own: start, connect, run the statement, read
// every cell of every column as text, print the rows. The rows come as the
// console's views get them (RecordSet::load, beside the event loop), and each
// batch is read as soon as it is announced, before the next one is fetched,
// so that decoding overlaps the server's sending as the client and iconv
// overlap. It uses the database layer only, as the reference uses no window.
//   bench_decode SQL              prints the rows
//   bench_decode --blocking SQL   the same through RecordSet::open: every row
//                                 first, then every cell
//   bench_decode --memory SQL     as the first, then also the bytes the record
//                                 set holds and the bytes of the cells as the
//                                 server sent them
// The connection is the company database of QUORVEL_DIRECTORY_HOST and
// QUORVEL_DB_PORT (a sandbox's env).
#include "records/Connection.h"
#include "records/RecordSet.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    const char* mode = argc == 3 ? argv[1] : "";
    const bool blocking = std::strcmp(mode, "--blocking") == 0;
    const bool memory = std::strcmp(mode, "--memory") == 0;
    if (argc != 2 && !blocking && !memory) {
        std::fprintf(stderr, "usage: bench_decode [--blocking|--memory] SQL\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    Connection db;
    Connection::Settings settings =
        Connection::companySettings(qEnvironmentVariable("QUORVEL_DIRECTORY_HOST", u"127.0.0.1"_s));
    settings.port = qEnvironmentVariableIntValue("QUORVEL_DB_PORT");
    if (!db.open(settings)) {
        std::fprintf(stderr, "decode-all: %s\n", qPrintable(db.lastError()));
        return 1;
    }
    RecordSet records(db);
    records.setSql(QString::fromUtf8(argv[argc - 1]));

    // Every cell as text; the characters are summed so that none is skipped.
    long long characters = 0;
    int decoded = 0;
    const auto decode = [&](int first, int last) {
        for (int r = first; r <= last; ++r) {
            for (int c = 0; c < records.columnCount(); ++c)
                characters += records.text(r, c).size();
        }
        decoded = last + 1;
    };
    bool ok = false;
    if (blocking) {
        ok = records.open();
        if (ok)
            decode(0, records.rowCount() - 1);
    } else {
        QObject::connect(&records, &RecordSet::rowsArrived, &app, decode);
        QObject::connect(&records, &RecordSet::completed, &app, [&](bool done) {
            ok = done;
            app.quit();
        });
        records.load();
        app.exec();
    }
    if (!ok) {
        std::fprintf(stderr, "decode-all: %s\n", qPrintable(records.lastError()));
        return 1;
    }
    if (decoded != records.rowCount()) {
        std::fprintf(stderr, "decode-all: %d rows read of %d\n", decoded, records.rowCount());
        return 1;
    }
    std::printf("%d\n", records.rowCount());
    if (memory) {
        long long raw = 0;
        for (int r = 0; r < records.rowCount(); ++r) {
            for (int c = 0; c < records.columnCount(); ++c)
                raw += records.bytes(r, c).size();
        }
        std::printf("held %zu bytes, cells %lld bytes, characters %lld\n", records.memoryUsage(), raw, characters);
    }
    return 0;
}
