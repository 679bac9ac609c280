/*
 * Shows one agent's calls for today, split by hour and by result, drawn from rows read on the
 * lookup connection. refresh() sets the statement and starts the read. The record set's completed
 * signal reaches answered(), which copies every row into m_rows as a HourRow, closes the set,
 * redraws and emits drawn(). setCaptions() redraws at once from the rows already held. When
 * QUORVEL_CHART_AS_TABLE is defined, draw() fills a table; otherwise it builds a stacked bar chart
 * with a talk-time line. Both variants set the bold totals label from perResult().
 */
#include "dialogs/TodayChart.h"

#include "records/LookupConnection.h"
#include "records/PastStatements.h"
#include "records/RecordSet.h"

#include <QLabel>
#include <QVBoxLayout>
#ifdef QUORVEL_CHART_AS_TABLE
#include <QHeaderView>
#include <QTableWidget>
#else
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#endif

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

#ifdef QUORVEL_CHART_AS_TABLE
// Without Qt Charts the same hours are a table: a row per hour, a column per
// result button (and 기타), then the talk time in minutes.
struct TfmTodayChart::Chart {
    QTableWidget* table = nullptr;
};
#else
// Declared only here, so the header needs neither the Qt Charts headers nor the table headers for
// either build.
struct TfmTodayChart::Chart {
    QChart* chart = nullptr;
    QChartView* view = nullptr;
};
#endif

// The record set is parented to the dialog and runs on lookups.connection(); each answer it
// completes arrives in answered().
TfmTodayChart::TfmTodayChart(LookupConnection& lookups, QWidget* parent)
    : QDialog(parent), m_chart(std::make_unique<Chart>()), m_lookups(lookups),
      m_records(new RecordSet(lookups.connection(), this)) {
    setObjectName(u"fmTodayChart"_s);
    setWindowTitle(u"오늘의 통화"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
#ifdef QUORVEL_CHART_AS_TABLE
    m_chart->table = new QTableWidget(this);
    m_chart->table->setObjectName(u"cvToday"_s);
    m_chart->table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_chart->table->verticalHeader()->setVisible(false);
    layout->addWidget(m_chart->table, 1);
#else
    // Created without a parent because the QChartView constructed next takes ownership of the
    // chart.
    m_chart->chart = new QChart;
    m_chart->chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->view = new QChartView(m_chart->chart, this);
    m_chart->view->setObjectName(u"cvToday"_s);
    m_chart->view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_chart->view, 1);
#endif
    m_totals = new QLabel(this);
    m_totals->setObjectName(u"lbTodayTotals"_s);
    // Plain text, so a button caption in the tally line is never read as rich text.
    m_totals->setTextFormat(Qt::PlainText);
    QFont bold = m_totals->font();
    bold.setBold(true);
    m_totals->setFont(bold);
    layout->addWidget(m_totals);
    connect(m_records, &RecordSet::completed, this, &TfmTodayChart::answered);
}

TfmTodayChart::~TfmTodayChart() = default;

void TfmTodayChart::refresh(const QString& ucode) {
    // Without an agent code nothing is read, and the previous picture and rows stay.
    if (ucode.isEmpty())
        return;
    Connection& db = m_lookups.use();
    m_records->setSql(PastStatements::todayByHour(Statements::escaperFor(db), ucode));
    m_records->load(); // a reading still under way is replaced
}

void TfmTodayChart::setCaptions(const QStringList& captions) {
    m_captions = captions;
    draw();
}

// A failed read leaves m_rows and m_read unchanged, so the totals line and the picture keep their
// last state.
void TfmTodayChart::answered(bool ok) {
    if (!ok)
        return; // the last picture stays; the next refresh reads again
    m_rows.clear();
    // Columns 0 to 3 are taken as hour, result, calls and seconds, in HourRow's field order.
    for (int r = 0; r < m_records->rowCount(); ++r)
        m_rows.push_back({static_cast<int>(m_records->intValue(r, 0)), static_cast<int>(m_records->intValue(r, 1)),
                          m_records->intValue(r, 2), m_records->intValue(r, 3)});
    // The rows are released once copied; draw() only ever works from m_rows.
    m_records->close();
    m_read = true;
    draw();
    emit drawn();
}

