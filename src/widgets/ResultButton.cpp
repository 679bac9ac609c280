#include "widgets/ResultButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

ResultButton::ResultButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    setFont(f);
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

void ResultButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        option.palette.setColor(group, QPalette::Button, m_face);
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect area =
        style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(1, 0, -1, 0);
    painter.setFont(font());
    painter.setPen(isEnabled() ? QColor(Qt::white)
                               : palette().color(QPalette::Disabled, QPalette::ButtonText));
    const int wrap = m_multiLine ? Qt::TextWordWrap : Qt::TextSingleLine;
    painter.drawText(area, Qt::AlignCenter | wrap, text());
}
