// The floor under every window-lateness figure: how late a 20 ms timer fires
// in an event loop that does nothing else, with N threads spinning beside it.
//
//   build-bench/bench/bench_idle_timer [BUSY_THREADS [SECONDS]]      defaults 0 and 20
//
// The same probe as bench_window's (a precise QTimer every 20 ms, the delay
// past its due time), so the window's figures can be read against what the
// machine gives an event loop with no work at all.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int busy = argc > 1 ? std::atoi(argv[1]) : 0;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 20;
    constexpr int kIntervalMs = 20;

    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (int i = 0; i < busy; ++i)
        spinners.emplace_back([&stop] {
            volatile unsigned long sum = 0;
            while (!stop.load(std::memory_order_relaxed))
                sum = sum + 1;
        });

    QElapsedTimer clock;
    clock.start();
    std::vector<double> late;
    double due = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, &app, [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (due > 0)
            late.push_back(std::max(0.0, now - due));
        due = now + kIntervalMs;
        if (now > seconds * 1000.0)
            app.quit();
    });
    probe.start(kIntervalMs);
    app.exec();
    stop = true;
    for (std::thread& t : spinners)
        t.join();
    if (late.empty())
        return 1;
    std::sort(late.begin(), late.end());
    std::printf("busy threads %d: %zu ticks, lateness p50 %.2f, p99 %.2f, max %.2f ms\n", busy, late.size(),
                late[late.size() / 2], late[late.size() * 99 / 100], late.back());
    return 0;
}
