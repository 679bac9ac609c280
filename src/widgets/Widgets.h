#pragma once

#include <QString>

class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QWidget;

// Small factories for the console's controls, each given its name as objectName.
namespace Widgets {
QFrame* makePanel(QWidget* parent, const QString& name);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption);
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text);
// A one-line box that keeps the first line of what the agent pastes and
// everything the program sets (InputLineEdit).
QLineEdit* makeEdit(QWidget* parent, const QString& name);
QPlainTextEdit* makeMemo(QWidget* parent, const QString& name);
QDateEdit* makeDateBox(QWidget* parent, const QString& name);
// A 20 x 11 coloured status lamp.
QFrame* makeLed(QWidget* parent, const QString& name);
// A read-only grid with whole-row selection and fixed header and row heights.
QTableView* makeGrid(QWidget* parent, const QString& name, int headerHeight, int rowHeight);
} // namespace Widgets
