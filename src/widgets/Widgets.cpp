#include "widgets/Widgets.h"

#include "widgets/InputLineEdit.h"
#include "util/SingleLine.h"

#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace Widgets {

QFrame* makePanel(QWidget* parent, const QString& name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    return panel;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const QString& name) {
    auto* edit = new InputLineEdit(parent);
    edit->setObjectName(name);
    // What the agent pastes keeps its first line, as a Windows edit box does;
    // text the program sets stays whole.
    edit->setInputRule(firstLine);
    return edit;
}

QPlainTextEdit* makeMemo(QWidget* parent, const QString& name) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setFrameShape(QFrame::NoFrame);
    return memo;
}

QDateEdit* makeDateBox(QWidget* parent, const QString& name) {
    auto* box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setFixedWidth(110);
    return box;
}

QFrame* makeLed(QWidget* parent, const QString& name) {
    auto* led = new QFrame(parent);
    led->setObjectName(name);
    led->setFixedSize(20, 11);
    return led;
}

QTableView* makeGrid(QWidget* parent, const QString& name, int headerHeight, int rowHeight) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->horizontalHeader()->setFixedHeight(headerHeight);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setWordWrap(false);
    return grid;
}

} // namespace Widgets
