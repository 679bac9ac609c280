// The memo's add rule per keystroke over a big phrase list: the index (a
// collation-key lookup) against comparing the memo with every phrase, in
// pairs, for lists of 10 000 to 1 000 000 phrases; and what building the
// index costs once at start.
//   bench_phrases [sizes, e.g. 10000,100000,1000000] [repetitions]
#include "PairedRuns.h"
#include "link/PhraseList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace {

// Builds `count` distinct phrases: three words picked by the base-9 digits of i, then i itself, so
// i = 10 gives words 1, 1 and 0 followed by "10".
QStringList makePhrases(int count) {
    static const QStringList words = {QStringLiteral("부재중"), QStringLiteral("재통화"), QStringLiteral("웻지감자"),
                                      QStringLiteral("둘쨰날"),  QStringLiteral("상담"),   QStringLiteral("Call"),
                                      QStringLiteral("back"),   QStringLiteral("요청"),   QStringLiteral("똠")};
    QStringList phrases;
    phrases.reserve(count);
    for (int i = 0; i < count; ++i)
        phrases << QStringLiteral("%1 %2 %3 %4").arg(words.at(i % 9), words.at(i / 9 % 9), words.at(i / 81 % 9)).arg(i);
    return phrases;
}

// A memo typed a key at a time, as mmCallChange sees it.
QStringList keystrokes() {
    const QString memo = QStringLiteral("고객 재통화 요청");
    QStringList steps;
    for (qsizetype n = 1; n <= memo.size(); ++n)
        steps << memo.left(n);
    return steps;
}

// Reads the elapsed time without restarting the timer; callers restart it themselves between
// sides.
double ms(QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void print(const char* what, const Spread& s) {
    std::printf("  %-28s %10.3f %10.3f %10.3f\n", what, s.min, s.median, s.max);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QList<int> sizes = {10000, 100000, 1000000};
    // A size given on the command line replaces all three defaults; an entry that is not a number
    // becomes 0 and yields an empty phrase list.
    if (argc > 1) {
        sizes.clear();
        for (const QString& size : QString::fromLocal8Bit(argv[1]).split(u','))
            sizes << size.toInt();
    }
    const int reps = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    const QStringList steps = keystrokes();
    std::printf("add rule per keystroke (ms per keystroke; %lld keystrokes per run, %d pairs)\n",
                static_cast<long long>(steps.size()), reps);
    for (const int size : sizes) {
        const QStringList phrases = makePhrases(size);
        PairedRuns build;
        PhraseList::Index index;
        for (int r = 0; r < reps; ++r) {
            QElapsedTimer timer;
            timer.start();
            // Each repetition rebuilds the same index from scratch, so the build figure is a full
            // assign plus finishBuild every time.
            index.assign(phrases);
            index.finishBuild();
            const double built = ms(timer);
            timer.restart();
            QStringList copy = phrases; // what the combo box's items cost to gather
            // Without detach the copy would share the phrases' storage and cost almost nothing.
            copy.detach();
            build.add(built, ms(timer));
        }
        PairedRuns keys;
        int agree = 0;
        for (int r = 0; r < reps; ++r) {
            QElapsedTimer timer;
            timer.start();
            // Both sides run the same keystrokes back to back, and each total is divided by the
            // number of keystrokes to give milliseconds per keystroke.
            int oursYes = 0;
            for (const QString& memo : steps)
                oursYes += index.canAdd(memo) ? 1 : 0;
            const double ours = ms(timer) / steps.size();
            timer.restart();
            int theirsYes = 0;
            for (const QString& memo : steps)
                theirsYes += PhraseList::canAdd(phrases, memo) ? 1 : 0;
            keys.add(ours, ms(timer) / steps.size());
            // Only the counts of yes answers are compared, not each keystroke's answer, so two
            // sides that differ on matching keystrokes could still agree.
            agree += oursYes == theirsYes ? 1 : 0;
        }
        std::printf("%d phrases (answers agree in %d of %d runs)      min     median        max\n", size,
                    agree, reps);
        print("index lookup", keys.oursSpread());
        print("compare with every phrase", keys.referenceSpread());
        print("ratio lookup / compare", keys.ratioSpread());
        // Only the build side of this pair is printed; the copy time is not shown.
        print("index build at start", build.oursSpread());
    }
    return 0;
}
