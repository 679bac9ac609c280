#pragma once

#include "records/PastText.h"

#include <QDialog>
#include <QStringList>

#include <memory>
#include <vector>

class LookupConnection;
class QLabel;
class RecordSet;

// "오늘의 통화": the agent's calls of today by hour, stacked by result (named
// as the result buttons show them), the talk time per hour as a line, and the
// day's totals as the tally reads them. Read beside the window on the lookup
// connection; refresh() reads again (the window follows the tally).
class TfmTodayChart : public QDialog {
    Q_OBJECT
public:
    explicit TfmTodayChart(LookupConnection& lookups, QWidget* parent = nullptr);
    ~TfmTodayChart() override;

    // Reads the agent's day again; the chart changes when the answer is in.
    void refresh(const QString& ucode);
    // The result buttons' captions, in button order.
    void setCaptions(const QStringList& captions);

    // One hour's share of one result.
    struct HourRow {
        int hour = 0;
        int result = 0;
        qint64 calls = 0;
        qint64 seconds = 0;
    };
    const std::vector<HourRow>& rows() const { return m_rows; }
    // The totals line under the chart.
    QLabel* totalsLabel() const { return m_totals; }

    // The same day as the tally counts it: per result, every hour together.
    static std::vector<PastText::TallyRow> perResult(const std::vector<HourRow>& rows);

signals:
    // An answer was drawn.
    void drawn();

private:
    void answered(bool ok);
    void draw();

    struct Chart;
    std::unique_ptr<Chart> m_chart;
    LookupConnection& m_lookups;
    RecordSet* m_records;
    QLabel* m_totals;
    QStringList m_captions;
    std::vector<HourRow> m_rows;
    bool m_read = false; // the day has been read once
    QString totalsLine() const;
};
