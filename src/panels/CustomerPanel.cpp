// The customer panel: the five fields, arming a field by its label, the
// one-second clipboard capture and the key filters of the fields.
#include "panels/CustomerPanel.h"

#include "widgets/BlinkLabel.h"
#include "widgets/Widgets.h"
#include "link/ButtonRules.h"
#include "widgets/PanelParts.h"
#include "platform/Platform.h"
#include "util/Develop.h"
#include "widgets/InputLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QColor kRed(0xFF, 0x00, 0x00);
const QColor kBlack(0x00, 0x00, 0x00);
constexpr int kLabelWidth = 69;

// A character the agent typed, as the field's key handler sees it; keys that
// type nothing (arrows, Delete, Tab for the focus) are not characters.
std::optional<QChar> typedCharacter(const QKeyEvent* key) {
    if (key->text().isEmpty())
        return std::nullopt;
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return std::nullopt;
    default:
        return key->text().at(0);
    }
}

// Routes clicks on the labels and boxes and the keys typed into the boxes to
// the panel's handlers.
class CustomerPanelFilter : public QObject {
public:
    explicit CustomerPanelFilter(CustomerPanel* panel) : QObject(panel), m_panel(panel) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const int number = watched->property("tag").toInt();
        if (number < 1 || number > 5)
            return false;
        const bool isBox = qobject_cast<QLineEdit*>(watched) != nullptr;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                if (isBox)
                    m_panel->etClick(number);
                else
                    m_panel->lbClick(number);
            }
            return false;
        case QEvent::KeyPress: {
            if (!isBox)
                return false;
            const std::optional<QChar> c = typedCharacter(static_cast<QKeyEvent*>(event));
            if (!c)
                return false;
            if (number == 1)
                return !m_panel->et1KeyPress(*c); // a refused character is dropped
            m_panel->etKeyPress();
            return false;
        }
        case QEvent::InputMethod: {
            // Hangul typed through the input method reaches fields 2 to 5 here.
            const auto* im = static_cast<QInputMethodEvent*>(event);
            if (isBox && number > 1 && !(im->commitString().isEmpty() && im->preeditString().isEmpty()))
                m_panel->etKeyPress();
            return false;
        }
        default:
            return false;
        }
    }

private:
    CustomerPanel* m_panel;
};

} // namespace

CustomerPanel::CustomerPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pnInfo"));
    tmClipborad = new QTimer(this);
    tmClipborad->setObjectName(QStringLiteral("tmClipborad"));
    tmClipborad->setInterval(1000);
    buildLayout();

    auto* filter = new CustomerPanelFilter(this);
    for (int n = 1; n <= 5; ++n) {
        label(n)->installEventFilter(filter);
        field(n)->installEventFilter(filter);
    }
    // The number field takes digits only: no input method composes into it,
    // and what arrives otherwise (input-method text, a paste from the menu, a
    // drop) keeps its digits only, as typed keys do.
    field(1)->setAttribute(Qt::WA_InputMethodEnabled, false);
    field(1)->setInputMethodHints(Qt::ImhDigitsOnly);
    static_cast<InputLineEdit*>(field(1))->setInputRule(NumberKeys);
    connect(field(1), &QLineEdit::textChanged, this, &CustomerPanel::et1Change);
    connect(tmClipborad, &QTimer::timeout, this, &CustomerPanel::tmClipboradTimer);
    connect(bnCopyNumber, &QPushButton::clicked, this, &CustomerPanel::bnCopyNumberClick);
    connect(bnClearNumber, &QPushButton::clicked, this, &CustomerPanel::bnClearNumberClick);
    connect(bnViewPhone, &QPushButton::clicked, this, &CustomerPanel::viewPhoneClicked);
}

void CustomerPanel::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);

    layout->addLayout(PanelParts::titleRow(this, QStringLiteral("호출정보"),
                                           {{&bnCopyNumber, "bnCopyNumber", u"번호복사"},
                                            {&bnClearNumber, "bnClearNumber", u"번호지움"},
                                            {&bnViewPhone, "bnViewPhone", u"내연락처"}}));

    static const char16_t* const captions[5] = {u"전화번호 ", u"정보1 ", u"정보2 ", u"정보3 ", u"정보4 "};
    static const char16_t* const labelNames[5] = {u"lb1", u"lb2", u"lb3", u"lb4", u"lb5"};
    static const char16_t* const fieldNames[5] = {u"et1", u"et2", u"et3", u"et4", u"et5"};
    for (int i = 0; i < 5; ++i) {
        auto* label = new BlinkLabel(QString::fromUtf16(captions[i]), this); // armed labels blink
        label->setObjectName(QString::fromUtf16(labelNames[i]));
        // Each row: a 69-pixel label and its box, both with centred text.
        label->setFixedWidth(kLabelWidth);
        label->setAlignment(Qt::AlignCenter);
        label->setProperty("tag", i + 1);
        label->setTwinkleColor(kBlack);
        lb[static_cast<size_t>(i)] = label;
        et[static_cast<size_t>(i)] = Widgets::makeEdit(this, QString::fromUtf16(fieldNames[i]));
        et[static_cast<size_t>(i)]->setProperty("tag", i + 1);
        et[static_cast<size_t>(i)]->setFixedHeight(26);
        et[static_cast<size_t>(i)]->setAlignment(Qt::AlignCenter);
    }
    // Screen order: number, info 1, info 4, info 2, info 3.
    for (int i : {0, 1, 4, 2, 3}) {
        auto* row = new QHBoxLayout;
        row->addWidget(lb[static_cast<size_t>(i)]);
        row->addWidget(et[static_cast<size_t>(i)], 1);
        layout->addLayout(row);
    }
    QFont numberFont = field(1)->font();
    numberFont.setPointSize(14);
    numberFont.setBold(true);
    field(1)->setFont(numberFont);
    field(1)->setFixedHeight(32);
    setTabOrder(field(1), field(2));
    setTabOrder(field(2), field(5));
    setTabOrder(field(5), field(3));
    setTabOrder(field(3), field(4));
}

