/*
 * Keeps a count of unseen rows for the incoming-call view (slot 0, Q1_Ring) and the
 * incoming-message view (slot 1, Q1_SMS), and hands it to HistoryArea::showUnseen for their tabs.
 * Each slot keeps the largest row Id seen so far. When a slot's rows change or finish loading,
 * rowsChanged either raises that mark or asks PastText::unseenRows for a count against it. Showing
 * a tab raises the mark over its rows and clears its count.
 */
#include "panels/HistoryBadges.h"

#include "records/PastText.h"
#include "records/RecordSet.h"

#include <QDateEdit>
#include <QTabWidget>

using namespace Qt::StringLiterals;

HistoryBadges::HistoryBadges(HistoryArea& history, QObject* parent) : QObject(parent), m_history(history) {
    for (std::size_t s = 0; s < 2; ++s) {
        RecordSet* records = s == 0 ? m_history.Q1_Ring : m_history.Q1_SMS;
        // A view read while the window waits (open) says so by changed; one
        // read beside it (load) by completed, its rows complete.
        connect(records, &RecordSet::changed, this, [this, s, records] {
            // A change during a load is left to completed, so rows that are only partly read are
            // never counted.
            if (!records->isLoading())
                rowsChanged(s);
        });
        connect(records, &RecordSet::completed, this, [this, s](bool ok) {
            // A failed or cancelled read keeps the last count.
            if (ok)
                rowsChanged(s);
        });
    }
    connect(m_history.PageControl, &QTabWidget::currentChanged, this, &HistoryBadges::tabShown);
}

void HistoryBadges::arrived(HistoryView view, const QDate& today) {
    QDateEdit* from = view == HistoryView::SMS ? m_history.dpSMSFrom : m_history.dpRingFrom;
    QDateEdit* to = view == HistoryView::SMS ? m_history.dpSMSTo : m_history.dpRingTo;
    // A period of 1–13 with today the 13th rereads; with today the 14th it does not, as the new
    // row falls outside the period.
    if (from->date() <= today && today <= to->date())
        m_history.Reread(view);
}

bool HistoryBadges::onShow(HistoryView view) const {
    return m_history.isVisible() && m_history.currentView() == view;
}

std::vector<qint64> HistoryBadges::keys(std::size_t s) const {
    const RecordSet* records = s == 0 ? m_history.Q1_Ring : m_history.Q1_SMS;
    const int id = records->columnIndex(u"Id"_s);
    std::vector<qint64> out;
    // With no Id column the keys are empty, so the mark stays where it was.
    if (id < 0)
        return out;
    out.reserve(static_cast<std::size_t>(records->rowCount()));
    for (int r = 0; r < records->rowCount(); ++r)
        out.push_back(records->intValue(r, id));
    return out;
}

void HistoryBadges::rowsChanged(std::size_t s) {
    const std::vector<qint64> k = keys(s);
    // Starting at -1 means no rows leave the mark unchanged under qMax.
    qint64 largest = -1;
    for (qint64 v : k)
        largest = qMax(largest, v);
    // The first view the agent is given counts as seen; so does every view
    // read while its tab is on show.
    if (!m_primed.at(s) || onShow(viewOf(s))) {
        m_primed.at(s) = true;
        m_seenUpTo.at(s) = qMax(m_seenUpTo.at(s), largest);
        setUnseen(s, 0);
        return;
    }
    setUnseen(s, PastText::unseenRows(k, m_seenUpTo.at(s)));
}

void HistoryBadges::tabShown() {
    for (std::size_t s = 0; s < 2; ++s) {
        if (!onShow(viewOf(s)))
            continue;
        for (qint64 v : keys(s))
            m_seenUpTo.at(s) = qMax(m_seenUpTo.at(s), v);
        setUnseen(s, 0);
    }
}

void HistoryBadges::setUnseen(std::size_t s, int unseen) {
    m_unseen.at(s) = unseen;
    m_history.showUnseen(viewOf(s), unseen);
}
