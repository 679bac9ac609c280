#include "link/LinkMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TestLinkCodec : public QObject {
    Q_OBJECT

private slots:
    void emptyRequestIsExact() {
        QCOMPARE(LinkMessage::make(QStringLiteral("pcresult")).toText(),
                 QStringLiteral("{\"cmd\":\"pcresult\",\"v1\":\"\",\"v2\":\"\",\"v3\":\"\",\"v4\":\"\","
                                "\"v5\":\"\",\"v6\":\"\",\"v7\":\"\",\"v8\":\"\"}"));
    }

    void membersInOrder() {
        const QString text =
            LinkMessage::make(QStringLiteral("pclogin"), {QStringLiteral("01012345678")}).toText();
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
        QTest::newRow("controls") << QString(QChar(0x10)) + QChar(0x01) + QStringLiteral("\t끝");
        QTest::newRow("cp949-only") << QStringLiteral("똠방각하");
        QTest::newRow("emoji") << QStringLiteral("좋아요 😀");
    }
    void roundTrip() {
        QFETCH(QString, value);
        const LinkMessage sent = LinkMessage::make(QStringLiteral("btncall"),
                                                   {QStringLiteral("A1001"), QStringLiteral("1"), value});
        const QString text = sent.toText();

        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc.object().value(QStringLiteral("v3")).toString(), value);

        const auto back = LinkCodec::read(text);
        QVERIFY(back);
        QCOMPARE(back->cmd, QStringLiteral("btncall"));
        QCOMPARE(back->field(3), value);
        QCOMPARE(back->toText(), text);
    }

    void badInput_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("not json") << QStringLiteral("hello");
        QTest::newRow("array") << QStringLiteral("[\"cmd\",\"idle\"]");
        QTest::newRow("string") << QStringLiteral("\"idle\"");
        QTest::newRow("truncated") << QStringLiteral("{\"cmd\":\"idle\"");
    }
    void badInput() {
        QFETCH(QString, text);
        QVERIFY(!LinkCodec::read(text));
    }

    // Absent members and members of another type read as empty text.
    void missingAndMistypedFields() {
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
        QCOMPARE(m->field(3).size(), 10 * 1024 * 1024);
        QVERIFY(!LinkCodec::read(QString(10 * 1024 * 1024, u'{')));
    }
};

QTEST_APPLESS_MAIN(TestLinkCodec)
#include "test_link_codec.moc"
