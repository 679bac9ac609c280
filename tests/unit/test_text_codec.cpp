#include "util/IniFile.h"
#include "util/TextCodec.h"
#include "util/TextFile.h"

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
        QTest::newRow("utf8 bom") << int(TextFile::Encoding::Utf8Bom);
        QTest::newRow("utf16le bom") << int(TextFile::Encoding::Utf16LeBom);
        QTest::newRow("utf16be bom") << int(TextFile::Encoding::Utf16BeBom);
    }
    void textFileKeepsEncoding() {
        QFETCH(int, encoding);
        const auto enc = static_cast<TextFile::Encoding>(encoding);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("note.txt"));
        const QString text = QStringLiteral("안녕하세요\r\n똠방\r\n");
        QVERIFY(TextFile::write(path, text, enc));
        const auto back = TextFile::read(path);
        QVERIFY(back);
        QCOMPARE(int(back->encoding), encoding);
        QCOMPARE(back->text, text);
    }

    void unwritableFolderFails() {
        QString error;
        QVERIFY(!TextFile::write(QStringLiteral("/proc/no-such/dir/x.txt"), QStringLiteral("x"),
                                 TextFile::Encoding::Cp949, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestTextCodec)
#include "test_text_codec.moc"
