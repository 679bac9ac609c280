/*
 * Builds each statement a simulated console sends by passing the fields of its ConsoleScreen to
 * the shared Statements and PastStatements builders. It also applies header clicks to the screen's
 * sort state. The grid column fields come once from HistoryGrid's column lists, so sort keys match
 * the window's own columns. Callers change the screen (periods, sorts, ownBooks) and then build
 * the next statement from it.
 */
#include "ConsoleStatements.h"

#include "dialogs/NumberHistory.h"
#include "records/PastStatements.h"
#include "widgets/HistoryGrid.h"

using namespace Qt::StringLiterals;

// All three periods start as yesterday through today.
ConsoleScreen::ConsoleScreen(const QString& agent, QDate today)
    : ucode(agent), calledFrom(today.addDays(-1)), calledTo(today), ringFrom(today.addDays(-1)), ringTo(today),
      smsFrom(today.addDays(-1)), smsTo(today) {}

namespace ConsoleStatements {

QString calledView(const Escape& escape, const ConsoleScreen& screen) {
    return Statements::calledView(escape, screen.ucode, screen.calledFrom, screen.calledTo, screen.resultIndex,
                                  screen.calledSortKey, screen.calledSortDirection);
}

QString ringView(const Escape& escape, const ConsoleScreen& screen) {
    return Statements::ringView(escape, screen.ucode, screen.ringFrom, screen.ringTo);
}

QString smsView(const Escape& escape, const ConsoleScreen& screen) {
    return Statements::smsView(escape, screen.ucode, screen.smsFrom, screen.smsTo);
}

namespace {
// The fields of a grid's columns as the window has them.
QStringList fieldsOf(const std::vector<GridColumn>& columns) {
    QStringList fields;
    for (const GridColumn& column : columns)
        fields.append(column.field);
    return fields;
}
} // namespace

const QStringList& calledColumnFields() {
    // Built once, on first use; a function-local static is initialised thread-safely.
    static const QStringList fields = fieldsOf(HistoryGrid::calledColumns());
    return fields;
}

void calledHeaderClick(ConsoleScreen& screen, int column) {
    // Column 0, and any column outside the list, sorts by Id. The direction is compared exactly
    // with lowercase "asc": that becomes "desc", and anything else, in whatever case, becomes
    // "asc".
    screen.calledSortKey = column == 0 ? u"Id"_s : calledColumnFields().value(column, u"Id"_s);
    screen.calledSortDirection = screen.calledSortDirection == u"asc"_s ? u"desc"_s : u"asc"_s;
}

QString pastLine(const Escape& escape, const ConsoleScreen& screen, const QString& number) {
    // pastLine and numberHistory both pass the number through storedForms, so the line and its
    // history look for the same forms.
    return PastStatements::pastLine(escape, screen.ucode, PastStatements::storedForms(number));
}

QString numberHistory(const Escape& escape, const ConsoleScreen& screen, const QString& number) {
    return PastStatements::numberHistory(escape, screen.ucode, PastStatements::storedForms(number),
                                         TfmNumberHistory::kLimit);
}

QString todayTally(const Escape& escape, const ConsoleScreen& screen) {
    return PastStatements::todayTally(escape, screen.ucode);
}

QString bookCheck() {
    // Does not depend on the screen; SimAgent sends it once per session and stores the answer in
    // ownBooks.
    return Statements::phoneOwnerColumn();
}

Statements::ContactBook book(const Escape& escape, const ConsoleScreen& screen) {
    // With ownBooks set, the agent's own book is used; otherwise a default-constructed
    // ContactBook.
    return screen.ownBooks ? Statements::ContactBook::own(escape, screen.ucode) : Statements::ContactBook{};
}

QString bookList(const Escape& escape, const ConsoleScreen& screen) {
    return Statements::phoneList(screen.bookSort.key, screen.bookSort.direction, book(escape, screen));
}

const QStringList& bookColumnFields() {
    static const QStringList fields = fieldsOf(HistoryGrid::phoneColumns());
    return fields;
}

void bookHeaderClick(ConsoleScreen& screen, int column) {
    // value(column) gives an empty field for a column outside the list;
    // ContactRules::afterHeaderClick works out the new sort from it.
    screen.bookSort = ContactRules::afterHeaderClick(screen.bookSort, column, bookColumnFields().value(column));
}

} // namespace ConsoleStatements
