#pragma once

#include <QDateTime>
#include <QString>

// When a log line is shown in a text box again. A peer that keeps sending
// the same fault would otherwise fill the box, and memory, with one line per
// message: the same text is not shown again while its line is still the
// box's last line and was shown less than kRepeatSeconds ago.
namespace LogRepeat {

constexpr qint64 kRepeatSeconds = 5;

// The line last shown: its text (without the time stamp), the whole line as
// it went into the box, and when.
struct Shown {
    QString text;
    QString line;
    QDateTime at;
};

inline bool isRepeat(const Shown& last, const QString& boxLastLine, const QString& text,
                     const QDateTime& now) {
    if (last.line.isEmpty() || text != last.text || boxLastLine != last.line)
        return false;
    const qint64 since = last.at.secsTo(now);
    return since >= 0 && since < kRepeatSeconds; // a clock set back shows it again
}

} // namespace LogRepeat
