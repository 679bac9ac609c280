#pragma once

#include <QElapsedTimer>
#include <QString>

#include <map>
#include <vector>

// What the simulated agents saw: for every kind of statement the client-side
// latency of each one that succeeded, and the failures; per agent the longest
// stretch it was cut off (from the start of a failing statement to the end of
// its next successful one).
class LoadStats {
public:
    LoadStats() { m_clock.start(); }

    qint64 now() const { return m_clock.elapsed(); }
    double preciseMs() const { return static_cast<double>(m_clock.nsecsElapsed()) / 1e6; }
    // Statements that end before `ms` of the run (the sign-ins and the
    // warm-up) are booked apart, as "(warm-up)" kinds; failures always count.
    void measureFrom(qint64 ms) { m_measureFrom = ms; }
    void succeeded(const QString& kind, double ms) {
        m_latencies[now() >= m_measureFrom ? kind : kind + QStringLiteral(" (warm-up)")].push_back(ms);
    }
    void failed(const QString& kind, const QString& error);
    void cutOff(double ms);
    // Something seen that is neither a latency nor an error.
    void counted(const QString& what) { ++m_counts[what]; }
    // Statements done within [from, to) ms of the run, per second, for the dip.
    void mark(qint64 at) { m_doneAt.push_back(at); }

    // The report as Markdown tables, over `seconds` of load.
    QString report(double seconds) const;
    int errors() const;
    // Statements per second in windows of `windowMs`, as "t=..s: n/s" lines.
    QString timeline(qint64 windowMs) const;

    static double percentile(std::vector<double> values, double p);

private:
    QElapsedTimer m_clock;
    qint64 m_measureFrom = 0;
    std::map<QString, std::vector<double>> m_latencies;
    std::map<QString, int> m_failures;
    std::map<QString, int> m_counts;
    std::map<QString, QString> m_firstError;
    std::vector<double> m_cutOffs;
    std::vector<qint64> m_doneAt;
};
