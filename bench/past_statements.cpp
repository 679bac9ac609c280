// Prints the statements of the customer's past exactly as the console builds
// them, one a line, for the server-side timing in run-past-bench.sh:
//   past_statements line|history NUMBER...   the past line / the history window per number
//                                            (of the agent in QUORVEL_BENCH_UCODE, default A0001)
//   past_statements tally UCODE...           the tally of today per agent
#include "records/PastStatements.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    // Numbers and user codes here are digits and letters; doubling quotes is enough.
    const Statements::Escape escape = [](const QString& text) { return QString(text).replace(u'\'', QStringLiteral("''")); };
    const QString ucode = qEnvironmentVariableIsSet("QUORVEL_BENCH_UCODE") ? qEnvironmentVariable("QUORVEL_BENCH_UCODE")
                                                                          : QStringLiteral("A0001");
    for (const QString& value : args.mid(1)) {
        QString sql;
        if (args.first() == QLatin1String("line"))
            sql = PastStatements::pastLine(escape, ucode, PastStatements::storedForms(value));
        else if (args.first() == QLatin1String("history"))
            sql = PastStatements::numberHistory(escape, ucode, PastStatements::storedForms(value));
        else if (args.first() == QLatin1String("tally"))
            sql = PastStatements::todayTally(escape, value);
        else
            return 2;
        std::fputs(sql.toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
