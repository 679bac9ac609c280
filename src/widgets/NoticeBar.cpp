/*
 * A coloured frame, hidden at first, with a wrapping message and an optional button; say() fills
 * and shows it, clear() empties and hides it. The tone picks the background, the border colour and
 * whether the text is bold.
 */
#include "widgets/NoticeBar.h"

#include "widgets/PanelParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

NoticeBar::NoticeBar(QWidget* parent, const QString& name, Tone tone, const QString& buttonCaption)
    : QFrame(parent) {
    setObjectName(name);
    // Light colours with a darker edge, so the bar stands out from the grey
    // panels without hiding what is below it.
    const bool warning = tone == Tone::Warning;
    // The selector names this frame's object name, so the child label, itself a QFrame but named
    // differently, does not take the background or border.
    setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid %3; }")
                      .arg(name, warning ? QStringLiteral("#FFF1C2") : QStringLiteral("#E3F0FF"),
                           warning ? QStringLiteral("#D89A00") : QStringLiteral("#6A9BD8")));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->setSpacing(6);
    m_label = new QLabel(this);
    m_label->setObjectName(name + QStringLiteral("Text"));
    m_label->setTextFormat(Qt::PlainText); // addresses and server words are shown as they are
    m_label->setWordWrap(true);
    // The ignored horizontal policy lets long text wrap inside the bar instead of widening it.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_label->setMinimumWidth(0);
    QFont bold = m_label->font();
    bold.setBold(warning);
    m_label->setFont(bold);
    layout->addWidget(m_label, 1);
    if (!buttonCaption.isEmpty()) {
        m_button = new QPushButton(buttonCaption, this);
        m_button->setObjectName(name + QStringLiteral("Button"));
        m_button->setFixedHeight(PanelParts::kButtonHeight);
        m_button->setFocusPolicy(Qt::NoFocus); // F9 does the same from anywhere
        layout->addWidget(m_button, 0, Qt::AlignVCenter);
        // Clicks are forwarded as the bar's own buttonClicked.
        connect(m_button, &QPushButton::clicked, this, &NoticeBar::buttonClicked);
    }
    hide();
}

void NoticeBar::say(const QString& text, const QString& details) {
    m_label->setText(text);
    // The tooltip carries the details below a blank line; with no details it repeats the text.
    const QString tip = details.isEmpty() ? text : text + QStringLiteral("\n\n") + details;
    setToolTip(tip);
    m_label->setToolTip(tip);
    show();
}

void NoticeBar::clear() {
    hide();
    m_label->clear();
    setToolTip(QString());
    m_label->setToolTip(QString());
}

QString NoticeBar::text() const {
    return m_label->text();
}

void NoticeBar::setButtonEnabled(bool enabled) {
    // The button exists only when a caption was given at construction.
    if (m_button)
        m_button->setEnabled(enabled);
}
