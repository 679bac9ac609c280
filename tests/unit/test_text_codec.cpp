#include "support/Cp949Chars.h"
#include "util/Cp949Table.h"
#include "util/IniFile.h"
#include "util/TextCodec.h"
#include "util/TextFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

class TestTextCodec : public QObject {
    Q_OBJECT

private slots:
    void cp949RoundTrip() {
        const QString text = QStringLiteral("상담 똠 뷁 ABC \\ ' \r\n");
        QVERIFY(TextCodec::fitsCp949(text));
        const QByteArray bytes = TextCodec::toCp949(text);
        QVERIFY(bytes.contains(QByteArray("\x8C\x63"))); // 똠 is outside EUC-KR proper
        QCOMPARE(TextCodec::fromCp949(bytes), text);
    }

    // One decoder over many cells reads each cell as a decoder of its own
    // would, whatever the cell before it ended with.
    void reusedDecoderReadsEachTextAlone() {
        const QList<QByteArray> cells{
            TextCodec::toCp949(QStringLiteral("웻지감자")),
            QByteArray("\xB0"), // a lead byte cut off from its trail byte
            TextCodec::toCp949(QStringLiteral("둘쨰날 메모")),
            QByteArray("\xFF\xFF" "abc"), // not code page 949
            QByteArray("\xB0"),
            QByteArray("\xA1"),
            TextCodec::toCp949(QStringLiteral("똠방각하")),
            QByteArray(),
            QByteArray("plain"),
        };
        TextCodec::Cp949Decoder decoder;
        for (const QByteArray& cell : cells)
            QCOMPARE(decoder.decode(cell), TextCodec::fromCp949(cell));
    }

    // Every double-byte character reads and writes back byte for byte, one
    // by one and all in one text, and the table is the same whichever
    // converter does the work (Qt's, or the system's on Windows).
    void everyDoubleByteCharacterRoundTrips() {
        const QString chars = allCp949DoubleByteChars();
        QCOMPARE(chars.size(), 17236);
        QVERIFY(TextCodec::fitsCp949(chars));
        const QByteArray bytes = TextCodec::toCp949(chars);
        QCOMPARE(bytes.size(), 2 * chars.size());
        QCOMPARE(TextCodec::fromCp949(bytes), chars);
        TextCodec::Cp949Decoder decoder;
        QCOMPARE(decoder.decode(bytes), chars);
        // Characters and bytes in order, so a single pair mapped differently shows.
        const QByteArray table = bytes + chars.toUtf8();
        QCOMPARE(QCryptographicHash::hash(table, QCryptographicHash::Sha256).toHex(),
                 QByteArray("b88674691b8ecdddfa8abeabafbad1f18bfb2b3021489e5d1c719b8121d6a81f"));
        QCOMPARE(TextCodec::toCp949(QStringLiteral("똠")), QByteArray("\x8C\x63"));
        QCOMPARE(TextCodec::fromCp949(QByteArray("\xB0\xA1")), QStringLiteral("가"));
    }

