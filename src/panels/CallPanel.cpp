// The call panel's controls, the mirrored call state on the mark with its
// timer, and the five call-control buttons.
#include "panels/CallPanel.h"

#include "widgets/BlinkLabel.h"
#include "widgets/ResultButton.h"
#include "widgets/TypingWatch.h"
#include "widgets/Widgets.h"
#include "link/ButtonRules.h"
#include "link/CallState.h"
#include "link/LinkClient.h"
#include "link/LinkMessage.h"
#include "widgets/PanelParts.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "util/AgentSession.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QColor kBlue(0x00, 0x00, 0xFF); // TColor $FF0000
const QColor kRed(0xFF, 0x00, 0x00);  // TColor $0000FF
const QColor kBlack(0x00, 0x00, 0x00);
constexpr int kResultButtonWidth = 65;
// The mark's time is read from the clock, so a tick only needs to come often
// enough that no second is skipped on screen.
constexpr int kCallTickMs = 250;
constexpr int kCallMarkMargin = 6; // the column's margins and a pixel either side
constexpr qreal kCallMarkMinPoints = 6.0;
} // namespace

CallPanel::CallPanel(CallState& state, LinkClient& link, const AgentSession& session, QWidget* parent)
    : QFrame(parent), m_state(state), m_link(link), m_session(session) {
    setObjectName(QStringLiteral("pnCall"));
    buildCallBar();
    buildMemoArea();
    buildResultRow();

    tmCall = new QTimer(this);
    tmCall->setObjectName(QStringLiteral("tmCall"));
    tmCall->setInterval(kCallTickMs);
    connect(tmCall, &QTimer::timeout, this, &CallPanel::tmCallTimer);
    connect(bnCallStart, &QPushButton::clicked, this, &CallPanel::bnCallStartClick);
    connect(bnCallBreak, &QPushButton::clicked, this, &CallPanel::bnCallBreakClick);
    connect(bnCallWorkout, &QPushButton::clicked, this, &CallPanel::bnCallWorkoutClick);
    connect(bnCallDial, &QPushButton::clicked, this, &CallPanel::bnCallDialClick);
    connect(bnCallHangup, &QPushButton::clicked, this, &CallPanel::bnCallHangupClick);
    connect(&m_state, &CallState::callStatusChanged, this, &CallPanel::showCallStatus);
    m_typing = new TypingWatch(this);
    connectMemoArea();
    for (int tag = 1; tag <= 6; ++tag) {
        ResultButton* b = resultButton(tag);
        connect(b, &QPushButton::clicked, this, [this, b] { bnClick(b); });
    }
    fitCallMarkFont();
}

void CallPanel::buildCallBar() {
    pnCallTitle = PanelParts::titleBar(this, QStringLiteral("pnCallTitle"), QStringLiteral("전화걸기"),
                                       {{&bnCallDial, "bnCallDial", u"직접걸기"},
                                        {&bnCallHangup, "bnCallHangup", u"전화끊기"},
                                        {&bnCallStart, "bnCallStart", u"자동시작"},
                                        {&bnCallBreak, "bnCallBreak", u"자동중지"}});
    bnCallWorkout = Widgets::makeButton(this, QStringLiteral("bnCallWorkout"), QStringLiteral("업무종료"));
    bnCallWorkout->setFixedSize(PanelParts::kButtonWidth, PanelParts::kButtonHeight);
}

void CallPanel::buildMemoArea() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(3, 3, 3, 3);
    tools->setSpacing(1);
    bnAddToCall = Widgets::makeButton(this, QStringLiteral("bnAddToCall"), QStringLiteral("+"));
    bnAddToCall->setToolTip(QStringLiteral("현재 문자를 리스트에 추가하기"));
    bnDeleteToCall = Widgets::makeButton(this, QStringLiteral("bnDeleteToCall"), QStringLiteral("−"));
    bnDeleteToCall->setToolTip(QStringLiteral("현재 문자를 리스트에서 삭제하기"));
    for (QPushButton* b : {bnAddToCall, bnDeleteToCall}) {
        b->setFixedSize(28, 26);
        b->setEnabled(false);
        tools->addWidget(b);
    }
    cbCall = new QComboBox(this);
    cbCall->setObjectName(QStringLiteral("cbCall"));
    cbCall->setEditable(false);
    tools->addWidget(cbCall, 1);
    layout->addLayout(tools);

    auto* memoRow = new QHBoxLayout;
    memoRow->setSpacing(0);
    memoRow->addWidget(PanelParts::captionColumn(this, lbCallUp, QStringLiteral("lbCallUp"),
                                                 QStringLiteral("콜메모"), lbCallDown,
                                                 QStringLiteral("lbCallDown")));
    mmCall = Widgets::makeMemo(this, QStringLiteral("mmCall"));
    memoRow->addWidget(mmCall, 1);
    layout->addLayout(memoRow, 1);
}

