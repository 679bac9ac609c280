// Link messages per second: the codec alone, against Qt's JSON parser as the
// reference, whole messages through the main window's handler (parse,
// dispatch, state and button update) offscreen, and the same reports sent by a
// real WebSocket peer on 127.0.0.1 (standing where the relay stands) to a shown
// main window whose link client is connected to it.
#include "app/Main.h"
#include "link/LinkMessage.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/MessagePanel.h"
#include "panels/TopBar.h"
#include "support/TestPlatform.h"
#include "util/AgentSession.h"

#include "link/LinkClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QWebSocket>
#include <QWebSocketServer>
#include <benchmark/benchmark.h>

namespace {

const QString kReport = LinkMessage::make(QStringLiteral("connect")).toText();
const QString kCustomer =
    LinkMessage::make(QStringLiteral("reqdata"),
                      {QString(), QStringLiteral("01055513377"), QStringLiteral("정하늘"),
                       QStringLiteral("VIP고객"), QStringLiteral("서울 마포구 월드컵북로 12길 8"),
                       QStringLiteral("인터넷+TV 결합 가입 고객")})
        .toText();

void jsonParseOnly(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(kCustomer.toUtf8()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(jsonParseOnly);

void codecRead(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LinkCodec::read(kCustomer));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(codecRead);

void codecWrite(benchmark::State& state) {
    const LinkMessage m = *LinkCodec::read(kCustomer);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.toText());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(codecWrite);

// Alternating state reports, so every message changes the state and the buttons.
void windowStateReports(benchmark::State& state) {
    TestPlatform platform;
    AgentSession session;
    TfmMain main(session);
    main.callState().setPhoneLogin(true);
    const QString reports[2] = {kReport, LinkMessage::make(QStringLiteral("idle")).toText()};
    int i = 0;
    for (auto _ : state)
        main.WSClientMessage(nullptr, reports[i++ & 1]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(windowStateReports);

void windowCustomerRecords(benchmark::State& state) {
    TestPlatform platform;
    AgentSession session;
    TfmMain main(session);
    for (auto _ : state)
        main.WSClientMessage(nullptr, kCustomer);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(windowCustomerRecords);

// The relay's side of the link: a WebSocket server on a free port of
// 127.0.0.1. Each iteration sends a batch of alternating state reports and
// runs the event loop until the window has handled the last of them (socket
// reads, frame decoding, handler, button rules and the repaints they ask for).
void windowSocketReports(benchmark::State& state) {
    constexpr int kBatch = 1000;
    TestPlatform platform;
    QWebSocketServer relay(QStringLiteral("relay"), QWebSocketServer::NonSecureMode);
    if (!relay.listen(QHostAddress::LocalHost, 0))
        return state.SkipWithError("the relay cannot listen");
    qputenv("QUORVEL_LINK_PORT", QByteArray::number(relay.serverPort()));
    AgentSession session;
    session.MyHost = QStringLiteral("127.0.0.1");
    session.MyPhone = QStringLiteral("01012345678");
    TfmMain main(session);
    main.show();
    main.callState().setPhoneLogin(true);
    long long handled = 0;
    QObject::connect(main.linkClient(), &LinkClient::messageReceived, [&handled] { ++handled; });
    main.StartWebSocketSClient();
    QWebSocket* phone = nullptr;
    QElapsedTimer waited;
    waited.start();
    while (!(phone = relay.nextPendingConnection()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!phone)
        return state.SkipWithError("the window's link client did not connect");
    // Let the console's login arrive and settle before timing.
    waited.restart();
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QString reports[2] = {kReport, LinkMessage::make(QStringLiteral("idle")).toText()};
    for (auto _ : state) {
        const long long target = handled + kBatch;
        for (int i = 0; i < kBatch; ++i)
            phone->sendTextMessage(reports[i & 1]);
        while (handled < target)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    phone->close();
}
BENCHMARK(windowSocketReports)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
