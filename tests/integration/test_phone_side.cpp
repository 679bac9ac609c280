// The phone simulator's reactions to a console, and its script commands, over
// a real WebSocket on loopback (no database: built-in customers, no rows).
#include "PhoneSim.h"
#include "SimScript.h"
#include "link/LinkMessage.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

namespace {

// "cmd|v1|v2..." items separated by ";", as link texts.
QStringList texts(const QString& script) {
    // An empty script gives an empty list, since empty items are skipped; the "unknown and junk"
    // row relies on this to expect no replies at all.
    QStringList out;
    for (const QString& item : script.split(u';', Qt::SkipEmptyParts)) {
        // Each item is trimmed so the space after ";" in the table rows does not become part of
        // the command name.
        const QStringList f = item.trimmed().split(u'|');
        LinkMessage m = LinkMessage::make(f.first());
        // Fields after the command fill v[0] onward, and anything past the eighth is dropped. For
        // example, "btncall|A1001|3|메모" gives cmd "btncall", v[0] "A1001", v[1] "3" and v[2] "메모".
        for (qsizetype i = 1; i < f.size() && i <= 8; ++i)
            m.v[static_cast<size_t>(i - 1)] = f.at(i);
        out.append(m.toText());
    }
    return out;
}

// This is the reqdata push for the first customer. Both the "automatic dialling" row and the
// script's "push" expect it word for word, and its first value is empty.
const QString kFirstCustomer = QStringLiteral(
    "reqdata||01055513377|정하늘|VIP고객|서울 마포구 월드컵북로 12길 8|인터넷+TV 결합 가입 고객");

} // namespace

class TestPhoneSide : public QObject {
    Q_OBJECT

    // Connects a console socket; the spy collects what the phone side sends.
    static void connectTo(QWebSocket& socket, const PhoneSim& sim) {
        // The spy exists before open() so a fast connected signal cannot be missed.
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(sim.port())));
        QVERIFY(connected.wait());
    }

    // Collects the first argument of each recorded signal (the text), in the order it arrived.
    static QStringList arrived(const QSignalSpy& spy) {
        QStringList out;
        for (const QList<QVariant>& args : spy)
            out.append(args.at(0).toString());
        return out;
    }

