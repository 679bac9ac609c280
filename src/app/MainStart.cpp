// The first showing and what the agent sees while a server is down: the
// company database connects beside the window, a failed connect is told in a
// bar with the next automatic attempt counting down, and the rest of the start
// runs once, whenever the database answers. A lost phone link and the end of
// work are told in bars of their own.
#include "app/Main.h"

#include "link/LinkClient.h"
#include "panels/CallPanel.h"
#include "panels/NumberPastLine.h"
#include "records/Connection.h"
#include "util/AgentSession.h"
#include "util/ConsoleNotices.h"
#include "widgets/NoticeBar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFrame>
#include <QPushButton>
#include <QTimer>

void TfmMain::buildNoticeBars() {
    const QString again = QStringLiteral("다시 연결");
    m_databaseBar = new NoticeBar(pnRight, QStringLiteral("pnDatabaseBar"), NoticeBar::Tone::Warning, again);
    m_linkBar = new NoticeBar(pnRight, QStringLiteral("pnLinkBar"), NoticeBar::Tone::Warning, again);
    m_workBar = new NoticeBar(pnRight, QStringLiteral("pnWorkBar"), NoticeBar::Tone::Info);
    // Over the customer panel, in the part of the window that shows in both
    // sizes: the compact window hides everything else.
    if (auto* layout = qobject_cast<QBoxLayout*>(pnRight->layout())) {
        int at = 1; // under the bar with the window-size button
        for (NoticeBar* bar : {m_databaseBar, m_linkBar, m_workBar})
            layout->insertWidget(at++, bar);
    }
    for (NoticeBar* bar : {m_databaseBar, m_linkBar})
        connect(bar, &NoticeBar::buttonClicked, this, &TfmMain::ReconnectAll);

    m_retryTimer = new QTimer(this);
    connect(m_retryTimer, &QTimer::timeout, this, &TfmMain::retryTick);
}

QString TfmMain::databaseAddress() const {
    const Connection::Settings settings = Connection::companySettings(m_session.MyHost);
    // A list of servers names its own ports where they differ.
    if (settings.host.contains(u',') || settings.host.contains(u':') || settings.port == 3306)
        return settings.host;
    return QStringLiteral("%1:%2").arg(settings.host, QString::number(settings.port));
}

void TfmMain::FormShow() {
    // Until the company database answers, the buttons follow the rule with the
    // phone logged out; nothing that needs the database or the link runs.
    m_call->SetCallStatus(csNone);
    ButtonsEnabled();
    ConnectDatabase();
}

void TfmMain::ConnectDatabase() {
    m_connecting = true;
    m_retryTimer->stop();
    showDatabaseBar();
    connectCompanyAsync(*m_c1, m_session.MyHost, this, [this](bool ok) { databaseAnswered(ok); });
}

void TfmMain::databaseAnswered(bool ok) {
    m_connecting = false;
    m_databaseAnswered = true;
    if (!ok) {
        databaseFailed();
        return;
    }
    m_databaseReady = true;
    m_failures = 0;
    m_retryTimer->stop();
    m_databaseBar->clear();
    m_pastLine->setDatabaseReady(true);
    FinishStart();
}

void TfmMain::databaseFailed() {
    // One bar for the whole outage: each failed attempt only moves its
    // countdown on, waiting longer each time.
    ++m_failures;
    m_databaseError = m_c1->lastError();
    m_retryLeft = ConsoleNotices::retryDelaySeconds(m_failures);
    showDatabaseBar();
    m_retryTimer->start(m_retrySecondMs);
}

void TfmMain::retryTick() {
    if (--m_retryLeft > 0) {
        showDatabaseBar();
        return;
    }
    ConnectDatabase();
}

void TfmMain::showDatabaseBar() {
    if (m_databaseReady) {
        m_databaseBar->clear();
        return;
    }
    const QString address = databaseAddress();
    if (m_failures == 0) {
        m_databaseBar->say(ConsoleNotices::databaseConnecting(address));
        m_databaseBar->button()->hide();
        return;
    }
    const QString next = m_connecting ? ConsoleNotices::retryingNow() : ConsoleNotices::retryIn(m_retryLeft);
    m_databaseBar->say(ConsoleNotices::databaseFailed(address, m_databaseError) + QStringLiteral("\n") + next,
                       m_databaseError);
    m_databaseBar->button()->show();
    m_databaseBar->setButtonEnabled(!m_connecting);
}

bool TfmMain::canRetryDatabase() const {
    return m_databaseAnswered && !m_databaseReady && !m_connecting;
}

void TfmMain::FinishStart() {
    if (std::exchange(m_startFinished, true))
        return;
    ReadToIni();
    CreateFolder();
    LoadTextFile();
    QApplication::clipboard()->clear();
    ReSizeButtons();
    StartWebSocketSClient();
    m_call->SetCallStatus(csNone);
    ButtonsEnabled();
    // The memo takes the focus unless the agent is already typing elsewhere
    // (the database may have answered long after the window showed).
    m_call->focusMemoAtStart();
}

void TfmMain::ReconnectAll() {
    if (canRetryDatabase())
        ConnectDatabase();
    ReconnectLink();
}

void TfmMain::WorkEnded() {
    m_workBar->say(ConsoleNotices::workEnded());
}
