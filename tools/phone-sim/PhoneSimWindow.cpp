/*
 * Builds a window whose buttons and fields call straight into the PhoneSim it is given, so each
 * click acts as the customer or the phone would. A status label is rebuilt by refresh() when the
 * simulator reports a state change or a console connects or disconnects, and also every 500 ms
 * from the window's own timer. Every text sent or received and every note goes into a time-stamped
 * log. Each text message a console asks for replaces what the message box shows. The window holds
 * the simulator by reference, so the simulator must outlive it.
 */
#include "PhoneSimWindow.h"

#include "PhoneSim.h"
#include "platform/Clock.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

PhoneSimWindow::PhoneSimWindow(PhoneSim& sim, QWidget* parent) : QWidget(parent), m_sim(sim) {
    // The port is read only once, here; main builds the window after listen(), so the title
    // carries the port actually taken, including one picked for port 0.
    setWindowTitle(QStringLiteral("phone-sim — 폰 시뮬레이터 (127.0.0.1:%1)").arg(sim.port()));
    resize(560, 560);
    auto* layout = new QVBoxLayout(this);

    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lbState"));
    // Plain text keeps a number or a line name from being read as rich-text markup.
    m_state->setTextFormat(Qt::PlainText);
    layout->addWidget(m_state);
    auto* hint = new QLabel(
        QStringLiteral("콘솔에서 '직접걸기'를 누르면 폰이 전화를 걸고, 아래 시간이 지나면 고객이 받습니다. "
                       "콘솔의 결과 버튼을 누르면 통화 기록(called)이 저장되고, "
                       "'자동시작' 중에는 다음 고객을 보내고 걸어 줍니다."),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* grid = new QGridLayout;
    // Each button gets an object name, so tests can find it, and goes into the given grid cell;
    // its action is connected with the window as context, so it stops firing once the window is
    // destroyed.
    auto button = [this, grid](const QString& name, const QString& caption, int row, int col, auto&& action) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, action);
        grid->addWidget(b, row, col);
        return b;
    };
    button(QStringLiteral("bnPush"), QStringLiteral("고객 보내기"), 0, 0, [this] { m_sim.pushCustomer(); });
    button(QStringLiteral("bnAnswer"), QStringLiteral("고객이 받음"), 0, 1, [this] { m_sim.answer(); });
    button(QStringLiteral("bnRemoteHangUp"), QStringLiteral("고객이 끊음"), 0, 2,
           [this] { m_sim.remoteHangUp(); });
    button(QStringLiteral("bnLogin"), QStringLiteral("폰 앱 로그인"), 1, 0,
           [this] { m_sim.setPhoneLogin(true); });
    button(QStringLiteral("bnLogout"), QStringLiteral("폰 앱 로그아웃"), 1, 1,
           [this] { m_sim.setPhoneLogin(false); });
    button(QStringLiteral("bnDrop"), QStringLiteral("연결 끊기"), 1, 2, [this] { m_sim.dropConnections(); });

    m_number = new QLineEdit(QStringLiteral("01049382716"), this);
    m_number->setObjectName(QStringLiteral("etNumber"));
    grid->addWidget(new QLabel(QStringLiteral("상대 번호"), this), 2, 0);
    grid->addWidget(m_number, 2, 1);
    // The number field is read when the button is clicked, not stored, so an edit takes effect on
    // the next click.
    button(QStringLiteral("bnRing"), QStringLiteral("수신전화"), 2, 2,
           [this] { m_sim.ringIn(m_number->text()); });

    m_text = new QLineEdit(QStringLiteral("통화 가능한 시간 알려주세요."), this);
    m_text->setObjectName(QStringLiteral("etText"));
    grid->addWidget(new QLabel(QStringLiteral("문자 내용"), this), 3, 0);
    grid->addWidget(m_text, 3, 1);
    button(QStringLiteral("bnSms"), QStringLiteral("문자 수신"), 3, 2,
           [this] { m_sim.smsIn(m_number->text(), m_text->text()); });

    m_delay = new QSpinBox(this);
    m_delay->setObjectName(QStringLiteral("sbDelay"));
    // The range starts at -1 so that the lowest value shows the special text instead of a number;
    // a connectDelayMs below zero means the customer answers only through answer().
    m_delay->setRange(-1, 60000);
    m_delay->setSingleStep(500);
    m_delay->setSpecialValueText(QStringLiteral("버튼으로만"));
    m_delay->setSuffix(QStringLiteral(" ms"));
    // The starting value is set before valueChanged is connected, so filling it in does not write
    // the options back.
    m_delay->setValue(sim.options().connectDelayMs);
    // The options are copied out, changed and set back whole, because the simulator hands out only
    // a const reference to them.
    connect(m_delay, &QSpinBox::valueChanged, this, [this](int value) {
        PhoneSim::Options options = m_sim.options();
        options.connectDelayMs = value;
        m_sim.setOptions(options);
    });
    grid->addWidget(new QLabel(QStringLiteral("받기까지"), this), 4, 0);
    grid->addWidget(m_delay, 4, 1);
    layout->addLayout(grid);

    auto* messageBox = new QGroupBox(QStringLiteral("마지막으로 보낸 문자"), this);
    messageBox->setObjectName(QStringLiteral("gbMessage"));
    auto* messageLayout = new QGridLayout(messageBox);
    m_msgTo = new QLabel(QStringLiteral("-"), messageBox);
    m_msgTo->setObjectName(QStringLiteral("lbMsgTo"));
    m_msgKind = new QLabel(QStringLiteral("-"), messageBox);
    m_msgKind->setObjectName(QStringLiteral("lbMsgKind"));
    m_msgText = new QPlainTextEdit(messageBox);
    m_msgText->setObjectName(QStringLiteral("mmMsgText"));
    m_msgText->setReadOnly(true);
    m_msgText->setPlaceholderText(QStringLiteral("콘솔에서 SMS발송이나 MMS발송을 누르면 여기에 보입니다."));
    m_msgText->setMaximumHeight(90);
    messageLayout->addWidget(new QLabel(QStringLiteral("받는 번호"), messageBox), 0, 0);
    messageLayout->addWidget(m_msgTo, 0, 1);
    messageLayout->addWidget(new QLabel(QStringLiteral("종류"), messageBox), 0, 2);
    messageLayout->addWidget(m_msgKind, 0, 3);
    // The text area spans row 1 across all four columns; columns 1 and 3 stretch, so the values
    // get the spare width and their captions do not.
    messageLayout->addWidget(m_msgText, 1, 0, 1, 4);
    messageLayout->setColumnStretch(1, 1);
    messageLayout->setColumnStretch(3, 1);
    layout->addWidget(messageBox);

    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("mmLog"));
    m_log->setReadOnly(true);
    // At most 2000 lines are kept and the oldest are dropped as new ones arrive, so a long run
    // does not keep growing the log.
    m_log->setMaximumBlockCount(2000);
    // Stretch factor 1 gives the log all spare height.
    layout->addWidget(m_log, 1);

    // The marks show direction: '<-' for a text from a console, '->' for a text to the consoles,
    // '**' for the simulator's notes. They are the same marks main prints on standard output.
    connect(&sim, &PhoneSim::textReceived, this,
            [this](const QString& t) { log(QStringLiteral("<- ") + t); });
    connect(&sim, &PhoneSim::textSent, this, [this](const QString& t) { log(QStringLiteral("-> ") + t); });
    connect(&sim, &PhoneSim::note, this, [this](const QString& t) { log(QStringLiteral("** ") + t); });
    connect(&sim, &PhoneSim::messageReceived, this, &PhoneSimWindow::showMessage);
    // One loop connects all three signals to refresh(); this works because each takes no
    // arguments.
    for (auto signal : {&PhoneSim::stateChanged, &PhoneSim::clientConnected, &PhoneSim::clientDisconnected})
        connect(&sim, signal, this, &PhoneSimWindow::refresh);
    // The timer refreshes twice a second even when no signal arrives.
    m_clock = new QTimer(this);
    m_clock->start(500);
    connect(m_clock, &QTimer::timeout, this, &PhoneSimWindow::refresh);
    // Fills the label once now, before any signal or timer tick.
    refresh();
}

