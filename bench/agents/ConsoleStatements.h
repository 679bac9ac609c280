#pragma once

#include "records/ContactRules.h"
#include "records/Statements.h"

#include <QDate>
#include <QString>
#include <QStringList>

// What one simulated console has on screen, as far as its statements depend
// on it: the agent's code, the period, result filter and sort of the outgoing
// view, the periods of the two incoming views, and the contact book's kind and
// sort. A console starts with yesterday to today in all three views and the
// outgoing view sorted by Id as the window first sorts it.
struct ConsoleScreen {
    QString ucode;
    QDate calledFrom, calledTo, ringFrom, ringTo, smsFrom, smsTo;
    int resultIndex = 0;
    QString calledSortKey = QStringLiteral("Id");
    QString calledSortDirection = QStringLiteral("ASC");
    bool ownBooks = false; // phone has the ucode column
    ContactRules::Sort bookSort;

    ConsoleScreen(const QString& agent, QDate today);
};

// The statements a console sends for each thing it does, built by the
// console's own builders and filled as its windows fill them, so that the load
// driver asks the server exactly what the consoles ask.
namespace ConsoleStatements {

using Statements::Escape;

// The three views on screen.
QString calledView(const Escape& escape, const ConsoleScreen& screen);
QString ringView(const Escape& escape, const ConsoleScreen& screen);
QString smsView(const Escape& escape, const ConsoleScreen& screen);

// The fields of the outgoing grid's columns, in column order, as the window
// has them ("#" first, which sorts by Id).
const QStringList& calledColumnFields();
// A click on the outgoing grid's header `column`: the sort key becomes the
// column's field and the direction alternates, whichever column.
void calledHeaderClick(ConsoleScreen& screen, int column);

// The line under the customer fields for a number, and its history window
// (with the window's own row limit), both of the agent's own rows.
QString pastLine(const Escape& escape, const ConsoleScreen& screen, const QString& number);
QString numberHistory(const Escape& escape, const ConsoleScreen& screen, const QString& number);

// Today's tally of the agent.
QString todayTally(const Escape& escape, const ConsoleScreen& screen);

// The contact book: whether phone has the agent's code (once per session),
// the list with the sort on screen, a click on its header, and the book the
// changes go to.
QString bookCheck();
QString bookList(const Escape& escape, const ConsoleScreen& screen);
const QStringList& bookColumnFields();
void bookHeaderClick(ConsoleScreen& screen, int column);
Statements::ContactBook book(const Escape& escape, const ConsoleScreen& screen);

} // namespace ConsoleStatements
