// The phrase file and the message file: what other editors write, what comes
// back after a close, and the unreadable, unloaded and failed-write cases.
#include "link/LocalFiles.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Bytes as other editors save them, written by hand so that the reader is not
// only tested against our own writer.
const QByteArray kUtf8Bom = QByteArray::fromHex("efbbbf");
const QByteArray kUtf16LeBom = QByteArray::fromHex("fffe");
const QByteArray kUtf16BeBom = QByteArray::fromHex("feff");
// "웻지감자", CR LF, "둘쨰날", CR LF in each encoding (웻 and 쨰 lie outside EUC-KR proper).
const QByteArray kCp949 = QByteArray::fromHex("9f87c1f6b0a8c0da0d0ab5d1a48ab3af0d0a");
const QByteArray kUtf8 = QByteArray::fromHex("ec9bbbeca780eab090ec9e900d0aeb9198eca8b0eb82a00d0a");
const QByteArray kUtf16Le = QByteArray::fromHex("fbc6c0c910ac90c70d000a0058b430caa0b00d000a00");
const QByteArray kUtf16Be = QByteArray::fromHex("c6fbc9c0ac10c790000d000ab458ca30b0a0000d000a");

struct WorkDir {
    QTemporaryDir dir;
    WorkDir() { QDir(dir.path()).mkpath(QStringLiteral("db")); }
    QString path() const { return dir.path(); }
    QString note() const { return LocalFiles::phraseFilePath(dir.path()); }
    QString send() const { return LocalFiles::messageFilePath(dir.path()); }
};

} // namespace

class TestLocalFiles : public QObject {
    Q_OBJECT

private slots:
    void paths() {
        const QString sep = QDir::separator();
        QCOMPARE(LocalFiles::phraseFilePath(QStringLiteral("/w")),
                 QDir::toNativeSeparators(QStringLiteral("/w")) + sep + QStringLiteral("db") + sep +
                     QStringLiteral("note.txt"));
        QVERIFY(LocalFiles::messageFilePath(QStringLiteral("/w")).endsWith(sep + QStringLiteral("send.txt")));
    }

