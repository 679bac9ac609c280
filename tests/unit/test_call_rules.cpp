// The button rule over (L, S, C, O, N, M), the mirrored call state, the call
// timer's text and the result-item request that answers a login.
#include "link/ButtonRules.h"
#include "link/CallState.h"
#include "link/CallStatus.h"
#include "link/ResultRequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// The enabled controls of a state, by short names, in a fixed order.
QString enabledNames(const ButtonStates& s) {
    QStringList names;
    // Pairs each flag with its short name; the array's order fixes the order of the names, which
    // the expected strings in buttonRule_data follow.
    const std::pair<bool, const char*> all[] = {
        {s.callStart, "start"},    {s.callBreak, "break"},   {s.callWorkout, "workout"},
        {s.callDial, "dial"},      {s.callHangup, "hangup"}, {s.phoneResults, "bn1-4"},
        {s.fixedResults, "bn5-6"}, {s.copyNumber, "copy"},   {s.clearNumber, "clear"},
        {s.phoneOn, "lamp"},       {s.sendMessage, "send"},  {s.fileOpen, "file"},
        {s.sendClear, "sendclear"}};
    for (const auto& [on, name] : all) {
        if (on)
            names.append(QString::fromLatin1(name));
    }
    // Joined with single spaces, so a state with no enabled control gives the empty string.
    return names.join(u' ');
}

} // namespace

// Qt Test runs each private slot as a test function; a slot with a _data twin runs once for each
// row the twin adds.
class TestCallRules : public QObject {
    Q_OBJECT

private slots:
    // C and O are int columns here and are cast to TCallStatus in buttonRule, since the table
    // holds plain numbers.
    void buttonRule_data() {
        QTest::addColumn<bool>("L");
        QTest::addColumn<bool>("S");
        QTest::addColumn<int>("C");
        QTest::addColumn<int>("O");
        QTest::addColumn<int>("N");
        QTest::addColumn<bool>("M");
        QTest::addColumn<QString>("enabled");
        // L S C O N M
        QTest::newRow("logged out, message kept") << false << false << 0 << 0 << 0 << true << "sendclear";
        QTest::newRow("logged out mid-call") << false << true << 2 << 1 << 13 << false << "";
        // With no number, start and copy are on; any number swaps them for clear.
        QTest::newRow("idle, no number")
            << true << false << 0 << 0 << 0 << false << "start workout copy lamp file";
        // 7 characters expects no dial and 8 expects dial, so the rule's dialling threshold lies
        // between them.
        QTest::newRow("idle, 7 characters")
            << true << false << 0 << 0 << 7 << false << "workout clear lamp file";
        QTest::newRow("idle, 8 characters")
            << true << false << 0 << 0 << 8 << false << "workout dial clear lamp file";
        // S true turns start into break and drops workout, compared with the idle rows.
        QTest::newRow("automatic dialling")
            << true << true << 0 << 0 << 13 << false << "break clear lamp file";
        QTest::newRow("automatic, calling")
            << true << true << 1 << 0 << 13 << false << "break hangup bn5-6 clear lamp file";
        // Against 'automatic, calling', S false drops break and M true adds sendclear.
        QTest::newRow("calling") << true << false << 1 << 0 << 13 << true
                                 << "hangup bn5-6 clear lamp file sendclear";
        QTest::newRow("connected without offhook")
            << true << false << 2 << 0 << 0 << false << "hangup bn1-4 copy lamp file";
        // After the end, O decides the result buttons: O=2 gives bn1-4 and send, O=1 gives bn5-6
        // (next row), O=0 gives neither.
        QTest::newRow("ended after connect")
            << true << false << 3 << 2 << 13 << true << "bn1-4 clear lamp send file sendclear";
        QTest::newRow("ended while calling")
            << true << false << 3 << 1 << 13 << false << "bn5-6 clear lamp file";
        QTest::newRow("ended, state before none")
            << true << false << 3 << 0 << 13 << false << "clear lamp file";
        QTest::newRow("idle with message")
            << true << false << 0 << 3 << 0 << true << "start workout copy lamp send file sendclear";
    }
    void buttonRule() {
        QFETCH(bool, L);
        QFETCH(bool, S);
        QFETCH(int, C);
        QFETCH(int, O);
        QFETCH(int, N);
        QFETCH(bool, M);
        QFETCH(QString, enabled);
        // The brace order must follow ButtonInputs' members L, S, C, O, N, M, the order the inputs
        // test below reads them in.
        const ButtonInputs in{L, S, static_cast<TCallStatus>(C), static_cast<TCallStatus>(O), N, M};
        QCOMPARE(enabledNames(ButtonRule(in)), enabled);
    }

