/*
 * Paints only the first line of the label's text, cut with "…" to the width it has now, and shows
 * the whole text as a tooltip when the cut happened. shownText is the one place the cut is worked
 * out; painting, isElided and the tooltip all go through it, so they agree at every width.
 */
#include "widgets/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

ElidedLabel::ElidedLabel(QWidget* parent) : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText); // shown as written, never as markup
    setWordWrap(false);
    // Preferred lets the layout shrink the label below its text's width down to minimumSizeHint;
    // the vertical policy is kept as QLabel set it.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

QString ElidedLabel::shownText() const {
    // The text's first line only: a label of one line never wraps.
    const QString line = text().section(QLatin1Char('\n'), 0, 0);
    // The cut is measured against the contents rectangle, margins excluded, with the label's
    // current font.
    return fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    QSize size = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    // Never wider than QLabel's own hint: a text shorter than two Hangul syllables and an ellipsis
    // keeps its natural minimum.
    size.setWidth(qMin(size.width(), fontMetrics().horizontalAdvance(QStringLiteral("가나…")) + m.left() + m.right()));
    return size;
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shownText(), foregroundRole());
}

bool ElidedLabel::event(QEvent* event) {
    // A tooltip set on the label takes precedence and goes through QLabel as usual.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (isElided())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // The event is taken here either way, so an unelided label hides any tooltip still showing
        // and shows none.
        return true;
    }
    return QLabel::event(event);
}
