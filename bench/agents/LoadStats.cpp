/*
 * Turns what LoadStats gathers during a run into text. failed and cutOff record events, and
 * percentile ranks samples. report merges latencies and failures per statement kind into a
 * Markdown table, followed by totals, counters, the first error of each kind and the spread of
 * cut-offs. timeline groups completion marks into per-second rates. Nothing is ever reset, so one
 * object covers one run.
 */
#include "LoadStats.h"

#include <algorithm>
#include <cmath>

// Every failure is counted, but only the first message of each kind is kept; later messages are
// dropped.
void LoadStats::failed(const QString& kind, const QString& error) {
    ++m_failures[kind];
    if (!m_firstError.contains(kind))
        m_firstError[kind] = error;
}

void LoadStats::cutOff(double ms) {
    m_cutOffs.push_back(ms);
}

// values is taken by copy, so sorting leaves the caller's data untouched. Example with 10 values:
// p = 50 gives rank 5, the fifth smallest, and p = 99 gives ceil(9.9) = 10, the maximum. The clamp
// maps p = 0 to the smallest, and empty input gives 0.
double LoadStats::percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank.
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

int LoadStats::errors() const {
    // Sums the failures of all kinds, warm-up kinds included.
    int n = 0;
    for (const auto& [kind, count] : m_failures)
        n += count;
    return n;
}

QString LoadStats::report(double seconds) const {
    QString out = QStringLiteral("| statement | done | per s | p50 ms | p99 ms | max ms | errors |\n"
                                 "|---|---:|---:|---:|---:|---:|---:|\n");
    std::map<QString, int> kinds;
    // kinds is the union of kinds with latencies and kinds with failures, so a kind that only
    // failed still gets a row. The map orders the rows by name.
    for (const auto& [kind, values] : m_latencies)
        kinds[kind] = 0;
    for (const auto& [kind, count] : m_failures)
        kinds[kind] = 0;
    std::size_t total = 0;
    for (const auto& [kind, unused] : kinds) {
        const auto it = m_latencies.find(kind);
        const std::vector<double> values = it == m_latencies.end() ? std::vector<double>{} : it->second;
        const auto failures = m_failures.find(kind);
        // Warm-up kinds stay in the table but are left out of the total and show "-" instead of a
        // rate.
        const bool warmUp = kind.endsWith(QStringLiteral(" (warm-up)"));
        if (!warmUp)
            total += values.size();
        const double maximum = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
        out += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 |\n")
                   .arg(kind)
                   .arg(values.size())
                   .arg(warmUp ? QStringLiteral("-") : QString::number(static_cast<double>(values.size()) / seconds, 'f', 1))
                   .arg(percentile(values, 50), 0, 'f', 1)
                   .arg(percentile(values, 99), 0, 'f', 1)
                   .arg(maximum, 0, 'f', 1)
                   .arg(failures == m_failures.end() ? 0 : failures->second);
    }
    out += QStringLiteral("\nstatements: %1 in %2 s = %3 per s; errors: %4\n")
               .arg(total)
               .arg(seconds, 0, 'f', 1)
               .arg(static_cast<double>(total) / seconds, 0, 'f', 1)
               .arg(errors());
    for (const auto& [what, count] : m_counts)
        out += QStringLiteral("%1: %2\n").arg(what).arg(count);
    // Line breaks in an error become spaces and the text is cut to 300 characters, to keep one
    // line per kind.
    for (const auto& [kind, error] : m_firstError)
        out += QStringLiteral("first error of %1: %2\n").arg(kind, QString(error).replace(u'\n', u' ').left(300));
    // The cut-off line appears only when some agent was cut off at least once.
    if (!m_cutOffs.empty())
        out += QStringLiteral("agents cut off: %1 times, longest %2 ms, median %3 ms\n")
                   .arg(m_cutOffs.size())
                   .arg(*std::max_element(m_cutOffs.begin(), m_cutOffs.end()), 0, 'f', 0)
                   .arg(percentile(m_cutOffs, 50), 0, 'f', 0);
    return out;
}

QString LoadStats::timeline(qint64 windowMs) const {
    std::map<qint64, int> perWindow;
    // Each mark falls into window at / windowMs. Example: windowMs = 5000 and 120 marks between
    // 10000 and 14999 ms give "t=10s: 24/s". Windows with no marks are left out rather than
    // printed as zero.
    for (const qint64 at : m_doneAt)
        ++perWindow[at / windowMs];
    QString out;
    for (const auto& [window, count] : perWindow)
        out += QStringLiteral("t=%1s: %2/s\n")
                   .arg(static_cast<double>(window * windowMs) / 1000.0, 0, 'f', 0)
                   .arg(static_cast<double>(count) * 1000.0 / static_cast<double>(windowMs), 0, 'f', 0);
    return out;
}
