// The customer's past at a glance: the line under the customer fields, the
// number history window (a click on the line, Ctrl+H, the number search box),
// the agent's tally of today and the badges of the incoming tabs.
#include "app/Main.h"

#include "dialogs/NumberHistory.h"
#include "dialogs/TodayChart.h"
#include "link/CallState.h"
#include "panels/CallerPopups.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryBadges.h"
#include "panels/NumberPastLine.h"
#include "panels/TodayTally.h"
#include "panels/TopBar.h"
#include "platform/Clock.h"
#include "records/LookupConnection.h"
#include "util/AgentSession.h"
#include "util/ConsoleNotices.h"
#include "platform/Platform.h"
#include "util/Develop.h"
#include "widgets/KeyBinding.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLineEdit>

void TfmMain::buildPast() {
    // The line sits right under the customer fields.
    m_pastLine = new NumberPastLine(*m_lookups, m_customer->field(1), pnRight);
    if (auto* layout = qobject_cast<QBoxLayout*>(pnRight->layout()))
        layout->insertWidget(layout->indexOf(m_customer) + 1, m_pastLine);
    connect(m_pastLine, &NumberPastLine::historyAsked, this, &TfmMain::ShowNumberHistory);
    connect(m_topBar, &TopBar::numberSearched, this, [this](const QString& text) {
        // What cannot be a number is told beside the box instead of opening
        // an empty history.
        QString problem = ConsoleNotices::numberSearchProblem(text);
        if (problem.isEmpty() && !m_databaseReady)
            problem = ConsoleNotices::databaseNeeded();
        if (!problem.isEmpty())
            Platform::instance().showNote(m_topBar->etNumberSearch, problem);
        else
            ShowNumberHistory(text);
    });
    KeyBinding::bind(
        this, QKeySequence(Qt::CTRL | Qt::Key_H),
        [this] { return m_databaseReady && !TransNumber(m_customer->number()).isEmpty(); },
        [this] { ShowNumberHistory(m_customer->number()); });

    m_tally = new TodayTally(*m_lookups, this);
    connect(m_tally, &TodayTally::textChanged, m_topBar, &TopBar::showTally);
    m_badges = new HistoryBadges(*m_history, this);
    connect(m_topBar, &TopBar::tallyClicked, this, &TfmMain::ShowTodayChart);

    m_popups = new CallerPopups(*m_lookups, this, this);
    connect(m_popups, &CallerPopups::historyAsked, this, &TfmMain::ShowNumberHistory);
    // As a pushed customer would come, and only while no call is up.
    connect(m_popups, &CallerPopups::fillAsked, this,
            [this](const QString& number, const QString& name, const QString& group) {
                if (m_state.CallStatus != csNone)
                    return;
                m_customer->setCustomer(AddToHiphone(ShownNumber(number)), {name, group, QString(), QString()});
            });
    connect(&m_state, &CallState::changed, m_popups, [this] { m_popups->setCanFill(m_state.CallStatus == csNone); });
}

void TfmMain::StartCallerPopups() {
    if (m_databaseReady)
        m_popups->start(m_session.MyUCode);
}

void TfmMain::ShowTodayChart() {
    // Before the phone has said who the agent is there is no day to show.
    if (!m_databaseReady || m_session.MyUCode.isEmpty())
        return;
    if (!m_todayChart)
        m_todayChart = new TfmTodayChart(*m_lookups, this);
    m_todayChart->setCaptions(m_call->resultCaptions());
    m_todayChart->refresh(m_session.MyUCode);
    m_todayChart->show();
    m_todayChart->raise();
}

void TfmMain::ShowNumberHistory(const QString& number) {
    if (!m_databaseReady)
        return;
    if (!m_numberHistory)
        m_numberHistory = new TfmNumberHistory(*m_lookups, this);
    m_numberHistory->showNumber(number, m_session.MyUCode);
}

void TfmMain::RefreshTally() {
    if (!m_databaseReady)
        return;
    m_tally->setCaptions(m_call->resultCaptions());
    m_tally->refresh(m_session.MyUCode);
    // The chart, when open, follows the tally.
    if (m_todayChart && m_todayChart->isVisible()) {
        m_todayChart->setCaptions(m_call->resultCaptions());
        m_todayChart->refresh(m_session.MyUCode);
    }
}

void TfmMain::TallyCaptionsChanged() {
    m_tally->setCaptions(m_call->resultCaptions());
    if (m_todayChart)
        m_todayChart->setCaptions(m_call->resultCaptions());
}

void TfmMain::IncomingArrived(HistoryView view) {
    if (m_databaseReady)
        m_badges->arrived(view, Clock::instance().now().date());
    if (m_databaseReady)
        m_popups->arrived(view == HistoryView::SMS);
}
