// The simulator's window shows the last text message a console sent, with its
// recipient and kind, so the demo shows a message going out.
#include "PhoneSim.h"
#include "PhoneSimWindow.h"
#include "link/LinkMessage.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

class TestPhoneSimWindow : public QObject {
    Q_OBJECT

private slots:
    // A real PhoneSim is driven over a WebSocket while the test reads the window's widgets by
    // object name.
    void showsTheLastMessage() {
        PhoneSim sim;
        // Port 0 lets the system choose a free port, which sim.port() reads back for the URL.
        QVERIFY(sim.listen(0));
        PhoneSimWindow window(sim);
        window.show();
        auto* to = window.findChild<QLabel*>(QStringLiteral("lbMsgTo"));
        auto* kind = window.findChild<QLabel*>(QStringLiteral("lbMsgKind"));
        auto* text = window.findChild<QPlainTextEdit*>(QStringLiteral("mmMsgText"));
        auto* log = window.findChild<QPlainTextEdit*>(QStringLiteral("mmLog"));
        QVERIFY(to && kind && text && log);
        // "-" is shown before any message arrives.
        QCOMPARE(to->text(), QStringLiteral("-"));

        QWebSocket socket;
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(sim.port())));
        QVERIFY(connected.wait());
        // The fields are user code, recipient, kind and text, and the 0x10 in the text should come
        // out as a line break in the text box.
        socket.sendTextMessage(
            LinkMessage::make(QStringLiteral("reqsms"),
                              {QStringLiteral("A1001"), QStringLiteral("01012345678"), QStringLiteral("sms"),
                               QStringLiteral("안녕하세요") + QChar(0x10) + QStringLiteral("둘쨰날")})
                .toText());
        // The message arrives through the event loop, so QTRY_COMPARE polls until the recipient
        // updates.
        QTRY_COMPARE(to->text(), QStringLiteral("01012345678"));
        QCOMPARE(kind->text(), QStringLiteral("SMS (reqsms)"));
        QCOMPARE(text->toPlainText(), QStringLiteral("안녕하세요\n둘쨰날"));

        // A reqmms carries no kind field, so PhoneSim fills in "mms" and takes the text from the
        // third field.
        socket.sendTextMessage(LinkMessage::make(QStringLiteral("reqmms"),
                                                 {QStringLiteral("A1001"), QStringLiteral("0212345678"),
                                                  QStringLiteral("웻지감자")})
                                   .toText());
        QTRY_COMPARE(to->text(), QStringLiteral("0212345678"));
        QCOMPARE(kind->text(), QStringLiteral("MMS (reqmms)"));
        QCOMPARE(text->toPlainText(), QStringLiteral("웻지감자"));
        // This matches the note that PhoneSim emits for each message request.
        QVERIFY(
            log->toPlainText().contains(QStringLiteral("reqmms from A1001 to 0212345678 [mms]: 웻지감자")));
    }
};

QTEST_MAIN(TestPhoneSimWindow)
#include "test_phone_sim_window.moc"