void PhoneSimWindow::refresh() {
    // The line part is the name from lineName(), followed by a space and the number only when the
    // simulator holds one.
    QString line = PhoneSim::lineName(m_sim.line());
    if (!m_sim.lineNumber().isEmpty())
        line += QStringLiteral(" ") + m_sim.lineNumber();
    // A single arg() call with four strings fills %1 to %4 in one pass, so a '%' inside one of the
    // values is never taken for a placeholder.
    m_state->setText(QStringLiteral("콘솔 연결 %1 · 폰 앱 %2 · 자동발신 %3 · 회선: %4")
                         .arg(QString::number(m_sim.connectionCount()),
                              m_sim.phoneLogin() ? QStringLiteral("로그인") : QStringLiteral("로그아웃"),
                              m_sim.autoDialling() ? QStringLiteral("진행") : QStringLiteral("중지"), line));
}

void PhoneSimWindow::log(const QString& text) {
    // Each line begins with the hour, minute and second of Clock::instance().now() and a space.
    m_log->appendPlainText(Clock::instance().now().time().toString(QStringLiteral("HH:mm:ss ")) + text);
}

void PhoneSimWindow::showMessage(const SimMessage& message) {
    // An empty recipient shows a placeholder instead of a blank label.
    m_msgTo->setText(message.recipient.isEmpty() ? QStringLiteral("(없음)") : message.recipient);
    // The kind is upper-cased and followed by the command in brackets: kind 'lms' with cmd
    // 'reqsms' shows 'LMS (reqsms)'.
    m_msgKind->setText(QStringLiteral("%1 (%2)").arg(message.kind.toUpper(), message.cmd));
    // shownText() turns the U+0010 characters back into line breaks.
    m_msgText->setPlainText(message.shownText());
}
