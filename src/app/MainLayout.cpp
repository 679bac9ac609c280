// Composes the main window from its panels and connects their signals. Every
// named control carries its name as objectName, inside the panel that owns it.
#include "app/Main.h"

#include "widgets/Widgets.h"
#include "panels/CallPanel.h"
#include "panels/CustomerPanel.h"
#include "panels/HistoryArea.h"
#include "panels/MessagePanel.h"
#include "widgets/PanelParts.h"
#include "panels/TopBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

void TfmMain::buildLayout() {
    setObjectName(QStringLiteral("fmMain"));
    setWindowTitle(QStringLiteral("Quorvel"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(1589, 773);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setHandleWidth(4);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildLeftPart());
    splitter->addWidget(buildRightPanel());
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    root->addWidget(splitter);
    splitter->setSizes({1589 - 470 - 4, 470});
}

QWidget* TfmMain::buildLeftPart() {
    pnLeft = Widgets::makePanel(this, QStringLiteral("pnLeft"));
    // Narrow screens: the left part may shrink well below its filter bars'
    // natural width; the bars then give up their right end.
    pnLeft->setMinimumWidth(kLeftMinimumWidth);
    auto* layout = new QVBoxLayout(pnLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_topBar = new TopBar(pnLeft);
    layout->addWidget(m_topBar);
    m_history = new HistoryArea(*m_c1, m_session, m_state, pnLeft);
    layout->addWidget(m_history, 1);
    return pnLeft;
}

QWidget* TfmMain::buildRightPanel() {
    pnRight = Widgets::makePanel(this, QStringLiteral("pnRight"));
    pnRight->setMinimumWidth(300);
    auto* layout = new QVBoxLayout(pnRight);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Top bar: window-size button at the left, the call panel's end of work at the right.
    auto* top = Widgets::makePanel(pnRight, QStringLiteral("pnRightTop"));
    top->setFixedHeight(PanelParts::kBarHeight);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(3, 3, 3, 3);
    bnWinSizeChange = Widgets::makeButton(top, QStringLiteral("bnWinSizeChange"), QStringLiteral("최소화면"));
    bnWinSizeChange->setFixedSize(PanelParts::kButtonWidth, PanelParts::kButtonHeight);
    topLayout->addWidget(bnWinSizeChange);
    topLayout->addStretch(1);
    layout->addWidget(top);

    m_customer = new CustomerPanel(pnRight);
    layout->addWidget(m_customer);

    // The call panel's dialling bar sits between the customer and the memo;
    // the memo area and the message panel share the rest equally.
    m_message = new MessagePanel(m_state, *m_link, m_session, pnRight);
    m_call = new CallPanel(m_state, *m_link, m_session, pnRight);
    topLayout->addWidget(m_call->bnCallWorkout);
    QWidget::setTabOrder(bnWinSizeChange, m_call->bnCallWorkout);
    layout->addWidget(m_call->pnCallTitle);
    layout->addWidget(m_call, 1);
    layout->addWidget(m_message, 1);
    return pnRight;
}

void TfmMain::connectPanels() {
    m_call->setNumberSource([this] { return m_customer->number(); });
    m_message->setNumberSource([this] { return m_customer->number(); });
    connect(m_message, &MessagePanel::messageFileChosen, this,
            [this](TextFile::Encoding encoding) { m_lists.message.encoding = encoding; });
    connect(m_customer, &CustomerPanel::numberChanged, this, &TfmMain::ButtonsEnabled);
    connect(m_call, &CallPanel::resultGiven, this, [this] {
        ButtonsEnabled();
        m_customer->ClearInfor();
    });
    connect(m_history, &HistoryArea::numberChosen, m_customer, &CustomerPanel::setNumber);
    connect(m_customer, &CustomerPanel::viewPhoneClicked, this, &TfmMain::bnViewPhoneClick);
    connect(m_history, &HistoryArea::rowMarkChanged, this, &TfmMain::ButtonsEnabled);
    connect(m_history, &HistoryArea::rereadFailed, m_message, &MessagePanel::Log);
}