void CallPanel::buildResultRow() {
    // A line along its top, bn1..bn5 at design width, bn6 takes the rest.
    pnResult = Widgets::makePanel(this, QStringLiteral("pnResult"));
    pnResult->setFixedHeight(PanelParts::kBarHeight);
    pnResult->setFrameShape(QFrame::NoFrame);
    pnResult->setStyleSheet(QStringLiteral("#pnResult { border-top: 1px solid #808080; }"));
    auto* results = new QHBoxLayout(pnResult);
    results->setContentsMargins(3, 3, 3, 3);
    results->setSpacing(1);
    static const char16_t* const resultCaptions[6] = {u"-", u"-", u"-", u"-", u"결번", u"부재"};
    static const char16_t* const buttonNames[6] = {u"bn1", u"bn2", u"bn3", u"bn4", u"bn5", u"bn6"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new ResultButton(QString::fromUtf16(resultCaptions[i]), pnResult);
        b->setObjectName(QString::fromUtf16(buttonNames[i]));
        b->setFocusPolicy(Qt::TabFocus);
        b->setProperty("tag", i + 1);
        b->setProperty("resultButton", true);
        b->setFixedHeight(PanelParts::kButtonHeight);
        if (i < 5)
            b->setFixedWidth(kResultButtonWidth);
        else
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setEnabled(false);
        bn[static_cast<size_t>(i)] = b;
        results->addWidget(b, i < 5 ? 0 : 1);
    }
    layout()->addWidget(pnResult);
    pnResult->installEventFilter(this);
}

BlinkLabel* CallPanel::callMark() const {
    return qobject_cast<BlinkLabel*>(lbCallDown);
}

void CallPanel::fitCallMarkFont() {
    // The mark stands in a narrow column: its font shrinks until a call's time fits.
    BlinkLabel* mark = callMark();
    const QWidget* column = mark->parentWidget();
    if (!column || column->maximumWidth() >= QWIDGETSIZE_MAX)
        return;
    const int room = column->maximumWidth() - kCallMarkMargin;
    QFont font = mark->font();
    while (QFontMetrics(font).horizontalAdvance(Sec2Time(0)) > room && font.pointSizeF() > kCallMarkMinPoints)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    mark->setFont(font);
}

void CallPanel::SetCallStatus(TCallStatus status) {
    m_state.setCallStatus(status); // the mark follows through showCallStatus
}

void CallPanel::showCallStatus(TCallStatus status) {
    BlinkLabel* mark = callMark();
    switch (status) {
    case csCalling:
        mark->setFontColor(kBlue);
        break;
    case csConnected:
        mark->setFontColor(kRed);
        break;
    case csNone:
    case csHangUp:
        mark->setFontColor(kBlack);
        break;
    }
    mark->setTwinkle(status == csCalling || status == csConnected);

    // The call timer starts again from 0 at each change: it runs while the call
    // is being set up or talked, keeps the call's length after it ended, and
    // shows "-" when there is no call.
    if (tmCall->isActive())
        tmCallTimer(); // the ended phase's last second
    iSec = 0;
    m_callSince = Clock::instance().now();
    if (status == csCalling || status == csConnected) {
        mark->setText(Sec2Time(0));
        tmCall->start();
    } else {
        tmCall->stop();
        if (status == csNone)
            mark->setText(QStringLiteral("-"));
    }
}

void CallPanel::tmCallTimer() {
    iSec = qMax<qint64>(0, m_callSince.secsTo(Clock::instance().now()));
    lbCallDown->setText(Sec2Time(iSec));
}

