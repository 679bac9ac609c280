// Link messages per second: the codec alone, against Qt's JSON parser as the
// reference, and whole messages through the main window's handler (parse,
// dispatch, state and button update) offscreen.
#include "app/Main.h"
#include "link/LinkMessage.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/MessagePanel.h"
#include "panels/TopBar.h"
#include "support/TestPlatform.h"
#include "util/AgentSession.h"

#include <QApplication>
#include <QJsonDocument>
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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
