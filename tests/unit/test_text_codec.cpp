#include "util/IniFile.h"
#include "util/TextCodec.h"
#include "util/TextFile.h"

#include <QFile>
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
            QByteArray("\xFF\xFFabc"), // not code page 949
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

    void refusesWhatCp949CannotCarry() {
        QVERIFY(!TextCodec::fitsCp949(QStringLiteral("좋아요 😀")));
        QCOMPARE(TextCodec::firstUnencodable(QStringLiteral("좋아요 😀!")), QStringLiteral("😀"));
        QVERIFY(TextCodec::unencodableMessage(QStringLiteral("a😀")).contains(QStringLiteral("😀")));
        QVERIFY(TextCodec::fitsCp949(QString()));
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
