/*
 * A push button that paints its own face and caption. The style draws the bevel with the caption
 * removed and the face colour in all three colour groups, then the caption is drawn in white,
 * elided to one line or wrapped. shownText serves both painting and the tooltip, which appears
 * only when the caption is cut short.
 */
#include "widgets/ResultButton.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QToolTip>
#include <QStylePainter>

ResultButton::ResultButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    setFont(f);
    // The face starts as the system button colour, so a button given no colour looks like a plain
    // one.
    m_face = buttonFace();
}

QColor ResultButton::buttonFace() const {
    return palette().color(QPalette::Active, QPalette::Button);
}

void ResultButton::setMultiLine(bool on) {
    if (on == m_multiLine)
        return;
    m_multiLine = on;
    update();
}

void ResultButton::setFaceColor(const QColor& color) {
    if (color == m_face)
        return;
    m_face = color;
    update();
}

QRect ResultButton::captionArea() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    // Shrinks the style's contents rectangle by one pixel on each side.
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(1, 0, -1, 0);
}

QString ResultButton::shownText() const {
    if (m_multiLine)
        return text(); // wrapped over the lines the button has
    // Elides against the caption area's width, so a caption wider than that area ends in an
    // ellipsis.
    return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, captionArea().width());
}

void ResultButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The caption is cleared so the style draws only the bevel; it is drawn below with its own pen
    // and wrapping.
    option.text.clear();
    // Setting the face in every group keeps the colour when the window is inactive or the button
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        option.palette.setColor(group, QPalette::Button, m_face);
    painter.drawControl(QStyle::CE_PushButton, option);

    painter.setFont(font());
    painter.setPen(isEnabled() ? QColor(Qt::white)
                               : palette().color(QPalette::Disabled, QPalette::ButtonText));
    const int wrap = m_multiLine ? Qt::TextWordWrap : Qt::TextSingleLine;
    painter.drawText(captionArea(), Qt::AlignCenter | wrap, shownText());
}

bool ResultButton::event(QEvent* event) {
    // Only when no tooltip is set explicitly; returning true skips QPushButton's own handling, and
    // hideText removes a tooltip left from an earlier, cut-short caption.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (shownText() != text())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QPushButton::event(event);
}
