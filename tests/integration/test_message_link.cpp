// Text message requests over a real WebSocket: what the console's link client
// writes is what the phone side reads, line breaks and rare syllables included.
#include "PhoneSim.h"
#include "link/LinkClient.h"
#include "link/TextMessage.h"

#include <QSignalSpy>
#include <QTest>

// Each run starts a phone simulator on a free port, connects a link client to it, and checks field
// by field what the simulator read.
class TestMessageLink : public QObject {
    Q_OBJECT

private slots:
    void requestsArriveWhole() {
        PhoneSim::Options options;
        options.react = false;
        PhoneSim sim(options);
        // Port 0 lets the simulator take any free port, which port() then reports to the client.
        QVERIFY2(sim.listen(0), qPrintable(sim.errorString()));
        LinkClient client;
        client.setHost(QStringLiteral("127.0.0.1"));
        client.setPort(sim.port());
        QSignalSpy connected(&client, &LinkClient::connected);
        client.activate();
        // Writes are made only after the client reports it is connected.
        QVERIFY(connected.wait());

        const QString ga = QStringLiteral("가");
        struct Case {
            QString box;
            bool mms;
            QString kind;
            QString sent;
        };
        // A line break in the box reaches the phone side as this character, not as '\n'.
        const QString lb(QChar(0x10));
        // Each case gives the box text, whether it goes as MMS, and the kind and text the phone
        // should read. With 69 syllables and a break the kind is "sms"; with 71 characters it is
        // "lms". Outer blanks and blank lines are dropped and inner breaks kept. A box of only
        // spaces sends empty text.
        const QList<Case> cases = {
            {ga.repeated(35) + u'\n' + ga.repeated(34), false, QStringLiteral("sms"),
             ga.repeated(35) + lb + ga.repeated(34)},
            {ga.repeated(70) + u'!', false, QStringLiteral("lms"), ga.repeated(70) + u'!'},
            {QStringLiteral("\n  웻지감자 \"할인\" \\\n둘쨰날\t\n\n"), false, QStringLiteral("sms"),
             QStringLiteral("웻지감자 \"할인\" \\") + lb + QStringLiteral("둘쨰날")},
            {QStringLiteral("   "), true, QStringLiteral("mms"), QString()},
            {QStringLiteral("사진은 따로\n보냅니다 😀"), true, QStringLiteral("mms"),
             QStringLiteral("사진은 따로") + lb + QStringLiteral("보냅니다 😀")},
        };
        for (const Case& c : cases) {
            const LinkMessage m = c.mms ? TextMessage::mmsRequest(QStringLiteral("A1001"),
                                                                  QStringLiteral("010-4938-2716"), c.box)
                                        : TextMessage::smsRequest(QStringLiteral("A1001"),
                                                                  QStringLiteral("010-4938-2716"), c.box);
            client.write(m.toText());
        }
        // All five are written before any check, so this polls until every one has arrived, in
        // order.
        QTRY_COMPARE(sim.messages().size(), cases.size());
        for (qsizetype i = 0; i < cases.size(); ++i) {
            const SimMessage& got = sim.messages().at(i);
            QCOMPARE(got.cmd, cases.at(i).mms ? QStringLiteral("reqmms") : QStringLiteral("reqsms"));
            QCOMPARE(got.userCode, QStringLiteral("A1001"));
            // The hyphens of the recipient's number do not reach the phone.
            QCOMPARE(got.recipient, QStringLiteral("01049382716"));
            QCOMPARE(got.kind, cases.at(i).kind);
            QCOMPARE(got.text, cases.at(i).sent);
        }
        client.deactivate();
    }
};

QTEST_GUILESS_MAIN(TestMessageLink)
#include "test_message_link.moc"
