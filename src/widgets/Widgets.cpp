/*
 * Factory functions that create each control with its parent, its objectName and the settings the
 * console gives every instance. The date box also reorders its calendar's heading by finding Qt's
 * internal child widgets by name; when any needed one is missing, the heading stays as Qt builds
 * it.
 */
#include "widgets/Widgets.h"

#include "widgets/InputLineEdit.h"
#include "util/SingleLine.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QSpinBox>
#include <QToolButton>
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
    // With TabFocus only, a mouse click does not move the keyboard focus to the button.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    // An empty name leaves the objectName unset, as barCaption asks for.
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

namespace {

// The calendar's heading reads as Korean writes a month: the year with "년"
// before the month ("2026년 12월"). Qt names the month from the locale but
// puts the bare year after it; the year button is moved and relabelled each
// time the calendar turns a page.
void koreanHeading(QCalendarWidget* calendar) {
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    auto* yearEdit = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    // The month button's parent layout is the navigation bar, and it must be a box layout for the
    // insertions below.
    auto* bar = month ? qobject_cast<QBoxLayout*>(month->parentWidget()->layout()) : nullptr;
    if (!month || !year || !bar)
        return;
    // Moves the year button and the year spin box, each only if present in the bar.
    for (QWidget* w : {static_cast<QWidget*>(year), static_cast<QWidget*>(yearEdit)}) {
        if (w && bar->indexOf(w) >= 0) {
            bar->removeWidget(w);
            // indexOf(month) is read after the removal, so the widget lands just before the month
            // in the shortened bar.
            bar->insertWidget(bar->indexOf(month), w);
        }
    }
    const auto label = [calendar, year] {
        // Uses yearShown, so the label follows the page displayed: 2026 gives "2026년".
        year->setText(QStringLiteral("%1년").arg(calendar->yearShown()));
        // The minimum width tracks the new text so the suffix is never cut, and the maximum is
        // lifted so nothing caps it.
        year->setMinimumWidth(year->sizeHint().width());
        year->setMaximumWidth(QWIDGETSIZE_MAX);
    };
    label();
    // The year button is the context object, so the connection ends when that button is destroyed.
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, year, label);
}

} // namespace

QDateEdit* makeDateBox(QWidget* parent, const QString& name) {
    auto* box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setFixedWidth(110);
    koreanHeading(box->calendarWidget());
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
    // No edit triggers make the grid read-only; single selection of whole rows picks one record at
    // a time.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    // Fixed resizing keeps every row at rowHeight even with the vertical header hidden.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->horizontalHeader()->setFixedHeight(headerHeight);
    grid->horizontalHeader()->setHighlightSections(false);
    // Without word wrap, a cell's long text stays on one line.
    grid->setWordWrap(false);
    return grid;
}

} // namespace Widgets