    // What code page 949 cannot carry is refused, not replaced by a look-alike.
    // The look-up table reads every text it takes exactly as the converter
    // does, and takes every text of ASCII and whole two-byte characters; what
    // only the converter can judge (a cut-off lead byte, bytes outside code
    // page 949) is left to it.
    void tableReadsAsTheConverter_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("byTable");
        QTest::newRow("every two-byte character") << TextCodec::toCp949(allCp949DoubleByteChars()) << true;
        QTest::newRow("hangul and ascii")
            << TextCodec::toCp949(QStringLiteral("웻지감자 둘쨰날, 똠 C:\\ '3시' \r\n끝")) << true;
        QTest::newRow("ascii") << QByteArray("plain 123 \x7f") << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("lead byte at the end") << QByteArray("abc\xB0") << false;
        QTest::newRow("lead byte before a blank") << QByteArray("\xB0 \xB0\xA1") << false;
        QTest::newRow("trail byte between the ranges") << QByteArray("\xB0\x5B") << false;
        QTest::newRow("0x80") << QByteArray("\x80") << false;
        QTest::newRow("0xFF") << QByteArray("\xB0\xA1\xFF\xFF") << false;
    }
    void tableReadsAsTheConverter() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, byTable);
        QString out(bytes.size(), Qt::Uninitialized);
        const qsizetype length = Cp949Table::decode(bytes, out.data());
        QCOMPARE(length >= 0, byTable);
        if (length >= 0)
            QCOMPARE(out.left(length), TextCodec::fromCp949(bytes));
    }

    // Short texts of bytes around every boundary of the lead and trail
    // ranges, in every order: whatever the table takes reads as the converter
    // reads it.
    void tableNeverReadsOtherwiseThanTheConverter() {
        const char interesting[] = {'\x20', '\x40', '\x41', '\x5A', '\x5B', '\x60', '\x61', '\x7A', '\x7B',
                                    '\x80', '\x81', '\xA0', '\xA1', '\xB0', '\xC6', '\xC9', '\xFE', '\xFF'};
        QRandomGenerator random(949);
        int taken = 0;
        for (int i = 0; i < 20000; ++i) {
            QByteArray bytes;
            const int length = random.bounded(1, 9);
            for (int k = 0; k < length; ++k)
                bytes += interesting[random.bounded(int(sizeof interesting))];
            QString out(bytes.size(), Qt::Uninitialized);
            const qsizetype n = Cp949Table::decode(bytes, out.data());
            if (n < 0)
                continue;
            ++taken;
            QVERIFY2(out.left(n) == TextCodec::fromCp949(bytes), bytes.toHex(' ').constData());
        }
        QVERIFY(taken > 1000); // the table did take a good share of them
    }

    void refusesWhatCp949CannotCarry_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        QTest::newRow("emoji") << QStringLiteral("좋아요 😀!") << QStringLiteral("😀");
        QTest::newRow("emoji alone") << QStringLiteral("😀") << QStringLiteral("😀");
        QTest::newRow("accented latin (a best fit would give A)") << QStringLiteral("웻지 À") << QStringLiteral("À");
        QTest::newRow("lone surrogate at the end") << QStringLiteral("메모 ") + QChar(0xD83D) << QString(QChar(0xD83D));
        QTest::newRow("lone surrogate inside") << QStringLiteral("메") + QChar(0xDE00) + QStringLiteral("모")
                                               << QString(QChar(0xDE00));
        QTest::newRow("after an extension syllable") << QStringLiteral("똠😀") << QStringLiteral("😀");
    }
    void refusesWhatCp949CannotCarry() {
        QFETCH(QString, text);
        QFETCH(QString, first);
        QVERIFY(!TextCodec::fitsCp949(text));
        QCOMPARE(TextCodec::firstUnencodable(text), first);
        QVERIFY(TextCodec::unencodableMessage(text).contains(first));
    }

    void emptyAndAsciiFit() {
        QVERIFY(TextCodec::fitsCp949(QString()));
        QVERIFY(TextCodec::fitsCp949(QStringLiteral("C:\\dir 'x' \r\n")));
        QCOMPARE(TextCodec::toCp949(QString()), QByteArray());
        QCOMPARE(TextCodec::fromCp949(QByteArray()), QString());
    }

    // Bytes that are not code page 949 read as U+FFFD, one per character, and
    // nothing around them is lost: a lead byte cut off from its trail byte
    // at the end of a text included.
    void bytesOutsideCp949ReadAsReplacement_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString r(QChar::ReplacementCharacter);
        QTest::newRow("lone lead byte") << QByteArray("\xB0") << r;
        QTest::newRow("text, then a lone lead byte") << QByteArray("\xB0\xA1\xB0") << QStringLiteral("가") + r;
        QTest::newRow("extension lead byte alone") << QByteArray("a\x8C") << QStringLiteral("a") + r;
        QTest::newRow("lead byte before a space") << QByteArray("\xA1 x") << r + QStringLiteral(" x");
        QTest::newRow("lead byte before a control") << QByteArray("\x8C\x7F\xB0\xA1")
                                                    << r + QStringLiteral("\x7F가");
        QTest::newRow("unassigned pair") << QByteArray("a\xA2\xE8" "b") << QStringLiteral("a") + r + QStringLiteral("b");
    }
    void bytesOutsideCp949ReadAsReplacement() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(TextCodec::fromCp949(bytes), text);
        TextCodec::Cp949Decoder decoder;
        QCOMPARE(decoder.decode(bytes), text);
    }

    // Files keep the encoding they were read in, byte-order mark included.
    void textFileKeepsEncoding_data() {
        QTest::addColumn<int>("encoding");
        QTest::newRow("cp949") << int(TextFile::Encoding::Cp949);
        QTest::newRow("utf8 without bom") << int(TextFile::Encoding::Utf8);
        QTest::newRow("utf8 bom") << int(TextFile::Encoding::Utf8Bom);
        QTest::newRow("utf16le bom") << int(TextFile::Encoding::Utf16LeBom);
        QTest::newRow("utf16be bom") << int(TextFile::Encoding::Utf16BeBom);
    }
    void textFileKeepsEncoding() {
        QFETCH(int, encoding);
        const auto enc = static_cast<TextFile::Encoding>(encoding);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("note.txt"));
        const QString text = QStringLiteral("안녕하세요\r\n똠방\r\n웻지감자 둘쨰날 방문\r\n");
        QVERIFY(TextFile::write(path, text, enc));
        const auto back = TextFile::read(path);
        QVERIFY(back);
        QCOMPARE(int(back->encoding), encoding);
        QCOMPARE(back->text, text);
    }

    // Bytes as other programs save them are read right and written back
    // unchanged, byte for byte.
    void filesFromOtherEditors_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("encoding");
        const QString korean = QStringLiteral("; 한글 메모\r\n웻지감자 둘쨰날\r\n");
        QTest::newRow("notepad utf-8 without bom")
            << korean.toUtf8() << korean << int(TextFile::Encoding::Utf8);
        QTest::newRow("utf-8 with bom")
            << QByteArray("\xEF\xBB\xBF") + korean.toUtf8() << korean << int(TextFile::Encoding::Utf8Bom);
        QTest::newRow("code page 949")
            << TextCodec::toCp949(korean) << korean << int(TextFile::Encoding::Cp949);
        QTest::newRow("ascii only") << QByteArray("[login]\r\nsave=1\r\n")
                                    << QStringLiteral("[login]\r\nsave=1\r\n")
                                    << int(TextFile::Encoding::Cp949);
        QTest::newRow("empty") << QByteArray() << QString() << int(TextFile::Encoding::Cp949);
        // A lone UTF-8 lead byte makes the file code page 949 (here 0xC7 0xD1 is "한").
        QTest::newRow("cp949 that starts like utf-8")
            << QByteArray("\xC7\xD1 a") << QStringLiteral("한 a") << int(TextFile::Encoding::Cp949);
    }
    void filesFromOtherEditors() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, encoding);
        const TextFile::Content content = TextFile::decode(bytes);
        QCOMPARE(content.text, text);
        QCOMPARE(int(content.encoding), encoding);
        QCOMPARE(TextFile::encode(content.text, content.encoding), bytes);
    }

    // Text code page 949 cannot carry goes to UTF-8 with the mark, never "?".
    void unencodableTextIsNotWrittenAsQuestionMarks() {
        const QString text = QStringLiteral("좋아요 😀\r\n");
        const QByteArray bytes = TextFile::encode(text, TextFile::Encoding::Cp949);
        QVERIFY(!bytes.contains('?'));
        const TextFile::Content back = TextFile::decode(bytes);
        QCOMPARE(back.text, text);
        QCOMPARE(int(back.encoding), int(TextFile::Encoding::Utf8Bom));
    }

    // A settings file as Notepad saves it keeps a foreign section's Korean
    // comment when the program writes its own keys.
    void notepadSettingsFileKeepsForeignText() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("quorvel.ini"));
        const QByteArray original =
            QStringLiteral("[Other]\r\n; 한글 메모\r\nname=홍길동\r\n[login]\r\nsave=0\r\n").toUtf8();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(original);
        f.close();

        IniFile ini(path);
        ini.writeString(QStringLiteral("login"), QStringLiteral("user"), QStringLiteral("웻지"));
        QVERIFY(ini.save());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        QCOMPARE(written,
                 QStringLiteral("[Other]\r\n; 한글 메모\r\nname=홍길동\r\n[login]\r\nsave=0\r\nuser=웻지\r\n")
                     .toUtf8());
    }

    void unwritableFolderFails() {
        QString error;
        QVERIFY(!TextFile::write(QStringLiteral("/proc/no-such/dir/x.txt"), QStringLiteral("x"),
                                 TextFile::Encoding::Cp949, &error));
        // Told in Korean, with the file named.
        QVERIFY2(error.startsWith(QStringLiteral("파일을 저장할 수 없습니다.\n")), qPrintable(error));
        QVERIFY(error.contains(QStringLiteral("x.txt")));
    }
};

QTEST_APPLESS_MAIN(TestTextCodec)
#include "test_text_codec.moc"
