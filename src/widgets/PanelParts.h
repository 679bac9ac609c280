#pragma once

#include <QString>

#include <initializer_list>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Pieces the console's panels share: sizes, title bars and caption columns.
namespace PanelParts {

// Height of the tool bars (filter bars, dialling bar, result row, top bars).
constexpr int kBarHeight = 34;
// Design size of a bar's buttons.
constexpr int kButtonWidth = 85;
constexpr int kButtonHeight = 28;

QLabel* barCaption(QWidget* parent, const QString& text);

struct BarButton {
    QPushButton** slot;
    const char* name;
    const char16_t* caption;
};

// A title bar's row: a bold caption at the left, then the buttons, each at the
// design size, at the right.
QHBoxLayout* titleRow(QWidget* parent, const QString& caption, std::initializer_list<BarButton> buttons);

// A title bar of the design height holding a title row.
QFrame* titleBar(QWidget* parent, const QString& name, const QString& caption,
                 std::initializer_list<BarButton> buttons);

// A narrow caption column: caption on top, a thin line, and a blinking label below.
QWidget* captionColumn(QWidget* parent, QLabel*& up, const QString& upName, const QString& upText,
                       QLabel*& down, const QString& downName);

} // namespace PanelParts