QString TfmTodayChart::totalsLine() const {
    // Until the day is read, no count is shown that could be taken for it.
    return m_read ? PastText::tallyLine(perResult(m_rows), m_captions) : QStringLiteral("오늘의 통화를 불러오는 중…");
}

// Sums every hour's share into one entry per distinct result, in ascending result order because of
// the map. For example, (9,1,2,60), (10,1,1,30) and (10,3,4,120) give result 1 with 3 calls and 90
// s, then result 3 with 4 calls and 120 s. Empty input gives an empty vector.
std::vector<PastText::TallyRow> TfmTodayChart::perResult(const std::vector<HourRow>& rows) {
    std::map<int, PastText::TallyRow> byResult;
    for (const HourRow& row : rows) {
        PastText::TallyRow& sum = byResult[row.result];
        sum.result = row.result;
        sum.calls += row.calls;
        sum.seconds += row.seconds;
    }
    std::vector<PastText::TallyRow> out;
    for (const auto& [result, sum] : byResult)
        out.push_back(sum);
    return out;
}

#ifdef QUORVEL_CHART_AS_TABLE
void TfmTodayChart::draw() {
    QTableWidget* table = m_chart->table;
    m_totals->setText(totalsLine());
    table->clear();
    table->setRowCount(0);
    // With no rows, the table shows a single header column holding the message.
    if (m_rows.empty()) {
        table->setColumnCount(1);
        table->setHorizontalHeaderLabels({u"오늘 통화가 없습니다"_s});
        return;
    }
    const int buttons = static_cast<int>(m_captions.size());
    QStringList headers{u"시간"_s};
    for (int b = 0; b < buttons; ++b)
        headers << (m_captions.at(b).isEmpty() ? u"결과 %1"_s.arg(b + 1) : m_captions.at(b));
    headers << u"기타"_s << u"통화 시간(분)"_s;
    table->setColumnCount(static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    // Each hour holds one call count per button, then one for 기타, then the summed seconds, so
    // buttons + 2 cells.
    std::map<int, std::vector<qint64>> byHour; // calls per button, 기타, then seconds
    for (const HourRow& row : m_rows) {
        std::vector<qint64>& cells = byHour[row.hour];
        cells.resize(static_cast<std::size_t>(buttons + 2), 0);
        // Results 1..buttons go to cells 0..buttons-1; any other result goes to the 기타 cell. With
        // 3 buttons, result 2 goes to cell 1, and results 0 or 5 go to cell 3, while the seconds
        // sit in cell 4.
        const int b = row.result >= 1 && row.result <= buttons ? row.result - 1 : buttons;
        cells[static_cast<std::size_t>(b)] += row.calls;
        cells[static_cast<std::size_t>(buttons + 1)] += row.seconds;
    }
    // The map keeps the hours ascending, so the table rows run in time order.
    table->setRowCount(static_cast<int>(byHour.size()));
    int r = 0;
    for (const auto& [hour, cells] : byHour) {
        table->setItem(r, 0, new QTableWidgetItem(u"%1시"_s.arg(hour)));
        for (int b = 0; b <= buttons; ++b)
            table->setItem(r, b + 1, new QTableWidgetItem(QString::number(cells[static_cast<std::size_t>(b)])));
        // Seconds are shown as minutes to one decimal; 150 s reads 2.5.
        const double minutes = static_cast<double>(cells[static_cast<std::size_t>(buttons + 1)]) / 60.0;
        table->setItem(r, buttons + 2, new QTableWidgetItem(QString::number(minutes, 'f', 1)));
        ++r;
    }
    table->resizeColumnsToContents();
}
#else
void TfmTodayChart::draw() {
    QChart* chart = m_chart->chart;
    chart->removeAllSeries();
    // The chart deletes its series but only lets go of its axes.
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    m_totals->setText(totalsLine());
    if (m_rows.empty()) {
        chart->setTitle(u"오늘 통화가 없습니다"_s);
        return;
    }
    chart->setTitle(QString());

    // The working day's hours, widened to every hour that holds a call.
    int first = 9;
    int last = 18;
    for (const HourRow& row : m_rows) {
        first = std::min(first, row.hour);
        last = std::max(last, row.hour);
    }
    QStringList hours;
    for (int h = first; h <= last; ++h)
        hours << u"%1시"_s.arg(h);

    // One stack piece per result button; calls of other results as "기타".
    auto* bars = new QStackedBarSeries;
    const int buttons = static_cast<int>(m_captions.size());
    std::vector<QBarSet*> sets;
    for (int b = 0; b <= buttons; ++b) {
        const QString name = b < buttons ? m_captions.at(b) : u"기타"_s;
        // An empty caption is shown as "결과 n", with n counted from 1 in button order.
        auto* set = new QBarSet(name.isEmpty() ? u"결과 %1"_s.arg(b + 1) : name);
        for (int h = first; h <= last; ++h)
            *set << 0;
        sets.push_back(set);
    }
    std::vector<qint64> seconds(static_cast<std::size_t>(last - first + 1), 0);
    qint64 most = 0;
    std::vector<qint64> perHour(seconds.size(), 0);
    for (const HourRow& row : m_rows) {
        // at always falls inside the sets, because first and last already include this row's hour.
        const int at = row.hour - first;
        const int b = row.result >= 1 && row.result <= buttons ? row.result - 1 : buttons;
        QBarSet* set = sets[static_cast<std::size_t>(b)];
        set->replace(at, set->at(at) + static_cast<double>(row.calls));
        seconds[static_cast<std::size_t>(at)] += row.seconds;
        perHour[static_cast<std::size_t>(at)] += row.calls;
        // most is the tallest stack of any single hour. For example, 2 calls of result 1 plus 4 of
        // result 3 at 10시 give 6.
        most = std::max(most, perHour[static_cast<std::size_t>(at)]);
    }
    // Sets with no calls are left out of the series, so the legend names only results that occur.
    // Sets never appended are not owned by the series, so they are deleted here.
    for (QBarSet* set : sets) {
        if (set->sum() > 0)
            bars->append(set);
        else
            delete set;
    }
    bars->setName(u"통화 수"_s);
    chart->addSeries(bars);

    auto* talk = new QLineSeries;
    talk->setName(u"통화 시간(분)"_s);
    double longest = 0;
    // Each point's x is the hour's index from first, the same position its category has on the bar
    // axis.
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        const double minutes = static_cast<double>(seconds[i]) / 60.0;
        longest = std::max(longest, minutes);
        talk->append(static_cast<double>(i), minutes);
    }
    chart->addSeries(talk);

    auto* hourAxis = new QBarCategoryAxis;
    hourAxis->append(hours);
    chart->addAxis(hourAxis, Qt::AlignBottom);
    bars->attachAxis(hourAxis);
    talk->attachAxis(hourAxis);
    auto* callAxis = new QValueAxis;
    callAxis->setTitleText(u"통화 수"_s);
    callAxis->setLabelFormat(u"%d"_s);
    // The floor of 1 keeps the range from collapsing to 0..0 when every row carries zero calls.
    callAxis->setRange(0, static_cast<double>(std::max<qint64>(most, 1)));
    callAxis->applyNiceNumbers();
    chart->addAxis(callAxis, Qt::AlignLeft);
    bars->attachAxis(callAxis);
    auto* minuteAxis = new QValueAxis;
    minuteAxis->setTitleText(u"통화 시간(분)"_s);
    // Likewise, a day with no talk time still gets a 0..1 minute axis.
    minuteAxis->setRange(0, std::max(longest, 1.0));
    minuteAxis->applyNiceNumbers();
    chart->addAxis(minuteAxis, Qt::AlignRight);
    talk->attachAxis(minuteAxis);
}
#endif
