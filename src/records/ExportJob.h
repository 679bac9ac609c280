#pragma once

#include "records/XlsxExport.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

// Writes one workbook on a thread of its own, so that the window goes on
// while a large table is written. The table's cell function runs on that
// thread: it must read only what it owns (a copy of the rows), never a
// record set or a widget. Progress and the end are told on the thread the
// job lives on.
class ExportJob : public QObject {
    Q_OBJECT
public:
    explicit ExportJob(QObject* parent = nullptr);
    // Stops a write still running and waits for its thread; the target file
    // is left as it was.
    ~ExportJob() override;

    // Starts writing `table` to `path`; false when a write already runs.
    bool start(const QString& path, XlsxExport::Table table);
    // Asks the running write to stop; finished() follows with `cancelled`.
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    // The share of the rows written, 0..100, each value once.
    void progressed(int percent);
    // The write ended: `error` empty and `written.cancelled` false on success.
    void finished(const QString& path, const QString& error, const XlsxExport::Written& written);

private:
    void join();

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
};
