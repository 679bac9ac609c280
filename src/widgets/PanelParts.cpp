/*
 * Builds the shared parts of the panels' bars: a bold caption, a title row of caption then
 * fixed-size buttons, a fixed-height framed bar holding that row, and a narrow column of two
 * labels split by a line. titleBar makes its row with the bar as parent, so the caption and the
 * buttons are children of the bar.
 */
#include "widgets/PanelParts.h"

#include "widgets/BlinkLabel.h"
#include "widgets/Widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace PanelParts {

QLabel* barCaption(QWidget* parent, const QString& text) {
    auto* label = Widgets::makeLabel(parent, QString(), text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QHBoxLayout* titleRow(QWidget* parent, const QString& caption, std::initializer_list<BarButton> buttons) {
    auto* row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(barCaption(parent, caption));
    // The stretch takes all spare width, so the caption stays at the left and the buttons pack at
    // the right in list order.
    row->addStretch(1);
    // Each button is created straight into the caller's pointer through slot, so the caller keeps
    // a handle to it without a return value.
    for (const BarButton& b : buttons) {
        *b.slot = Widgets::makeButton(parent, QLatin1String(b.name), QString::fromUtf16(b.caption));
        (*b.slot)->setFixedSize(kButtonWidth, kButtonHeight);
        row->addWidget(*b.slot);
    }
    return row;
}

QFrame* titleBar(QWidget* parent, const QString& name, const QString& caption,
                 std::initializer_list<BarButton> buttons) {
    QFrame* bar = Widgets::makePanel(parent, name);
    bar->setFixedHeight(kBarHeight);
    auto* outer = new QHBoxLayout(bar);
    // With kBarHeight 34 and 3 at top and bottom, the inner height is 28, exactly kButtonHeight.
    outer->setContentsMargins(6, 3, 3, 3);
    outer->addLayout(titleRow(bar, caption, buttons));
    return bar;
}

// Fills up and down with the labels it creates, so the caller can change their text later.
QWidget* captionColumn(QWidget* parent, QLabel*& up, const QString& upName, const QString& upText,
                       QLabel*& down, const QString& downName) {
    auto* column = new QFrame(parent);
    column->setFixedWidth(64); // wide enough for the call timer "00:00:00"
    column->setObjectName(upName + QStringLiteral("Column"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    up = Widgets::makeLabel(column, upName, upText);
    up->setAlignment(Qt::AlignCenter);
    auto* line = new QFrame(column);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    down = new BlinkLabel(QStringLiteral("-"), column); // the call-state mark blinks
    down->setObjectName(downName);
    down->setAlignment(Qt::AlignCenter);
    // Stretch 1 on both labels splits the spare height evenly between them, while the line keeps
    // its own height.
    layout->addWidget(up, 1);
    layout->addWidget(line);
    layout->addWidget(down, 1);
    return column;
}

} // namespace PanelParts
