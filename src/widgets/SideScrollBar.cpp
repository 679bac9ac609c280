/*
 * A scroll area holding one bar that keeps its own height fitted to the bar, adding a scroll bar's
 * height only while the bar is wider than the area; every resize refits it.
 */
#include "widgets/SideScrollBar.h"

#include <QScrollBar>

SideScrollBar::SideScrollBar(QWidget* bar, QWidget* parent) : QScrollArea(parent) {
    setObjectName(bar->objectName() + QStringLiteral("_scroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Ignored width lets the layout make the holder as narrow as it likes; the fixed height comes
    // from fitHeight.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumWidth(1);
    setWidget(bar);
    fitHeight();
}

bool SideScrollBar::scrolls() const {
    return widget()->minimumSizeHint().width() > width();
}

void SideScrollBar::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fitHeight();
}

void SideScrollBar::fitHeight() {
    const int bar = qMax(widget()->minimumHeight(), widget()->minimumSizeHint().height());
    const int height = bar + (scrolls() ? horizontalScrollBar()->sizeHint().height() : 0);
    if (height != this->height())
        setFixedHeight(height);
}
