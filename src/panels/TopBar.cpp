/*
 * Builds the top bar: the agent's code and name, today's tally, a number search box, two lamps for
 * the phone app and the relay link, and a help button. Lamp colours and tooltips follow
 * setServerLamp and applyButtons. An event filter turns left presses on the lamps and the tally
 * into signals, and Enter in the search box emits its text.
 */
#include "panels/TopBar.h"

#include "widgets/Widgets.h"
#include "link/ButtonRules.h"
#include "widgets/PanelParts.h"
#include "widgets/ElidedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

using namespace Widgets;

namespace {
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kDarkGrey(0x80, 0x80, 0x80); // clGray
const QColor kLampOn(0x00, 0xFF, 0x00);   // clLime
const QColor kLampOff(0xC0, 0xC0, 0xC0);  // clSilver
} // namespace

TopBar::TopBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pn1"));
    setFixedHeight(PanelParts::kBarHeight);
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(8, 3, 3, 3);
    top->setSpacing(4);
    // The name and the tally are shown as sent, never as markup; on a narrow
    // window they end in "…" and keep their whole text in the tooltip.
    lnUserInfor = new ElidedLabel(QStringLiteral("-"), this);
    lnUserInfor->setObjectName(QStringLiteral("lnUserInfor"));
    // A name longer than this leaves the rest of the bar to the tally.
    lnUserInfor->setMaximumWidth(240);
    top->addWidget(lnUserInfor);
    lbTally = new ElidedLabel(this);
    lbTally->setObjectName(QStringLiteral("lbTally"));
    // An ignored width lets the tally shrink to whatever the name, search box and lamps leave.
    lbTally->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addSpacing(10);
    top->addWidget(lbTally, 1);
    etNumberSearch = new QLineEdit(this);
    etNumberSearch->setObjectName(QStringLiteral("etNumberSearch"));
    etNumberSearch->setPlaceholderText(QStringLiteral("번호 검색"));
    etNumberSearch->setToolTip(QStringLiteral("번호를 넣고 Enter: 그 번호의 통화·수신·문자 이력"));
    etNumberSearch->setFixedWidth(130);
    etNumberSearch->setClearButtonEnabled(true);
    top->addWidget(etNumberSearch);
    ledPhone = makeLed(this, QStringLiteral("ledPhone"));
    ledServer = makeLed(this, QStringLiteral("ledServer"));
    // Both lamps start grey; their tooltips are set at the end of the constructor.
    setLed(ledPhone, kLampOff);
    setLed(ledServer, kLampOff);
    top->addWidget(ledPhone);
    top->addWidget(ledServer);
    bnHelp = makeButton(this, QStringLiteral("bnHelp"), QStringLiteral("사용설명"));
    bnHelp->setFixedSize(PanelParts::kButtonWidth, PanelParts::kButtonHeight);
    top->addWidget(bnHelp);

    connect(bnHelp, &QPushButton::clicked, this, &TopBar::helpClicked);
    connect(etNumberSearch, &QLineEdit::returnPressed, this,
            [this] { emit numberSearched(etNumberSearch->text()); });
    ledServer->installEventFilter(this);
    lbTally->installEventFilter(this);
    lbTally->setCursor(Qt::PointingHandCursor);
    ledPhone->installEventFilter(this);
    // Sets the grey lamps' tooltips, so they explain how to reconnect before any report arrives.
    setServerLamp(false);
    setPhoneLampTip(false);
}

void TopBar::setPhoneLampTip(bool on) {
    ledPhone->setToolTip(on ? QStringLiteral("휴대폰 앱: 로그인되어 있습니다 (초록).\n"
                                             "이 램프를 누르거나 F9를 누르면 끊어진 연결을 다시 연결합니다.")
                            : QStringLiteral("휴대폰 앱: 로그인되어 있지 않습니다 (회색).\n"
                                             "이 램프를 누르거나 F9를 누르면 끊어진 연결을 다시 연결합니다."));
}

bool TopBar::eventFilter(QObject* watched, QEvent* event) {
    // A left press on either lamp asks for a reconnect; one on the tally counts only when it shows
    // text. The event then goes on to the base class's filter instead of being consumed here.
    if ((watched == ledServer || watched == ledPhone) && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        emit linkLampClicked();
    if (watched == lbTally && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !lbTally->text().isEmpty())
        emit tallyClicked();
    return QFrame::eventFilter(watched, event);
}

void TopBar::setLed(QFrame* led, const QColor& color) {
    led->setStyleSheet(
        QStringLiteral("QFrame { background-color: %1; border: 1px solid #808080; }").arg(color.name()));
    // The colour is also kept in the "ledColor" property, which applyButtons compares to skip
    // unchanged lamps.
    led->setProperty("ledColor", color);
}

void TopBar::showUser(const QString& ucode, const QString& name) {
    // Shown as code, then name in brackets, e.g. "1234[name]".
    lnUserInfor->setText(QStringLiteral("%1[%2]").arg(ucode, name));
}

void TopBar::showTally(const QString& text) {
    lbTally->setText(text);
    // The tooltip keeps the whole line when the label is cut short with "…".
    lbTally->setToolTip(text);
}

void TopBar::setServerLamp(bool on) {
    setLed(ledServer, on ? kLampOn : kLampOff);
    // Nothing reconnects by itself; the grey lamp tells the agent how.
    ledServer->setToolTip(
        on ? QStringLiteral("휴대폰 중계: 연결되어 있습니다 (초록).")
           : QStringLiteral("휴대폰 중계: 연결이 끊겼습니다 (회색).\n"
                            "램프를 누르거나 F9를 누르면 다시 연결합니다."));
}

void TopBar::applyButtons(const ButtonStates& s) {
    // Colours and fonts are set only when they change, so a flood of reports stays cheap.
    const QColor lamp = s.phoneOn ? kLampOn : kLampOff;
    // The phone lamp's tooltip is rewritten only together with its colour.
    if (ledPhone->property("ledColor").value<QColor>() != lamp) {
        setLed(ledPhone, lamp);
        setPhoneLampTip(s.phoneOn);
    }
    // m_userLabelOn remembers the state last drawn, so colour and weight change only when phoneOn
    // changes: blue and bold when on, grey and normal when off.
    if (m_userLabelOn != s.phoneOn) {
        m_userLabelOn = s.phoneOn;
        QPalette p = lnUserInfor->palette();
        p.setColor(QPalette::WindowText, s.phoneOn ? kBlue : kDarkGrey);
        lnUserInfor->setPalette(p);
        QFont f = lnUserInfor->font();
        f.setBold(s.phoneOn);
        lnUserInfor->setFont(f);
    }
}
