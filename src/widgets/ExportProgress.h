#pragma once

#include "records/XlsxExport.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class ExportJob;
class HistoryModel;
class QLabel;
class QPushButton;
class QTableView;
class RecordSet;

namespace GridExport {
struct RowCopy;
}

// Writes what a grid shows to a workbook beside the window, and says so in
// the bar it sits in: "엑셀 저장 중… 45%" with "취소". The rows are first
// copied from the record set a slice at a time on the window's thread (a
// moment each), then written on a thread of their own from that copy, so the
// window never waits and the record set may be read again meanwhile. 취소 or
// a failure leaves the file that was there as it was; the end is told in a
// box (the file, or why it could not be written). Hidden while nothing runs.
class ExportProgress : public QWidget {
    Q_OBJECT
public:
    // Rows copied per turn of the event loop.
    static constexpr int kCopySlice = 16384;

    explicit ExportProgress(QWidget* parent = nullptr);
    ~ExportProgress() override;

    // Starts writing every row of `model`'s record set, in its order, with
    // the grid's visible columns (captions and widths) to `path`, on a sheet
    // named `sheetName`. False when an export already runs.
    bool start(const HistoryModel& model, const QTableView& grid, const QString& sheetName, const QString& path);
    bool isRunning() const;
    // Stops the running export; the target file stays as it was.
    void cancel();

    // "엑셀 저장 중… 45%".
    static QString text(int percent);

    QLabel* label() const { return m_label; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    // An export began or ended (the caller's export button follows it).
    void runningChanged(bool running);

private:
    void copySlice();
    void stopCopy();
    void written(const QString& path, const QString& error, const XlsxExport::Written& written);
    void setPercent(int percent);
    void end();

    QLabel* m_label;
    QPushButton* m_cancel;
    ExportJob* m_job;
    QTimer m_copyTurn;
    QPointer<RecordSet> m_records;        // what is being copied
    std::shared_ptr<GridExport::RowCopy> m_copy;
    XlsxExport::Table m_table;            // filled while copying, handed to the job
    QString m_path;
    QMetaObject::Connection m_watch[2];   // the record set's rows changing under the copy
};