void CustomerPanel::setCustomer(const QString& number, const QStringList& infos) {
    setNumber(number); // its change handler asks for the button rule
    // The texts stay whole, line breaks included; the boxes draw a break as a blank.
    for (int i = 1; i < 5; ++i)
        et[static_cast<size_t>(i)]->setText(infos.value(i - 1));
}

void CustomerPanel::setNumber(const QString& number) {
    // What the field cannot show would be dialled unseen.
    field(1)->setText(ShownNumber(number));
}

void CustomerPanel::bnCopyNumberClick() {
    const QString digits = TransNumber(QApplication::clipboard()->text()); // as the capture takes it
    if (digits.isEmpty()) {
        Platform::instance().showMessage(window(), QStringLiteral("클립보드에 전화번호가 없습니다.\n"
                                                                  "전화번호를 복사한 뒤 다시 누르세요."));
        return;
    }
    setNumber(AddToHiphone(digits));
}

QString CustomerPanel::number() const {
    return field(1)->text();
}

void CustomerPanel::applyButtons(const ButtonStates& s) {
    bnCopyNumber->setEnabled(s.copyNumber);
    bnClearNumber->setEnabled(s.clearNumber);
}

BlinkLabel* CustomerPanel::infoLabel(int number) const {
    return qobject_cast<BlinkLabel*>(label(number));
}

bool CustomerPanel::isArmed(int number) const {
    return infoLabel(number)->twinkle();
}

void CustomerPanel::armLabel(int number, bool byClick) {
    BlinkLabel* label = infoLabel(number);
    if (byClick) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        label->setTwinkleColor(kRed);
    }
    label->setTwinkle(true);
}

void CustomerPanel::disarmLabel(int number) {
    BlinkLabel* label = infoLabel(number);
    QFont f = label->font();
    f.setBold(false);
    label->setFont(f);
    label->setTwinkle(false);
    label->setTwinkleColor(kBlack);
}

void CustomerPanel::lbClick(int number) {
    bool armed = false;
    for (int n = 1; n <= 5; ++n) {
        if (n == number && !isArmed(n)) {
            armLabel(n, true);
            field(n)->setFocus();
            armed = true;
        } else {
            disarmLabel(n);
        }
    }
    if (armed)
        tmClipborad->start();
    else
        tmClipborad->stop();
}

void CustomerPanel::etClick(int number) {
    lbClick(number);
}

void CustomerPanel::tmClipboradTimer() {
    QClipboard* clipboard = QApplication::clipboard();
    const QString text = clipboard->text();
    if (text.isEmpty())
        return; // nothing, or something that is not text (an image stays)

    for (int n = 1; n <= 5; ++n) {
        if (!isArmed(n))
            continue;
        BlinkLabel* label = infoLabel(n);
        if (n == 1) {
            field(1)->setText(TransNumber(text));
            label->setTwinkle(false);
            label->setTwinkleColor(kBlack);
            infoLabel(2)->setTwinkleColor(kRed);
            infoLabel(2)->setTwinkle(true);
        } else {
            field(n)->setText(text);
            label->setTwinkle(false);
            if (n < 5)
                infoLabel(n + 1)->setTwinkle(true);
        }
        break;
    }
    clipboard->clear();
}

void CustomerPanel::ClearLabel() {
    for (int n = 1; n <= 5; ++n) {
        if (isArmed(n)) {
            disarmLabel(n);
            break;
        }
    }
    tmClipborad->stop();
}

void CustomerPanel::ClearInfor() {
    for (QLineEdit* e : et)
        e->setText(QString());
}

bool CustomerPanel::et1KeyPress(QChar key) {
    const bool accepted = IsNumberKey(key);
    if (accepted)
        ClearLabel();
    return accepted;
}

void CustomerPanel::etKeyPress() {
    ClearLabel();
}

void CustomerPanel::et1Change() {
    emit numberChanged();
}

void CustomerPanel::bnClearNumberClick() {
    ClearInfor();
    ClearLabel();
}
