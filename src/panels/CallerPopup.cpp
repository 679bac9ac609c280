/*
 * Builds one window for a single incoming number and fills it in as its two lookups answer. The
 * constructor lays out the lines, starts the life timer, then loads the contact and past
 * statements on record sets owned by this window, so only contactAnswered and pastAnswered here
 * receive their answers. Each answer updates a label, resizes the window and emits contentChanged
 * so the owner can place it again. Esc is caught by an application-wide filter that is installed
 * only while the mouse is inside, and the destructor removes it after emitting going.
 */
#include "panels/CallerPopup.h"

#include "panels/NumberPastLine.h"
#include "records/LookupConnection.h"
#include "records/PastStatements.h"
#include "records/PastText.h"
#include "records/RecordSet.h"
#include "util/Develop.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

CallerPopup::CallerPopup(LookupConnection& lookups, const QString& ucode, const Statements::ContactBook& book,
                         bool message, const QString& number, const QString& firstLine, QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_number(number), m_contactRows(new RecordSet(lookups.connection(), this)),
      m_pastRows(new RecordSet(lookups.connection(), this)) {
    setObjectName(u"fmCallerPopup"_s);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Every way of closing (timer, ×, Esc, the owner pushing it out) deletes the window, which
    // runs the destructor and its going signal.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setStyleSheet(u"#fmCallerPopup { background: #fffdf3; border: 1px solid #8a8a8a; }"_s);
    setFixedWidth(kWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 6, 8);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    m_title = new QLabel(u"%1 %2"_s.arg(message ? u"수신문자"_s : u"수신전화"_s, AddToHiphone(number)), this);
    m_title->setObjectName(u"lbPopupTitle"_s);
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 1);
    m_title->setFont(bold);
    m_close = new QPushButton(u"×"_s, this);
    m_close->setObjectName(u"bnPopupClose"_s);
    m_close->setFlat(true);
    m_close->setFixedSize(22, 22);
    top->addWidget(m_title, 1);
    top->addWidget(m_close);
    layout->addLayout(top);

    const auto line = [this, layout](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText); // names and memos as written, never markup
        label->setWordWrap(true);
        layout->addWidget(label);
        return label;
    };
    m_contact = line(u"lbPopupContact"_s);
    m_contact->hide(); // until the number is found in the contact book
    m_past = line(u"lbPopupPast"_s);
    // Placeholder until pastAnswered puts in either the past line or the failure line.
    m_past->setText(u"이전 통화 확인 중…"_s);
    if (message) {
        QLabel* text = line(u"lbPopupMessage"_s);
        text->setText(PastText::memoFirstLine(firstLine, 80));
    }
    m_more = line(u"lbPopupMore"_s);
    m_more->setStyleSheet(u"color: #606060;"_s);
    m_more->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_history = new QPushButton(u"번호 이력"_s, this);
    m_history->setObjectName(u"bnPopupHistory"_s);
    m_fill = new QPushButton(u"호출정보로"_s, this);
    m_fill->setObjectName(u"bnPopupFill"_s);
    buttons->addWidget(m_history);
    buttons->addWidget(m_fill);
    layout->addLayout(buttons);
    // Nothing here takes the keyboard from the box the agent is typing in.
    for (QPushButton* b : {m_close, m_history, m_fill}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
    }

    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_history, &QPushButton::clicked, this, [this] { emit historyAsked(m_number); });
    connect(m_fill, &QPushButton::clicked, this, [this] { emit fillAsked(m_number, m_name, m_group); });
    // With this as the context object, the timer is dropped if the window is already gone before
    // kLifeMs (15000 ms) runs out.
    QTimer::singleShot(kLifeMs, this, &QWidget::close);

    // Both statements match the number in the same stored forms.
    const QStringList forms = PastStatements::storedForms(number);
    connect(m_contactRows, &RecordSet::completed, this, &CallerPopup::contactAnswered);
    connect(m_pastRows, &RecordSet::completed, this, &CallerPopup::pastAnswered);
    Connection& db = lookups.use();
    m_contactRows->setSql(PastStatements::contactOf(Statements::escaperFor(db), forms, book));
    m_contactRows->load();
    m_pastRows->setSql(PastStatements::pastLine(Statements::escaperFor(db), ucode, forms));
    m_pastRows->load();
}

CallerPopup::~CallerPopup() {
    // Sent before the filter is removed and while the object is still whole, so the owner can drop
    // it from its list by address.
    emit going();
    // Removes the application filter if the mouse was still inside, so the application never keeps
    // filtering into a deleted window.
    watchKeys(false);
}

void CallerPopup::setCanFill(bool can) {
    m_fill->setEnabled(can);
}

void CallerPopup::setMore(int count) {
    m_more->setText(u"이전 수신 %1건 더"_s.arg(count));
    // For example, 2 shows "이전 수신 2건 더", while 0 hides the line.
    m_more->setVisible(count > 0);
    adjustSize();
}

void CallerPopup::contactAnswered(bool ok) {
    // On failure or no match the contact line stays hidden and name and group stay empty, so
    // fillAsked carries the number alone.
    if (!ok || m_contactRows->rowCount() == 0)
        return;
    m_name = m_contactRows->value(u"name"_s);
    m_group = m_contactRows->value(u"grName"_s);
    // A name with an empty group shows the name alone; otherwise the two are joined by " · ".
    m_contact->setText(m_group.isEmpty() ? m_name : u"%1 · %2"_s.arg(m_name, m_group));
    m_contact->show();
    m_contactRows->close();
    adjustSize();
    emit contentChanged();
}

void CallerPopup::pastAnswered(bool ok) {
    if (!ok) {
        // On failure the window neither resizes nor emits contentChanged.
        m_past->setText(PastText::failedLine());
        return;
    }
    m_past->setText(PastText::pastLine(NumberPastLine::latestOf(*m_pastRows)));
    m_pastRows->close();
    adjustSize();
    emit contentChanged();
}

void CallerPopup::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // If the platform activates the popup anyway, activation goes straight back to the window
    // given by setReturnTo; the QPointer is null once that window is gone.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_returnTo)
        m_returnTo->activateWindow();
}

// The window never has the keyboard, so Esc is caught on its way to the
// focused widget, and only while the mouse is over this window.
void CallerPopup::enterEvent(QEnterEvent* event) {
    watchKeys(true);
    QFrame::enterEvent(event);
}

void CallerPopup::leaveEvent(QEvent* event) {
    watchKeys(false);
    QFrame::leaveEvent(event);
}

void CallerPopup::watchKeys(bool on) {
    // m_watching keeps install and remove paired, so entering twice never installs the filter
    // twice.
    if (on == m_watching)
        return;
    m_watching = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool CallerPopup::eventFilter(QObject* watched, QEvent* event) {
    // Any Esc in the application closes the window while the filter is on; returning true keeps
    // the focused widget from also getting it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        watchKeys(false);
        close();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