private slots:
    // "console" is what the test sends, in order. "phone" is the exact sequence the phone side
    // must send back.
    void reactions_data() {
        QTest::addColumn<QString>("console");
        QTest::addColumn<QString>("phone");
        QTest::newRow("result items") << "pcresult"
                                      << "pcresult|상담완료|재통화예약|관심없음|가입완료|0100";
        QTest::newRow("dial") << "call|A1001|010-1234-5678"
                              << "offhook";
        QTest::newRow("hang up button") << "call|A1001|0101234; btncall|A1001|hangup"
                                        << "offhook; idle";
        // A hangup with flag 1 drops the line to idle. The next row shows flag 0 brings no reply.
        QTest::newRow("result's hang-up, flag 1") << "call|A1001|0101234; hangup|A1001|1"
                                                  << "offhook; idle";
        QTest::newRow("result's hang-up, flag 0") << "call|A1001|0101234; hangup|A1001|0"
                                                  << "offhook";
        QTest::newRow("result during a call") << "call|A1001|0101234; hangup|A1001|0; btncall|A1001|3|메모"
                                              << "offhook; idle; updateresult";
        QTest::newRow("result after the call") << "call|A1001|0101234; hangup|A1001|1; btncall|A1001|2|"
                                               << "offhook; idle; updateresult";
        QTest::newRow("automatic dialling")
            << "btncall|A1001|A" << QStringLiteral("start; ") + kFirstCustomer + QStringLiteral("; offhook");
        QTest::newRow("stop") << "btncall|A1001|C"
                              << "break";
        // After "workout" the phone side ignores a later call, so no offhook follows.
        QTest::newRow("end of work, then no call") << "btncall|A1001|B; call|A1001|0101234"
                                                   << "workout";
        // While the line is busy a second call gets no second offhook.
        QTest::newRow("busy line takes no call") << "call|A1001|0101234; call|A1001|0109999"
                                                 << "offhook";
        // "CALL" differs from "call" only by case and still gets no answer.
        QTest::newRow("unknown and junk") << "CALL|A1001|0101234; nosuch"
                                          << "";
    }
    void reactions() {
        QFETCH(QString, console);
        QFETCH(QString, phone);
        PhoneSim::Options options;
        // With -1 none of the rows expects "connect" after "offhook", so the customer never
        // answers here. A zero dial delay lets automatic dialling go off-hook at once.
        options.connectDelayMs = -1;
        options.autoDialDelayMs = 0;
        PhoneSim sim(options);
        QVERIFY(sim.listen(0));
        QWebSocket socket;
        connectTo(socket, sim);
        QSignalSpy spy(&socket, &QWebSocket::textMessageReceived);
        for (const QString& t : texts(console))
            socket.sendTextMessage(t);
        const QStringList expected = texts(phone);
        // Waiting until every console text is recorded keeps a row that expects nothing from
        // passing before the replies could have come.
        QTRY_COMPARE(sim.received().size(), texts(console).size());
        QTRY_COMPARE(spy.size(), expected.size());
        // The 30 ms pause lets any extra, late message reach the spy before the exact comparison.
        QTest::qWait(30); // nothing more follows
        QCOMPARE(arrived(spy), expected);
    }

    // The customer answers after the delay; the talk ends with the result.
    void answersAfterTheDelay() {
        PhoneSim::Options options;
        options.connectDelayMs = 20;
        PhoneSim sim(options);
        QVERIFY(sim.listen(0));
        QWebSocket socket;
        connectTo(socket, sim);
        QSignalSpy spy(&socket, &QWebSocket::textMessageReceived);
        // With a 20 ms connect delay, "connect" follows "offhook" and leaves the line talking on
        // the dialled number.
        socket.sendTextMessage(texts(QStringLiteral("call|A1001|0101234")).first());
        QTRY_COMPARE(arrived(spy), texts(QStringLiteral("offhook; connect")));
        QCOMPARE(sim.line(), PhoneSim::Line::Talking);
        QCOMPARE(sim.lineNumber(), QStringLiteral("0101234"));
    }

    void script() {
        PhoneSim sim;
        QVERIFY(sim.listen(0));
        QWebSocket socket;
        connectTo(socket, sim);
        // The push only reaches sockets the simulator already counts, so the test waits for the
        // connection first.
        QTRY_COMPARE(sim.connectionCount(), 1);
        QSignalSpy spy(&socket, &QWebSocket::textMessageReceived);
        SimScript script(sim);
        QSignalSpy errors(&script, &SimScript::error);
        QSignalSpy finished(&script, &SimScript::finished);
        const QString raw = QStringLiteral("{\"cmd\":\"idle\",\"extra\":1}");
        // The comment line is skipped. "bogus" raises the single error. "quit" ends the script, so
        // the last "push" is never sent.
        script.run({QStringLiteral("# a comment"), QStringLiteral("push"), QStringLiteral("logout"),
                    QStringLiteral("wait 20"), QStringLiteral("login"), QStringLiteral("dial 0212345678"),
                    QStringLiteral("answer"), QStringLiteral("hangup"), QStringLiteral("ring 0317778899"),
                    QStringLiteral("sms 01055513377 내일 통화 가능"), QStringLiteral("send ") + raw,
                    QStringLiteral("bogus"), QStringLiteral("quit"), QStringLiteral("push")});
        // run() returns while the 20 ms wait still holds the rest of the script.
        QVERIFY(!script.idle()); // held by the wait
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(errors.size(), 1);
        QStringList expected =
            texts(kFirstCustomer + QStringLiteral("; login||0; login||1; offhook; connect; idle; ring; sms"));
        // "send" forwards its text unchanged, extra member included, so it is appended raw rather
        // than built by texts().
        expected.append(raw);
        QTRY_COMPARE(arrived(spy), expected);
        QTest::qWait(30); // nothing after "quit"
        QCOMPARE(spy.size(), expected.size());
    }
};

QTEST_GUILESS_MAIN(TestPhoneSide)
#include "test_phone_side.moc"
