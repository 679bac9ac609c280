#pragma once

#include <QFile>
#include <QString>

// A log file that never grows past a bound: when the next line would take it
// over `maxBytes`, it becomes "<path>.1" (the one before is dropped) and a new
// file begins. Lines are written as UTF-8, each ending in a line feed, and
// flushed at once, so that a log survives the program ending abruptly.
class RotatingLog {
public:
    static constexpr qint64 kDefaultMaxBytes = 1024 * 1024;

    explicit RotatingLog(QString path, qint64 maxBytes = kDefaultMaxBytes);

    QString path() const { return m_path; }
    // Appends one line; a file that cannot be written loses the line quietly
    // (the log must never stop the console).
    void append(const QString& line);

private:
    bool openFile();
    void rotate();

    QString m_path;
    qint64 m_maxBytes;
    QFile m_file;
};
