// The customer panel: the five fields, arming a field by its label, the
// one-second clipboard capture and the key filters of the fields.
#include "app/BlinkLabel.h"
#include "app/Main.h"
#include "util/Develop.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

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
// the window's handlers.
class CustomerPanelFilter : public QObject {
public:
    explicit CustomerPanelFilter(TfmMain* main) : QObject(main), m_main(main) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const int number = watched->property("tag").toInt();
        if (number < 1 || number > 5)
            return false;
        const bool isBox = qobject_cast<QLineEdit*>(watched) != nullptr;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                if (isBox)
                    m_main->etClick(number);
                else
                    m_main->lbClick(number);
            }
            return false;
        case QEvent::KeyPress: {
            if (!isBox)
                return false;
            const std::optional<QChar> c = typedCharacter(static_cast<QKeyEvent*>(event));
            if (!c)
                return false;
            if (number == 1)
                return !m_main->et1KeyPress(*c); // a refused character is dropped
            m_main->etKeyPress();
            return false;
        }
        case QEvent::InputMethod: {
            // Hangul typed through the input method reaches fields 2 to 5 here.
            const auto* im = static_cast<QInputMethodEvent*>(event);
            if (isBox && number > 1 && !(im->commitString().isEmpty() && im->preeditString().isEmpty()))
                m_main->etKeyPress();
            return false;
        }
        default:
            return false;
        }
    }

private:
    TfmMain* m_main;
};

} // namespace

BlinkLabel* TfmMain::infoLabel(int number) const {
    return qobject_cast<BlinkLabel*>(lb[static_cast<size_t>(number - 1)]);
}

bool TfmMain::isArmed(int number) const {
    return infoLabel(number)->twinkle();
}

void TfmMain::setupCustomerPanel() {
    auto* filter = new CustomerPanelFilter(this);
    for (int n = 1; n <= 5; ++n) {
        Q_ASSERT(infoLabel(n));
        // Each row: a 69-pixel label and its box, both with centred text.
        infoLabel(n)->setFixedWidth(kLabelWidth);
        infoLabel(n)->setAlignment(Qt::AlignCenter);
        et[static_cast<size_t>(n - 1)]->setAlignment(Qt::AlignCenter);
        infoLabel(n)->setTwinkleColor(kBlack);
        lb[static_cast<size_t>(n - 1)]->installEventFilter(filter);
        et[static_cast<size_t>(n - 1)]->installEventFilter(filter);
    }
    // The number field takes digits only: no input method composes into it.
    et[0]->setAttribute(Qt::WA_InputMethodEnabled, false);
    et[0]->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(et[0], &QLineEdit::textChanged, this, &TfmMain::et1Change);
    connect(tmClipborad, &QTimer::timeout, this, &TfmMain::tmClipboradTimer);
    connect(bnClearNumber, &QPushButton::clicked, this, &TfmMain::bnClearNumberClick);
}

void TfmMain::armLabel(int number, bool byClick) {
    BlinkLabel* label = infoLabel(number);
    if (byClick) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        label->setTwinkleColor(kRed);
    }
    label->setTwinkle(true);
}

void TfmMain::disarmLabel(int number) {
    BlinkLabel* label = infoLabel(number);
    QFont f = label->font();
    f.setBold(false);
    label->setFont(f);
    label->setTwinkle(false);
    label->setTwinkleColor(kBlack);
}

void TfmMain::lbClick(int number) {
    bool armed = false;
    for (int n = 1; n <= 5; ++n) {
        if (n == number && !isArmed(n)) {
            armLabel(n, true);
            et[static_cast<size_t>(n - 1)]->setFocus();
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

void TfmMain::etClick(int number) {
    lbClick(number);
}

void TfmMain::tmClipboradTimer() {
    QClipboard* clipboard = QApplication::clipboard();
    const QString text = clipboard->text();
    if (text.isEmpty())
        return; // nothing, or something that is not text (an image stays)

    for (int n = 1; n <= 5; ++n) {
        if (!isArmed(n))
            continue;
        BlinkLabel* label = infoLabel(n);
        if (n == 1) {
            et[0]->setText(TransNumber(text));
            label->setTwinkle(false);
            label->setTwinkleColor(kBlack);
            infoLabel(2)->setTwinkleColor(kRed);
            infoLabel(2)->setTwinkle(true);
        } else {
            et[static_cast<size_t>(n - 1)]->setText(text);
            label->setTwinkle(false);
            if (n < 5)
                infoLabel(n + 1)->setTwinkle(true);
        }
        break;
    }
    clipboard->clear();
}

void TfmMain::ClearLabel() {
    for (int n = 1; n <= 5; ++n) {
        if (isArmed(n)) {
            disarmLabel(n);
            break;
        }
    }
    tmClipborad->stop();
}

void TfmMain::ClearInfor() {
    for (QLineEdit* e : et)
        e->setText(QString());
}

bool TfmMain::et1KeyPress(QChar key) {
    const char16_t c = key.unicode();
    const bool accepted = (c >= u'0' && c <= u'9') || c == 8 || c == 16;
    if (accepted)
        ClearLabel();
    return accepted;
}

void TfmMain::etKeyPress() {
    ClearLabel();
}

void TfmMain::et1Change() {
    ButtonsEnabled();
}

void TfmMain::bnClearNumberClick() {
    ClearInfor();
    ClearLabel();
}
