#include "records/ExportJob.h"

#include <QMetaObject>

ExportJob::ExportJob(QObject* parent) : QObject(parent) {}

ExportJob::~ExportJob() {
    m_stop = true;
    join();
}

void ExportJob::join() {
    if (m_thread.joinable())
        m_thread.join();
}

bool ExportJob::start(const QString& path, XlsxExport::Table table) {
    if (m_running)
        return false;
    join(); // the thread of the write before, already at its end
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this, path, table = std::move(table)]() mutable {
        const int rows = table.rowCount;
        int told = -1;
        table.progress = [this, rows, &told](int written) {
            if (m_stop)
                return false;
            const int percent = rows > 0 ? static_cast<int>(qint64(written) * 100 / rows) : 0;
            if (percent != told) {
                told = percent;
                // Posted to the job's thread; dropped if the job is gone by then.
                QMetaObject::invokeMethod(this, [this, percent] { emit progressed(percent); }, Qt::QueuedConnection);
            }
            return true;
        };
        XlsxExport::Written written;
        const QString error = XlsxExport::write(path, table, &written, &written.libraryWords);
        table = {}; // the rows' copy goes on this thread, not the window's
        QMetaObject::invokeMethod(
            this,
            [this, path, error, written] {
                m_running = false;
                join();
                emit finished(path, error, written);
            },
            Qt::QueuedConnection);
    });
    return true;
}

void ExportJob::cancel() {
    m_stop = true;
}