void CallPanel::applyButtons(const ButtonStates& s) {
    // setEnabled with the present value costs nothing; colours are set only
    // when they change, so a flood of reports stays cheap.
    bnCallStart->setEnabled(s.callStart);
    bnCallBreak->setEnabled(s.callBreak);
    bnCallWorkout->setEnabled(s.callWorkout);
    bnCallDial->setEnabled(s.callDial);
    bnCallHangup->setEnabled(s.callHangup);
    for (int i = 0; i < 4; ++i)
        bn[static_cast<size_t>(i)]->setEnabled(s.phoneResults);
    resultButton(5)->setEnabled(s.fixedResults);
    resultButton(6)->setEnabled(s.fixedResults);
    for (int tag = 1; tag <= 6; ++tag) {
        ResultButton* b = resultButton(tag);
        b->setFaceColor(b->isEnabled() ? kRed : b->buttonFace());
    }
}

int CallPanel::resultButtonWidth(int room) {
    return qMax(room, 0) / 6;
}

void CallPanel::ReSizeButtons() {
    // The room is what the row gives its six buttons; the sum of their
    // widths in a settled row. Read from the row itself, it comes back the
    // same after any detour through a narrower window.
    const QMargins margins = pnResult->layout()->contentsMargins();
    const int gaps = 5 * pnResult->layout()->spacing();
    const int w = resultButtonWidth(pnResult->width() - margins.left() - margins.right() - gaps);
    if (w <= 0)
        return;
    for (QPushButton* b : std::initializer_list<QPushButton*>{resultButton(1), resultButton(2), resultButton(3),
                                                             resultButton(4), resultButton(5), bnCallStart,
                                                             bnCallWorkout, bnCallBreak})
        if (b->width() != w || b->minimumWidth() != w)
            b->setFixedWidth(w);
}

bool CallPanel::eventFilter(QObject* watched, QEvent* event) {
    // The row follows its own width, whichever change of the window gave it.
    if (watched == pnResult && event->type() == QEvent::Resize)
        ReSizeButtons();
    return QFrame::eventFilter(watched, event);
}

void CallPanel::SendLink(const LinkMessage& message) {
    // The buttons keep their states while the link is down (the phone's word
    // decides them); a press that cannot reach the phone is told, not lost.
    if (!m_link.isOpen()) {
        Platform::instance().showMessage(window(), linkDownText());
        return;
    }
    m_link.write(message.toText());
}

QString CallPanel::linkDownText() {
    return QStringLiteral("휴대폰과 연결되어 있지 않아 요청을 보내지 못했습니다.\n"
                          "연결 램프를 누르거나 F9를 누르면 다시 연결합니다.");
}

void CallPanel::SendHangUp(bool hangUp) {
    SendLink(LinkMessage::make(QStringLiteral("hangup"),
                               {m_session.MyUCode, hangUp ? QStringLiteral("1") : QStringLiteral("0")}));
}

void CallPanel::bnCallStartClick() {
    SendLink(LinkMessage::make(QStringLiteral("btncall"), {m_session.MyUCode, QStringLiteral("A")}));
}

void CallPanel::bnCallWorkoutClick() {
    SendLink(LinkMessage::make(QStringLiteral("btncall"), {m_session.MyUCode, QStringLiteral("B")}));
}

void CallPanel::bnCallBreakClick() {
    SendLink(LinkMessage::make(QStringLiteral("btncall"), {m_session.MyUCode, QStringLiteral("C")}));
}

void CallPanel::bnCallHangupClick() {
    SendLink(LinkMessage::make(QStringLiteral("btncall"), {m_session.MyUCode, QStringLiteral("hangup")}));
}

void CallPanel::bnCallDialClick() {
    SendLink(
        LinkMessage::make(QStringLiteral("call"), {m_session.MyUCode, m_number ? m_number() : QString()}));
}

void CallPanel::clearMemo() {
    mmCall->clear();
}

void CallPanel::focusMemo() {
    mmCall->setFocus();
}

void CallPanel::focusMemoAtStart() {
    if (!m_typing->typedIntoFocused(mmCall))
        mmCall->setFocus();
}

void CallPanel::focusMemoForCall() {
    if (!m_typing->typingElsewhere(mmCall))
        mmCall->setFocus();
}
