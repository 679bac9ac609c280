/*
 * Tests the link message codec in both directions. LinkMessage::make builds a message from a
 * command and up to eight values. toText writes it as JSON with cmd first, then v1 to v8 in order,
 * with empty strings for unset values. LinkCodec::read parses peer text back into an optional
 * message: it accepts proper JSON and also text whose backslashes and control characters arrive
 * unescaped, and it rejects malformed input. A written message must read back to exactly the same
 * text.
 */
#include "link/LinkMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TestLinkCodec : public QObject {
    Q_OBJECT

private slots:
    // Even with no values, all eight v members are written as empty strings; the whole text is
    // compared so member order and spacing are fixed.
    void emptyRequestIsExact() {
        QCOMPARE(LinkMessage::make(QStringLiteral("pcresult")).toText(),
                 QStringLiteral("{\"cmd\":\"pcresult\",\"v1\":\"\",\"v2\":\"\",\"v3\":\"\",\"v4\":\"\","
                                "\"v5\":\"\",\"v6\":\"\",\"v7\":\"\",\"v8\":\"\"}"));
    }

    void membersInOrder() {
        const QString text =
            LinkMessage::make(QStringLiteral("pclogin"), {QStringLiteral("01012345678")}).toText();
        // The single value goes to v1, and v2 to v8 are still written, each as an empty string.
        QCOMPARE(text, QStringLiteral("{\"cmd\":\"pclogin\",\"v1\":\"01012345678\",\"v2\":\"\",\"v3\":\"\","
                                      "\"v4\":\"\",\"v5\":\"\",\"v6\":\"\",\"v7\":\"\",\"v8\":\"\"}"));
    }

    // Every text survives the writer and a standard JSON reader, and our reader.
    void roundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("hangul") << QStringLiteral("상담 완료, 내일 다시 연락");
        QTest::newRow("quote") << QStringLiteral("그는 \"네\"라고 했다");
        QTest::newRow("backslash") << QStringLiteral("C:\\rec\\a.wav \\\"");
        QTest::newRow("crlf") << QStringLiteral("첫 줄\r\n둘째 줄\r\n");
        // Raw control characters are not allowed inside a JSON string, so the standard parser
        // check below passes only if the writer escapes them.
        QTest::newRow("controls") << QString(QChar(0x10)) + QChar(0x01) + QStringLiteral("\t끝");
        QTest::newRow("cp949-only") << QStringLiteral("똠방각하");
        // The emoji is a surrogate pair in the QString, so both halves must be written and read as
        // one character.
        QTest::newRow("emoji") << QStringLiteral("좋아요 😀");
    }
    void roundTrip() {
        QFETCH(QString, value);
        // The tested value is the third one, so it is looked up as v3 and field(3); the first two
        // values are fixed filler.
        const LinkMessage sent = LinkMessage::make(QStringLiteral("btncall"),
                                                   {QStringLiteral("A1001"), QStringLiteral("1"), value});
        const QString text = sent.toText();

        QJsonParseError error{};
        // Qt's own JSON reader confirms the output is standard JSON, independent of LinkCodec.
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc.object().value(QStringLiteral("v3")).toString(), value);

        const auto back = LinkCodec::read(text);
        QVERIFY(back);
        QCOMPARE(back->cmd, QStringLiteral("btncall"));
        QCOMPARE(back->field(3), value);
        // Writing the parsed message again must reproduce the text exactly, so reader and writer
        // agree on escapes and member order.
        QCOMPARE(back->toText(), text);
    }

    // Texts as a peer writes them: values as they stand (backslashes and raw
    // control characters unescaped) or as proper JSON. One message each.
    void peerTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("expected");
        // Written as they stand.
        QTest::newRow("raw path with \\u")
            << QStringLiteral("{\"cmd\":\"reqdata\",\"v2\":\"010\",\"v3\":\"D:\\users\\kim\"}") << 3
            << QStringLiteral("D:\\users\\kim");
        // A backslash-u followed by Hangul is not a valid escape, so the backslash and letter are
        // kept as written.
        QTest::newRow("raw \\u before hangul")
            << QStringLiteral("{\"cmd\":\"pclogin\",\"v1\":\"A1\",\"v2\":\"1\",\"v7\":\"홍\\u길동\"}") << 7
            << QStringLiteral("홍\\u길동");
        QTest::newRow("raw unknown escape")
            << QStringLiteral("{\"cmd\":\"reqdata\",\"v4\":\"C:\\dir\"}") << 4 << QStringLiteral("C:\\dir");
        // Only two hex digits follow backslash-u before the quote, so the sequence stays literal
        // instead of failing the message.
        QTest::newRow("raw short \\u")
            << QStringLiteral("{\"cmd\":\"reqdata\",\"v4\":\"\\u12\"}") << 4 << QStringLiteral("\\u12");
        // The value's last backslash comes right before its closing quote; the reader still ends
        // the value there and keeps the backslash, so v4 parses as a separate member.
        QTest::newRow("raw trailing backslash")
            << QStringLiteral("{\"cmd\":\"reqdata\",\"v3\":\"C:\\dir\\\",\"v4\":\"x\"}") << 3
            << QStringLiteral("C:\\dir\\");
        QTest::newRow("raw line breaks and tab")
            << QStringLiteral("{\"cmd\":\"reqdata\",\"v5\":\"첫줄\r\n둘째\t끝\"}") << 5
            << QStringLiteral("첫줄\r\n둘째\t끝");
        QTest::newRow("raw control character")
            << QStringLiteral("{\"cmd\":\"reqdata\",\"v5\":\"a\x01b\"}") << 5 << QStringLiteral("a\x01b");
        // Both at once: every standard escape is decoded next to a raw backslash.
        QTest::newRow("mixed")
            << QStringLiteral("{\"cmd\":\"reqdata\",\"v3\":\"a\\\"b\\\\c\\/d\\n\\r\\t\\b\\f "
                              "\\ud64d\\uAE38\\u0000\\ud83d\\ude00 C:\\dir\"}")
            << 3 << QStringLiteral("a\"b\\c/d\n\r\t\b\f 홍길") + QChar(0) + QStringLiteral("😀 C:\\dir");
        // Written as proper JSON.
        QTest::newRow("json escapes")
            << QStringLiteral("{\"cmd\":\"reqdata\",\"v3\":\"a\\\"b\\\\c\\/d\\n\\r\\t\\b\\f\"}") << 3
            << QStringLiteral("a\"b\\c/d\n\r\t\b\f");
        // The surrogate pair escapes decode to one emoji, and the zero escape yields a NUL
        // character inside the value without ending it.
        QTest::newRow("json \\u escapes")
            << QStringLiteral("{\"cmd\":\"reqdata\",\"v3\":\"\\ud64d\\uAE38\\u0000\\ud83d\\ude00\"}") << 3
            << QStringLiteral("홍길") + QChar(0) + QStringLiteral("😀");
        QTest::newRow("json escaped path")
            << QStringLiteral("{\"cmd\":\"reqdata\",\"v3\":\"D:\\\\users\\\\kim\"}") << 3
            << QStringLiteral("D:\\users\\kim");
        // Blanks around tokens are allowed, and cmd need not come first.
        QTest::newRow("json with spaces")
            << QStringLiteral(" { \"v2\" : \"1\" , \"cmd\" : \"login\" } ") << 2 << QStringLiteral("1");
    }
    void peerTexts() {
        QFETCH(QString, text);
        QFETCH(int, field);
        QFETCH(QString, expected);
        // read returns an empty optional on failure, so each row must parse and also yield a
        // non-empty command.
        const auto m = LinkCodec::read(text);
        QVERIFY(m);
        QVERIFY(!m->cmd.isEmpty());
        QCOMPARE(m->field(field), expected);
    }

    void badInput_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("not json") << QStringLiteral("hello");
        QTest::newRow("array") << QStringLiteral("[\"cmd\",\"idle\"]");
        QTest::newRow("string") << QStringLiteral("\"idle\"");
        QTest::newRow("truncated") << QStringLiteral("{\"cmd\":\"idle\"");
        // Without a closing quote the value never ends, so the message is rejected.
        QTest::newRow("unclosed value") << QStringLiteral("{\"cmd\":\"idle}");
        // Text after the closing brace rejects the whole message, although blanks alone there are
        // accepted.
        QTest::newRow("garbage after") << QStringLiteral("{\"cmd\":\"idle\"} x");
        QTest::newRow("missing colon") << QStringLiteral("{\"cmd\" \"idle\"}");
        // Mismatched brackets fail the message even inside a member that is never read.
        QTest::newRow("unbalanced array") << QStringLiteral("{\"cmd\":[1,2}");
    }
    void badInput() {
        QFETCH(QString, text);
        QVERIFY(!LinkCodec::read(text));
    }

    // Absent members and members of another type read as empty text.
    void missingAndMistypedFields() {
        // A number, an array and null all read as empty text, the unknown member is ignored, and
        // the message still parses even though cmd is empty.
        const auto m = LinkCodec::read(
            QStringLiteral("{\"v2\":1,\"cmd\":[\"offhook\"],\"v3\":null,\"v7\":\"이름\",\"extra\":\"x\"}"));
        QVERIFY(m);
        QCOMPARE(m->cmd, QString());
        QCOMPARE(m->field(2), QString());
        QCOMPARE(m->field(3), QString());
        QCOMPARE(m->field(7), QStringLiteral("이름"));
    }

    void hugeText() {
        const QString big = QStringLiteral("{\"cmd\":\"reqdata\",\"v3\":\"") +
                            QString(10 * 1024 * 1024, u'가') + QStringLiteral("\"}");
        const auto m = LinkCodec::read(big);
        QVERIFY(m);
        // Ten million characters in one value come back in full.
        QCOMPARE(m->field(3).size(), 10 * 1024 * 1024);
        // Ten million opening braces never close, so reading must fail.
        QVERIFY(!LinkCodec::read(QString(10 * 1024 * 1024, u'{')));
        // Deep nesting in a member that is not read is skipped without recursion.
        const QString deep = QStringLiteral("{\"x\":") + QString(1024 * 1024, u'[') +
                             QString(1024 * 1024, u']') + QStringLiteral(",\"cmd\":\"idle\"}");
        // value_or avoids dereferencing an empty optional if read fails, so a failure shows up as
        // a failed comparison.
        QCOMPARE(LinkCodec::read(deep).value_or(LinkMessage()).cmd, QStringLiteral("idle"));
    }
};

QTEST_APPLESS_MAIN(TestLinkCodec)
#include "test_link_codec.moc"
