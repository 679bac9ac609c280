#pragma once

#include "panels/HistoryArea.h"

#include <QObject>
#include <array>

// Incoming calls and messages that show: on the phone's "ring" or "sms" the
// view runs again when its period holds today, and its tab's caption counts
// the rows the agent has not looked at ("수신전화 (2)") until the tab is opened.
class HistoryBadges : public QObject {
    Q_OBJECT

public:
    explicit HistoryBadges(HistoryArea& history, QObject* parent = nullptr);

    // The phone reported an incoming call (Ring) or message (SMS) on `today`.
    void arrived(HistoryView view, const QDate& today);
    // Rows of the view the agent has not looked at yet.
    int unseen(HistoryView view) const { return m_unseen.at(slot(view)); }

private:
    static std::size_t slot(HistoryView view) { return view == HistoryView::SMS ? 1 : 0; }
    static HistoryView viewOf(std::size_t slot) { return slot == 1 ? HistoryView::SMS : HistoryView::Ring; }
    void rowsChanged(std::size_t slot);
    void tabShown();
    bool onShow(HistoryView view) const;
    std::vector<qint64> keys(std::size_t slot) const;
    void setUnseen(std::size_t slot, int unseen);

    HistoryArea& m_history;
    std::array<qint64, 2> m_seenUpTo{-1, -1}; // largest key the agent has seen
    std::array<bool, 2> m_primed{false, false}; // the first view arrived
    std::array<int, 2> m_unseen{0, 0};
};
