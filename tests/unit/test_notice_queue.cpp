// The queue of notices shown one after another: repeated texts counted,
// a bound on what waits, and nothing kept for a window that is closing.
#include "platform/NoticeQueue.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const int kMain = 0;
const int kOther = 1;
const NoticeQueue::Owner main = &kMain;
const NoticeQueue::Owner other = &kOther;
} // namespace

class TestNoticeQueue : public QObject {
    Q_OBJECT

private slots:
    // Each step adds (owner, text) or takes the next notice; after all steps
    // the shown texts, in order, are compared.
    void sequences_data() {
        QTest::addColumn<QStringList>("steps"); // "m:text", "o:text", "take", "close m"
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("12 equal failures, one box") << QStringList(12, u"m:SELECT 1;"_s) + QStringList{u"take"_s}
                                                   << QStringList{u"SELECT 1;\n\n(같은 오류 12건)"_s};
        QTest::newRow("different texts keep their order")
            << QStringList{u"m:a"_s, u"m:b"_s, u"m:a"_s, u"take"_s, u"take"_s}
            << QStringList{u"a\n\n(같은 오류 2건)"_s, u"b"_s};
        QTest::newRow("same text, other window")
            << QStringList{u"m:a"_s, u"o:a"_s, u"take"_s, u"take"_s} << QStringList{u"a"_s, u"a"_s};
        QTest::newRow("closing drops its notices and refuses new ones")
            << QStringList{u"m:a"_s, u"o:b"_s, u"close m"_s, u"m:c"_s, u"take"_s, u"take"_s}
            << QStringList{u"b"_s};
        QTest::newRow("a text equal to the one on screen counts there")
            << QStringList{u"m:a"_s, u"take"_s, u"m:a"_s, u"m:a"_s, u"take"_s}
            << QStringList{u"a"_s}; // the box on screen now says 3 (checked below)
    }
    void sequences() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, shown);
        NoticeQueue queue;
        QStringList seen;
        for (const QString& step : steps) {
            if (step == u"take"_s) {
                if (const auto notice = queue.takeNext())
                    seen << NoticeQueue::shownText(*notice);
            } else if (step == u"close m"_s) {
                queue.closing(main);
            } else {
                queue.add(step.startsWith(u"m:"_s) ? main : other, step.mid(2));
            }
        }
        QCOMPARE(seen, shown);
    }

    void countOnScreen() {
        NoticeQueue queue;
        queue.add(main, u"a"_s);
        QVERIFY(queue.takeNext());
        QCOMPARE(queue.add(main, u"a"_s), NoticeQueue::Added::CountedShown);
        QCOMPARE(NoticeQueue::shownText(*queue.shown()), u"a\n\n(같은 오류 2건)"_s);
        queue.shownClosed();
        QCOMPARE(queue.add(main, u"a"_s), NoticeQueue::Added::Queued);
    }

    // 60,000 failures of a few kinds and as many different ones: the waiting
    // notices stay within the bound, and the rest is counted in one last box.
    void bounded() {
        NoticeQueue queue(20);
        for (int i = 0; i < 60000; ++i) {
            queue.add(main, u"SELECT %1;"_s.arg(i % 3));
            queue.add(main, u"different %1"_s.arg(i));
        }
        QCOMPARE(queue.waiting(), 21);
        QStringList texts;
        while (const auto notice = queue.takeNext())
            texts << NoticeQueue::shownText(*notice);
        QCOMPARE(texts.first(), u"SELECT 0;\n\n(같은 오류 20000건)"_s);
        QCOMPARE(texts.last(), u"알림이 너무 많아 %1건은 보여 드리지 않았습니다."_s.arg(60000 - 17)); // 3 repeated texts and 17 different ones fit
    }

    // A window that has gone leaves nothing behind, and its key is free again.
    void forget() {
        NoticeQueue queue;
        queue.closing(main);
        QCOMPARE(queue.add(main, u"a"_s), NoticeQueue::Added::Dropped);
        queue.forget(main);
        QCOMPARE(queue.add(main, u"a"_s), NoticeQueue::Added::Queued);
    }
};

QTEST_GUILESS_MAIN(TestNoticeQueue)
#include "test_notice_queue.moc"
