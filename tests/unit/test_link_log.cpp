// The link's log: when a repeated line is shown again, and the file's bound.
#include "util/LogRepeat.h"
#include "util/RotatingLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestLinkLog : public QObject {
    Q_OBJECT

private slots:
    void repeat_data() {
        QTest::addColumn<QString>("boxLastLine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("repeat");
        const QString line = u"10:00:00.000: Connection.WriteData errorred(0)"_s;
        const QString text = u"Connection.WriteData errorred(0)"_s;
        // The shown line carries a timestamp prefix; a repeat compares the text without it and
        // also needs the box's last line to match what was shown.
        QTest::newRow("same, at once") << line << text << 0 << true;
        QTest::newRow("same, within the interval") << line << text << 4 << true;
        // Four seconds later still counts as a repeat and five does not, so the interval ends
        // below five seconds.
        QTest::newRow("same, after the interval") << line << text << 5 << false;
        // A time before the last shown line is not treated as a repeat.
        QTest::newRow("clock set back") << line << text << -1 << false;
        QTest::newRow("other text") << line << u"다른 기록"_s << 0 << false;
        QTest::newRow("agent typed after it") << u"고객님 안녕하세요"_s << text << 0 << false;
        QTest::newRow("box emptied") << QString() << text << 0 << false;
    }
    void repeat() {
        QFETCH(QString, boxLastLine);
        QFETCH(QString, text);
        QFETCH(int, secondsLater);
        QFETCH(bool, repeat);
        const QDateTime at(QDate(2026, 3, 2), QTime(10, 0, 0));
        const LogRepeat::Shown last{u"Connection.WriteData errorred(0)"_s,
                                    u"10:00:00.000: Connection.WriteData errorred(0)"_s, at};
        QCOMPARE(LogRepeat::isRepeat(last, boxLastLine, text, at.addSecs(secondsLater)), repeat);
        // With nothing shown before and an empty box, the first line never counts as a repeat.
        QVERIFY(!LogRepeat::isRepeat({}, QString(), text, at));
    }

    // Two files at most, each within the bound; a line longer than the bound
    // stands alone; Hangul goes in as UTF-8.
    void rotation() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"link.log"_s);
        // The bound is 100 bytes, so six 16-byte lines (96 bytes) fit in one file and the seventh
        // starts a new one.
        RotatingLog log(path, 100);
        for (int i = 0; i < 10; ++i)
            log.append(u"%1 연결 기록"_s.arg(i)); // 15 bytes and a line feed
        // Including its line feed this is 151 bytes, over the bound, so it goes into a file by
        // itself.
        log.append(QString(150, u'x'));
        log.append(u"끝"_s);
        // Every rotation drops the file that was already old, so the ten short lines are gone
        // entirely.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{u"link.log"_s, u"link.log.1"_s}));
        QFile newest(path);
        QVERIFY(newest.open(QIODevice::ReadOnly));
        // The Hangul character takes three bytes in UTF-8, followed by the line feed.
        QCOMPARE(newest.readAll(), u"끝\n"_s.toUtf8());
        QFile older(path + u".1"_s);
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray(150, 'x') + '\n');
    }
};

QTEST_MAIN(TestLinkLog)
#include "test_link_log.moc"
