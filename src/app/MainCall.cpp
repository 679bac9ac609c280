// Call state and call control: the mirrored state, the button rules applied to
// the window, the five call-control buttons and the call timer.
#include "app/BlinkLabel.h"
#include "app/Main.h"
#include "app/ResultButton.h"
#include "link/ButtonRules.h"
#include "link/LinkMessage.h"
#include "platform/Clock.h"
#include "util/Globals.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace {
const QColor kBlue(0x00, 0x00, 0xFF); // TColor $FF0000
const QColor kRed(0xFF, 0x00, 0x00);  // TColor $0000FF
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kLampOn(0x00, 0xFF, 0x00);   // clLime
const QColor kLampOff(0xC0, 0xC0, 0xC0);  // clSilver
const QColor kDarkGrey(0x80, 0x80, 0x80); // clGray
// The mark's time is read from the clock, so a tick only needs to come often
// enough that no second is skipped on screen.
constexpr int kCallTickMs = 250;
constexpr int kCallMarkMargin = 6; // the column's margins and a pixel either side
constexpr qreal kCallMarkMinPoints = 6.0;
} // namespace

BlinkLabel* TfmMain::callMark() const {
    return qobject_cast<BlinkLabel*>(lbCallDown);
}

void TfmMain::setupCallControls() {
    Q_ASSERT(callMark());
    tmCall = new QTimer(this);
    tmCall->setObjectName(QStringLiteral("tmCall"));
    tmCall->setInterval(kCallTickMs);
    connect(tmCall, &QTimer::timeout, this, &TfmMain::tmCallTimer);
    connect(bnCallStart, &QPushButton::clicked, this, &TfmMain::bnCallStartClick);
    connect(bnCallBreak, &QPushButton::clicked, this, &TfmMain::bnCallBreakClick);
    connect(bnCallWorkout, &QPushButton::clicked, this, &TfmMain::bnCallWorkoutClick);
    connect(bnCallDial, &QPushButton::clicked, this, &TfmMain::bnCallDialClick);
    connect(bnCallHangup, &QPushButton::clicked, this, &TfmMain::bnCallHangupClick);
    lnUserInfor->setTextFormat(Qt::PlainText); // a name is shown as sent, never as markup
    fitCallMarkFont();
}

void TfmMain::fitCallMarkFont() {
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

void TfmMain::SetCallStatus(TCallStatus status) {
    if (status == CallStatus)
        return;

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

    OldCallStatus = CallStatus;
    CallStatus = status;
}

void TfmMain::tmCallTimer() {
    iSec = qMax<qint64>(0, m_callSince.secsTo(Clock::instance().now()));
    lbCallDown->setText(Sec2Time(iSec));
}

void TfmMain::ButtonsEnabled() {
    ButtonInputs in;
    in.L = phoneLoginYN;
    in.S = phoneStartYN;
    in.C = CallStatus;
    in.O = OldCallStatus;
    in.N = static_cast<int>(et[0]->text().size());
    in.M = !mmSend->document()->isEmpty();
    const ButtonStates s = ButtonRule(in);

    // setEnabled with the present value costs nothing; colours and fonts are
    // set only when they change, so a flood of reports stays cheap.
    bnCallStart->setEnabled(s.callStart);
    bnCallBreak->setEnabled(s.callBreak);
    bnCallWorkout->setEnabled(s.callWorkout);
    bnCallDial->setEnabled(s.callDial);
    bnCallHangup->setEnabled(s.callHangup);
    for (int i = 0; i < 4; ++i)
        bn[static_cast<size_t>(i)]->setEnabled(s.phoneResults);
    bn[4]->setEnabled(s.fixedResults);
    bn[5]->setEnabled(s.fixedResults);
    bnCopyNumber->setEnabled(s.copyNumber);
    bnClearNumber->setEnabled(s.clearNumber);

    const QColor lamp = s.phoneOn ? kLampOn : kLampOff;
    if (ledPhone->property("ledColor").value<QColor>() != lamp)
        setLed(ledPhone, lamp);
    if (m_userLabelOn != s.phoneOn) {
        m_userLabelOn = s.phoneOn;
        QPalette p = lnUserInfor->palette();
        p.setColor(QPalette::WindowText, s.phoneOn ? kBlue : kDarkGrey);
        lnUserInfor->setPalette(p);
        QFont f = lnUserInfor->font();
        f.setBold(s.phoneOn);
        lnUserInfor->setFont(f);
    }

    for (int tag = 1; tag <= 6; ++tag) {
        ResultButton* b = resultButton(tag);
        b->setFaceColor(b->isEnabled() ? kRed : b->buttonFace());
    }

    bnSendSMS->setEnabled(s.sendMessage);
    bnSendMMS->setEnabled(s.sendMessage);
    bnSMSFileOpen->setEnabled(s.fileOpen);
    bnSendClear->setEnabled(s.sendClear);
}

void TfmMain::SendHangUp(bool hangUp) {
    SendLink(LinkMessage::make(QStringLiteral("hangup"),
                               {MyUCode, hangUp ? QStringLiteral("1") : QStringLiteral("0")}));
}

void TfmMain::bnCallStartClick() {
    SendLink(LinkMessage::make(QStringLiteral("btncall"), {MyUCode, QStringLiteral("A")}));
}

void TfmMain::bnCallWorkoutClick() {
    SendLink(LinkMessage::make(QStringLiteral("btncall"), {MyUCode, QStringLiteral("B")}));
}

void TfmMain::bnCallBreakClick() {
    SendLink(LinkMessage::make(QStringLiteral("btncall"), {MyUCode, QStringLiteral("C")}));
}

void TfmMain::bnCallHangupClick() {
    SendLink(LinkMessage::make(QStringLiteral("btncall"), {MyUCode, QStringLiteral("hangup")}));
}

void TfmMain::bnCallDialClick() {
    SendLink(LinkMessage::make(QStringLiteral("call"), {MyUCode, et[0]->text()}));
}