    // Both files as other editors leave them, read and written back at close
    // in the encoding found.
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("noteBytes");
        QTest::addColumn<QStringList>("phrases");
        QTest::addColumn<QByteArray>("noteAfter");
        QTest::addColumn<QByteArray>("sendBytes");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QByteArray>("sendAfter");
        const QStringList two = {QStringLiteral("웻지감자"), QStringLiteral("둘쨰날")};
        const QString box = QStringLiteral("웻지감자\n둘쨰날\n");
        QTest::newRow("UTF-8 with mark")
            << kUtf8Bom + kUtf8 << two << kUtf8Bom + kUtf8 << kUtf8Bom + kUtf8 << box << kUtf8Bom + kUtf8;
        QTest::newRow("UTF-16 LE with mark") << kUtf16LeBom + kUtf16Le << two << kUtf16LeBom + kUtf16Le
                                             << kUtf16LeBom + kUtf16Le << box << kUtf16LeBom + kUtf16Le;
        QTest::newRow("UTF-16 BE with mark") << kUtf16BeBom + kUtf16Be << two << kUtf16BeBom + kUtf16Be
                                             << kUtf16BeBom + kUtf16Be << box << kUtf16BeBom + kUtf16Be;
        QTest::newRow("code page 949") << kCp949 << two << kCp949 << kCp949 << box << kCp949;
        QTest::newRow("Notepad UTF-8 without mark") << kUtf8 << two << kUtf8 << kUtf8 << box << kUtf8;
        QTest::newRow("LF only") << QByteArray("a\nb\n")
                                 << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                 << QByteArray("a\r\nb\r\n") << QByteArray("a\nb") << QStringLiteral("a\nb")
                                 << QByteArray("a\r\nb");
        QTest::newRow("CR only") << QByteArray("a\rb\r")
                                 << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                 << QByteArray("a\r\nb\r\n") << QByteArray("a\r\rb")
                                 << QStringLiteral("a\n\nb") << QByteArray("a\r\n\r\nb");
        QTest::newRow("no final break, three lines")
            << QByteArray("x\r\ny\r\nz")
            << QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}
            << QByteArray("x\r\ny\r\nz\r\n") << QByteArray("x\r\ny\r\nz") << QStringLiteral("x\ny\nz")
            << QByteArray("x\r\ny\r\nz");
        QTest::newRow("duplicates") << QByteArray("a\r\nA\r\na\r\n")
                                    << QStringList{QStringLiteral("a"), QStringLiteral("A"),
                                                   QStringLiteral("a")}
                                    << QByteArray("a\r\nA\r\na\r\n") << QByteArray() << QString()
                                    << QByteArray();
        QTest::newRow("empty files") << QByteArray() << QStringList() << QByteArray() << QByteArray()
                                     << QString() << QByteArray();
        QTest::newRow("NUL bytes") << QByteArray("a\0b\r\n", 5)
                                   << QStringList{QStringLiteral("a") + QChar(0) + u'b'}
                                   << QByteArray("a\0b\r\n", 5) << QByteArray("\0", 1) << QString(QChar(0))
                                   << QByteArray("\0", 1);
    }
    void roundTrip() {
        QFETCH(QByteArray, noteBytes);
        QFETCH(QStringList, phrases);
        QFETCH(QByteArray, noteAfter);
        QFETCH(QByteArray, sendBytes);
        QFETCH(QString, box);
        QFETCH(QByteArray, sendAfter);
        WorkDir work;
        QVERIFY(writeFileBytes(work.note(), noteBytes));
        QVERIFY(writeFileBytes(work.send(), sendBytes));

        LocalLists lists(work.path());
        const LocalLists::Loaded loaded = lists.load();
        QCOMPARE(loaded.notices, QStringList());
        QCOMPARE(loaded.phrases, phrases);
        QCOMPARE(loaded.message, box);

        QCOMPARE(lists.save(loaded.phrases, loaded.message), QStringList());
        QCOMPARE(fileBytes(work.note()), noteAfter);
        QCOMPARE(fileBytes(work.send()), sendAfter);
    }

    // A list or box never filled from a file is written in code page 949
    // without a mark; text code page 949 cannot carry goes out as UTF-8 with
    // the mark instead of question marks, and reads back whole.
    void encodingOfNewAndUncarriableText() {
        WorkDir work;
        LocalLists lists(work.path());
        QCOMPARE(lists.load().notices, QStringList());
        const QStringList phrases = {QStringLiteral("웻지감자"), QStringLiteral("좋아요 😀")};
        QCOMPARE(lists.save(phrases, QStringLiteral("둘쨰날\n안녕")), QStringList());
        QCOMPARE(fileBytes(work.note()), kUtf8Bom + QStringLiteral("웻지감자\r\n좋아요 😀\r\n").toUtf8());
        QCOMPARE(fileBytes(work.send()), QByteArray::fromHex("b5d1a48ab3af0d0abec8b3e7"));

        LocalLists again(work.path());
        const LocalLists::Loaded loaded = again.load();
        QCOMPARE(loaded.phrases, phrases);
        QCOMPARE(loaded.message, QStringLiteral("둘쨰날\n안녕"));
    }

    // Big files come back whole.
    void largeFiles() {
        WorkDir work;
        LocalLists lists(work.path());
        lists.load();
        QStringList phrases;
        for (int i = 0; i < 10000; ++i)
            phrases.append(QStringLiteral("문구 %1 웻지감자").arg(i));
        // 24 bytes a line in code page 949, 5.3 MB in all.
        const QString message = QStringLiteral("둘쨰날 메시지 줄입니다\n").repeated(220000);
        QCOMPARE(lists.save(phrases, message), QStringList());
        QCOMPARE(QFileInfo(work.send()).size(), 24 * 220000);

        LocalLists again(work.path());
        const LocalLists::Loaded loaded = again.load();
        QCOMPARE(loaded.phrases.size(), phrases.size());
        QCOMPARE(loaded.phrases, phrases);
        QCOMPARE(loaded.message.size(), message.size());
        QCOMPARE(loaded.message, message);
    }

    // A file that cannot be read, or not read faithfully, is moved aside with
    // its bytes intact under the first free name, keeping the copies set
    // aside before (a file or a folder), and the program starts empty with
    // one line per file naming where it went; the close then writes a fresh
    // file.
    void unreadableFileMovedAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("older"); // suffixes already taken; "/" marks a folder
        QTest::addColumn<QString>("asideSuffix");
        const QStringList none;
        const QStringList one = {QStringLiteral(".unreadable")};
        QTest::newRow("code page 949 cut inside a character")
            << QByteArray::fromHex("b0a1b0") << none << QStringLiteral(".unreadable");
        QTest::newRow("a pair code page 949 does not have")
            << QByteArray::fromHex("41c94142") << one << QStringLiteral(".unreadable.2");
        QTest::newRow("UTF-16 with an odd byte")
            << kUtf16LeBom + QByteArray::fromHex("00ac00")
            << QStringList{QStringLiteral(".unreadable"), QStringLiteral(".unreadable.2")}
            << QStringLiteral(".unreadable.3");
        QTest::newRow("UTF-8 mark, broken UTF-8, older copy a folder")
            << kUtf8Bom + QByteArray::fromHex("eab0") << QStringList{QStringLiteral(".unreadable/")}
            << QStringLiteral(".unreadable.2");
        QTest::newRow("a folder in place of the file") << QByteArray() << one << QStringLiteral(".unreadable.2");
    }
    void unreadableFileMovedAside() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, older);
        QFETCH(QString, asideSuffix);
        const bool folder = bytes.isEmpty();
        WorkDir work;
        for (const QString& path : {work.note(), work.send()}) {
            for (const QString& suffix : older) {
                if (suffix.endsWith(u'/'))
                    QVERIFY(QDir().mkpath(path + suffix + QStringLiteral("kept")));
                else
                    QVERIFY(writeFileBytes(path + suffix, "older copy" + suffix.toUtf8()));
            }
            if (folder)
                QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
            else
                QVERIFY(writeFileBytes(path, bytes));
        }

        LocalLists lists(work.path());
        const LocalLists::Loaded loaded = lists.load();
        QCOMPARE(loaded.phrases, QStringList());
        QCOMPARE(loaded.message, QString());
        QCOMPARE(loaded.notices.size(), 2);
        for (const QString& path : {work.note(), work.send()}) {
            QVERIFY(!QFileInfo::exists(path));
            const QString aside = path + asideSuffix;
            if (folder)
                QVERIFY(QFileInfo(aside + QStringLiteral("/inside")).isDir());
            else
                QCOMPARE(fileBytes(aside), bytes);
            QVERIFY2(loaded.notices.join(u'\n').contains(QFileInfo(aside).fileName() + QStringLiteral(" 파일로")),
                     qPrintable(loaded.notices.join(u'\n')));
            for (const QString& suffix : older) {
                if (suffix.endsWith(u'/'))
                    QVERIFY(QFileInfo(path + suffix + QStringLiteral("kept")).isDir());
                else
                    QCOMPARE(fileBytes(path + suffix), "older copy" + suffix.toUtf8());
            }
        }

        QCOMPARE(lists.save({QStringLiteral("새 문구")}, QStringLiteral("새 메시지")), QStringList());
        QCOMPARE(fileBytes(work.note()), QByteArray::fromHex("bbf520b9aeb1b80d0a"));
        QCOMPARE(fileBytes(work.send()), QByteArray::fromHex("bbf520b8debdc3c1f6"));
    }

    // Files never loaded (the first showing stopped before the read) are not
    // overwritten at close; neither is a file that could not be moved aside.
    void unloadedFilesAreNotWritten() {
        WorkDir work;
        QVERIFY(writeFileBytes(work.note(), kCp949));
        QVERIFY(writeFileBytes(work.send(), kCp949));
        LocalLists never(work.path());
        QCOMPARE(never.save({}, QString()), QStringList());
        QCOMPARE(fileBytes(work.note()), kCp949);
        QCOMPARE(fileBytes(work.send()), kCp949);

        LocalTextFile file;
        file.path = work.note();
        QCOMPARE(LocalFiles::save(file, QStringLiteral("x"), nullptr), true);
        QCOMPARE(fileBytes(work.note()), kCp949);
    }

    // The phrase file cannot be replaced (a folder with content took its
    // place): the error is reported and the message file is still written.
    void failedWriteReportedAndCloseGoesOn() {
        WorkDir work;
        LocalLists lists(work.path());
        lists.load();
        QVERIFY(QDir().mkpath(work.note() + QStringLiteral("/inside")));
        const QStringList errors = lists.save({QStringLiteral("문구")}, QStringLiteral("메시지"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.at(0).contains(work.note()), qPrintable(errors.at(0)));
        QVERIFY(QFileInfo(work.note() + QStringLiteral("/inside")).isDir());
        QCOMPARE(fileBytes(work.send()), QByteArray::fromHex("b8debdc3c1f6"));
    }

    // A read-only db folder: both files read, neither can be written; both
    // errors are reported and the old files stay as they were.
    void readOnlyFolder() {
        WorkDir work;
        QVERIFY(writeFileBytes(work.note(), kCp949));
        QVERIFY(writeFileBytes(work.send(), kUtf8Bom + kUtf8));
        const QString db = QFileInfo(work.note()).absolutePath();
        QVERIFY(QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(db,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        if (QFile probe(db + QStringLiteral("/probe")); probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this user may write into read-only folders");
        }
        LocalLists lists(work.path());
        const LocalLists::Loaded loaded = lists.load();
        QCOMPARE(loaded.phrases.size(), 2);
        QCOMPARE(lists.save({QStringLiteral("a")}, QStringLiteral("b")).size(), 2);
        QCOMPARE(fileBytes(work.note()), kCp949);
        QCOMPARE(fileBytes(work.send()), kUtf8Bom + kUtf8);
    }
};

QTEST_GUILESS_MAIN(TestLocalFiles)
#include "test_local_files.moc"