    // A new state keeps the one before; the same state or flag again is no
    // change and says nothing, so a repeated report never moves OldCallStatus.
    void callStateSaysWhenItChanged() {
        CallState state;
        QSignalSpy changed(&state, &CallState::changed);
        QSignalSpy moved(&state, &CallState::callStatusChanged);

        QVERIFY(state.setCallStatus(csCalling));
        QVERIFY(state.setCallStatus(csConnected));
        // Setting the same status again returns false and emits nothing, so moved stays at 2 and
        // OldCallStatus stays csCalling.
        QVERIFY(!state.setCallStatus(csConnected));
        QCOMPARE(state.CallStatus, csConnected);
        QCOMPARE(state.OldCallStatus, csCalling);
        QCOMPARE(moved.count(), 2);
        QCOMPARE(moved.last().at(0).value<TCallStatus>(), csConnected);

        state.setPhoneLogin(true);
        state.setPhoneLogin(true);
        state.setPhoneStart(true);
        state.setPhoneStart(false);
        // 5 counts two status changes, one login change (the repeat is silent) and two start
        // flips.
        QCOMPARE(changed.count(), 5);

        // N and M come from the caller; L, S, C and O come from the state.
        const ButtonInputs in = state.inputs(13, true);
        QCOMPARE(in.L, true);
        QCOMPARE(in.S, false);
        QCOMPARE(in.C, csConnected);
        QCOMPARE(in.O, csCalling);
        QCOMPARE(in.N, 13);
        QCOMPARE(in.M, true);
    }

    void sec2Time_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("59") << qint64(59) << "00:00:59";
        QTest::newRow("an hour less one") << qint64(3599) << "00:59:59";
        // Hours do not wrap at 24: 90061 = 25*3600 + 60 + 1 gives 25:01:01.
        QTest::newRow("over a day, no wrap") << qint64(90061) << "25:01:01";
        QTest::newRow("negative reads 0") << qint64(-5) << "00:00:00";
    }
    void sec2Time() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(Sec2Time(seconds), text);
    }

    // The answer to a login is the empty request; members the relay added stay.
    void resultItemRequest_data() {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("answer");
        // cmd pcresult with v1 to v8 as empty strings, in that member order.
        const QString empty = QStringLiteral("{\"cmd\":\"pcresult\",\"v1\":\"\",\"v2\":\"\",\"v3\":\"\","
                                             "\"v4\":\"\",\"v5\":\"\",\"v6\":\"\",\"v7\":\"\",\"v8\":\"\"}");
        QTest::newRow("full login")
            << QStringLiteral("{\"cmd\":\"pclogin\",\"v1\":\"A1001\",\"v2\":\"1\",\"v3\":\"\",\"v4\":\"0\","
                              "\"v5\":\"\",\"v6\":\"1\",\"v7\":\"김민지\",\"v8\":\"\"}")
            << empty;
        QTest::newRow("short login") << QStringLiteral("{\"cmd\":\"pclogin\",\"v1\":\"A1001\",\"v2\":\"1\"}")
                                     << empty;
        // Members other than cmd and v1 to v8 are appended after v8, keeping the escaped quote in
        // to; chopped(1) drops the closing brace before they are added.
        QTest::newRow("extra members")
            << QStringLiteral("{\"v1\":\"A1\",\"cmd\":\"pclogin\",\"v2\":\"1\",\"id\":7,\"to\":\"p\\\"c\"}")
            << empty.chopped(1) + QStringLiteral(",\"id\":7,\"to\":\"p\\\"c\"}");
    }
    void resultItemRequest() {
        QFETCH(QString, received);
        QFETCH(QString, answer);
        const QJsonObject in = QJsonDocument::fromJson(received.toUtf8()).object();
        QVERIFY(!in.isEmpty());
        // Compared as text, so member order and escaping matter; it is then parsed to check it is
        // one JSON object.
        const QString text = ResultItemRequest(in);
        QCOMPARE(text, answer);
        QVERIFY(QJsonDocument::fromJson(text.toUtf8()).isObject());
    }
};

// QTEST_APPLESS_MAIN builds main without creating an application object.
QTEST_APPLESS_MAIN(TestCallRules)
#include "test_call_rules.moc"
