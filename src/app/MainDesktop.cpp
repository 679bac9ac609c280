// Desktop conveniences of the main window: the window-size button, the
// manual, the window-wide keys and the agent's reconnect of the phone link.
#include "app/Main.h"

#include "app/HelpAddress.h"
#include "widgets/KeyBinding.h"
#include "app/WindowGeometry.h"
#include "link/LinkClient.h"
#include "panels/CallPanel.h"
#include "panels/HistoryArea.h"
#include "panels/TopBar.h"
#include "platform/Platform.h"
#include "util/ConsoleNotices.h"
#include "util/Endpoints.h"
#include "widgets/NoticeBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QLayout>
#include <QPushButton>
#include <QSplitter>

void TfmMain::bnWinSizeChangeClick() {
    using WindowGeometry::SizeMode;
    const QSize screen = Platform::instance().screenSize();
    // Going compact remembers where the full window stood; coming back puts
    // it there again, so a round trip leaves the window exactly as it was.
    if (WindowGeometry::modeOfCaption(bnWinSizeChange->text()) == SizeMode::Full)
        m_fullPlace = WindowGeometry::FullPlace{geometry().left(), geometry().width()};
    const WindowGeometry::SizeChange change =
        WindowGeometry::winSizeChange(bnWinSizeChange->text(), pnRight->width(), screen.width(), m_fullPlace);
    const WindowGeometry::SizeButtonFace face = WindowGeometry::sizeButtonFace(change.mode);
    bnWinSizeChange->setText(face.caption);
    bnWinSizeChange->setProperty("imageIndex", face.imageIndex);

    // Compact mode shows the right panel only: the left part is hidden before
    // the window narrows, and the window's extra width stays a plain margin
    // beside the right panel, so the panel keeps its width and no strip of
    // the history shows. Full mode brings the left part back once the window
    // is wide.
    const int panel = pnRight->width();
    if (change.mode == SizeMode::Compact) {
        // A box of the left part that had the keys gets them back on return.
        QWidget* focus = QApplication::focusWidget();
        m_focusBeforeCompact = focus && pnLeft->isAncestorOf(focus) ? focus : nullptr;
        pnLeft->hide();
        m_focusInCompact = QApplication::focusWidget(); // where hiding the left part put it
        layout()->setContentsMargins(qMax(0, change.width - panel), 0, 0, 0);
        setLeftMinimumWidth(1);
    }
    setGeometry(change.left, geometry().top(), change.width, height());
    if (change.mode == SizeMode::Compact && pnRight->width() != panel) {
        // What the splitter keeps for itself (its handle) comes off the margin.
        const int margin = layout()->contentsMargins().left() + pnRight->width() - panel;
        layout()->setContentsMargins(qMax(0, margin), 0, 0, 0);
        layout()->activate();
    }
    if (change.mode == SizeMode::Full) {
        layout()->setContentsMargins(0, 0, 0, 0);
        pnLeft->show();
        setLeftMinimumWidth(kLeftMinimumWidth);
        // Unless the agent has put the keys somewhere since.
        if (m_focusBeforeCompact && QApplication::focusWidget() == m_focusInCompact)
            m_focusBeforeCompact->setFocus();
        m_focusBeforeCompact = nullptr;
        m_focusInCompact = nullptr;
    }
    FormResize();
}

void TfmMain::setLeftMinimumWidth(int width) {
    pnLeft->setMinimumWidth(width);
    // The window's own minimum follows at once, not on the next layout pass.
    splitter->updateGeometry();
    if (layout())
        layout()->activate();
}

void TfmMain::bnHelpClick() {
    // Without a browser the agent gets the address to open elsewhere.
    const QUrl url = HelpAddress::manualUrl(Endpoints::helpHost(), QCoreApplication::applicationFilePath());
    if (!Platform::instance().openUrl(url))
        Platform::instance().notify(this, ConsoleNotices::helpNotOpened(url.toString()));
}

bool TfmMain::canReconnect() const {
    // A company database that failed and waits for its next attempt, or a
    // link that was started and went down (dropped or refused); never a
    // second connection beside one that is open or being opened.
    return canRetryDatabase() || m_link->state() == LinkClient::State::Closed;
}

void TfmMain::ReconnectLink() {
    // Only a link that was started and went down: before the company
    // database answered there is no link to bring back.
    if (m_link->state() != LinkClient::State::Closed)
        return;
    // The new connection is handled exactly like the first: the login with
    // the handset number, the answer, the result items and the views. The
    // call state and the buttons stay until the phone reports. The agent is
    // told whether the link came back (WSClientConnect, WSClientDisconnect).
    m_reconnectAsked = m_link->reconnect();
    if (m_reconnectAsked)
        m_linkBar->say(ConsoleNotices::linkReconnecting());
}

void TfmMain::bindKeys() {
    KeyBinding::bindButton(this, m_call->bnCallDial, QKeySequence(Qt::Key_F2));
    KeyBinding::bindButton(this, m_call->bnCallHangup, QKeySequence(Qt::Key_F3));
    for (int i = 0; i < 6; ++i)
        KeyBinding::bindButton(this, m_call->bn[static_cast<size_t>(i)],
                               QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)));
    KeyBinding::bind(
        this, QKeySequence(Qt::Key_F5), [this] { return m_databaseReady; },
        [this] { m_history->QueryCurrent(); });
    KeyBinding::bind(
        this, QKeySequence(Qt::Key_F9), [this] { return canReconnect(); }, [this] { ReconnectAll(); });

    connect(bnWinSizeChange, &QPushButton::clicked, this, &TfmMain::bnWinSizeChangeClick);
    connect(m_topBar, &TopBar::helpClicked, this, &TfmMain::bnHelpClick);
    connect(m_topBar, &TopBar::linkLampClicked, this, &TfmMain::ReconnectAll);
}
