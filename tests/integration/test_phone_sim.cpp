// The phone simulator as a console sees it: over a real WebSocket on loopback.
#include "PhoneSim.h"
#include "link/LinkMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

class TestPhoneSim : public QObject {
    Q_OBJECT

private:
    // The spy is made before open() so the connected signal cannot slip past it.
    static void connectTo(QWebSocket& socket, const PhoneSim& sim) {
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(sim.port())));
        QVERIFY(connected.wait());
    }

private slots:
    // The quote inside the second name checks that the answer is still valid JSON when a value
    // needs escaping.
    void answersLogin_data() {
        QTest::addColumn<QString>("ucode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("phoneLogin");
        QTest::newRow("phone app logged in") << QStringLiteral("A1001") << QStringLiteral("김민지") << true;
        QTest::newRow("phone app logged out") << QStringLiteral("B77") << QStringLiteral("오\"세영") << false;
    }

    // The answer is an accepted "pclogin" with all nine members, read by a
    // standard JSON parser, and the console's text is recorded as sent.
    void answersLogin() {
        QFETCH(QString, ucode);
        QFETCH(QString, name);
        QFETCH(bool, phoneLogin);

        // The options are filled in order from user code, name and the phone-login flag.
        PhoneSim sim({ucode, name, phoneLogin});
        // Port 0 lets the system pick a free port, which port() then reports as non-zero.
        QVERIFY2(sim.listen(0), qPrintable(sim.errorString()));
        QVERIFY(sim.port() != 0);

        QWebSocket socket;
        connectTo(socket, sim);
        QSignalSpy answers(&socket, &QWebSocket::textMessageReceived);
        const QString login =
            LinkMessage::make(QStringLiteral("pclogin"), {QStringLiteral("01012345678")}).toText();
        socket.sendTextMessage(login);
        QVERIFY(answers.wait());

        // Recording may lag behind the answer, so this retries until the sent text shows up.
        QTRY_COMPARE(sim.received(), QStringList{login});
        const QJsonDocument doc = QJsonDocument::fromJson(answers.at(0).at(0).toString().toUtf8());
        QVERIFY(doc.isObject());
        const QJsonObject answer = doc.object();
        // Index 0 is the command, and v1 to v8 follow: user code, "1", empty, "0", empty, the
        // login flag as "1"/"0", the name, and empty.
        const QStringList expected = {QStringLiteral("pclogin"),
                                      ucode,
                                      QStringLiteral("1"),
                                      QString(),
                                      QStringLiteral("0"),
                                      QString(),
                                      phoneLogin ? QStringLiteral("1") : QStringLiteral("0"),
                                      name,
                                      QString()};
        // Exactly nine members, so the answer carries no extra keys beyond cmd and v1 to v8.
        QCOMPARE(answer.size(), 9);
        for (int i = 0; i < 9; ++i) {
            // Index 0 maps to "cmd", and index i maps to "v" followed by i, e.g. 3 gives "v3".
            const QString key = i == 0 ? QStringLiteral("cmd") : QStringLiteral("v%1").arg(i);
            QVERIFY2(answer.value(key).isString(), qPrintable(key));
            QCOMPARE(answer.value(key).toString(), expected.at(i));
        }
    }

    // Tests push messages to the console and cut the link through these two.
    void pushesTextAndDropsTheLink() {
        PhoneSim sim;
        QVERIFY(sim.listen(0));
        QWebSocket first;
        QWebSocket second;
        connectTo(first, sim);
        connectTo(second, sim);
        // Both sockets must be counted before sendToAll, or one might miss the push.
        QTRY_COMPARE(sim.connectionCount(), 2);

        QSignalSpy firstTexts(&first, &QWebSocket::textMessageReceived);
        QSignalSpy secondTexts(&second, &QWebSocket::textMessageReceived);
        // A quote, a newline and Hangul check that every client gets the text byte for byte, not
        // re-encoded.
        const QString text =
            LinkMessage::make(QStringLiteral("reqdata"), {QString(), QStringLiteral("01012345678"),
                                                          QStringLiteral("정하늘 \"VIP\"\n똠")})
                .toText();
        sim.sendToAll(text);
        QTRY_COMPARE(firstTexts.size(), 1);
        QTRY_COMPARE(secondTexts.size(), 1);
        QCOMPARE(firstTexts.at(0).at(0).toString(), text);
        QCOMPARE(secondTexts.at(0).at(0).toString(), text);

        QSignalSpy firstGone(&first, &QWebSocket::disconnected);
        QSignalSpy secondGone(&second, &QWebSocket::disconnected);
        // Every open socket is closed, and the count only falls to zero once both disconnects have
        // been handled.
        sim.dropConnections();
        QTRY_COMPARE(firstGone.size(), 1);
        QTRY_COMPARE(secondGone.size(), 1);
        QTRY_COMPARE(sim.connectionCount(), 0);
    }

    // Text message requests are recorded with recipient, kind and text, and
    // noted for the log, whether or not the simulator reacts.
    void recordsTextMessages_data() {
        // Both rows must record the same messages and notes. Only the simulator's own reactions
        // may differ.
        QTest::addColumn<bool>("react");
        QTest::newRow("reacting") << true;
        QTest::newRow("recording only") << false;
    }
    void recordsTextMessages() {
        QFETCH(bool, react);
        PhoneSim::Options options;
        options.react = react;
        PhoneSim sim(options);
        QVERIFY(sim.listen(0));
        // Spies are attached before connecting so no early note or message is lost.
        QSignalSpy notes(&sim, &PhoneSim::note);
        QSignalSpy arrived(&sim, &PhoneSim::messageReceived);
        QWebSocket socket;
        connectTo(socket, sim);
        // QChar(0x10) is kept as-is in the recorded text. shownText() turns it into "\n", as the
        // check below shows.
        const QString lineBreak(QChar(0x10));
        socket.sendTextMessage(
            LinkMessage::make(QStringLiteral("reqsms"),
                              {QStringLiteral("A1001"), QStringLiteral("01012345678"), QStringLiteral("lms"),
                               QStringLiteral("웻지감자") + lineBreak + QStringLiteral("둘쨰날 \"예\"")})
                .toText());
        // reqmms passes no kind, yet it is recorded as "mms", and its third value becomes the
        // text.
        socket.sendTextMessage(LinkMessage::make(QStringLiteral("reqmms"),
                                                 {QStringLiteral("A1001"), QStringLiteral("0212345678"),
                                                  QStringLiteral("사진 없이")})
                                   .toText());
        // Waits on the messageReceived signal so that messages() already holds both entries.
        QTRY_COMPARE(arrived.size(), 2);
        const QList<SimMessage> messages = sim.messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).cmd, QStringLiteral("reqsms"));
        QCOMPARE(messages.at(0).userCode, QStringLiteral("A1001"));
        QCOMPARE(messages.at(0).recipient, QStringLiteral("01012345678"));
        QCOMPARE(messages.at(0).kind, QStringLiteral("lms"));
        QCOMPARE(messages.at(0).text,
                 QStringLiteral("웻지감자") + lineBreak + QStringLiteral("둘쨰날 \"예\""));
        QCOMPARE(messages.at(0).shownText(), QStringLiteral("웻지감자\n둘쨰날 \"예\""));
        QCOMPARE(messages.at(1).kind, QStringLiteral("mms"));
        QCOMPARE(messages.at(1).recipient, QStringLiteral("0212345678"));
        QCOMPARE(messages.at(1).text, QStringLiteral("사진 없이"));
        QStringList noted;
        // The notes are joined into the failure message so a mismatch shows every note that was
        // emitted.
        for (const QList<QVariant>& n : std::as_const(notes))
            noted << n.at(0).toString();
        // filter() matches substrings, and exactly one note per request must contain command,
        // sender, recipient, kind and text start.
        QVERIFY2(noted.filter(QStringLiteral("reqsms from A1001 to 01012345678 [lms]: 웻지감자")).size() == 1,
                 qPrintable(noted.join(u'|')));
        QVERIFY2(noted.filter(QStringLiteral("reqmms from A1001 to 0212345678 [mms]: 사진 없이")).size() == 1,
                 qPrintable(noted.join(u'|')));
    }
};

QTEST_GUILESS_MAIN(TestPhoneSim)
#include "test_phone_sim.moc"
