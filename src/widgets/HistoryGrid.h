#pragma once

#include "widgets/HistoryModel.h"

#include <vector>

class QTableView;

// The columns of the console's grids and how a grid shows them.
namespace HistoryGrid {

// Width of a column that names none.
constexpr int kDefaultWidth = 90;

std::vector<GridColumn> calledColumns();   // outgoing calls
std::vector<GridColumn> ringColumns();     // incoming calls
std::vector<GridColumn> smsColumns();      // incoming messages
std::vector<GridColumn> userDataColumns(); // the customer list (never filled)
std::vector<GridColumn> phoneColumns();    // the contact book

// Puts the model on the grid: column widths, hidden and stretching columns,
// centred check boxes, silver grid lines and a grey selection.
void bind(QTableView* grid, HistoryModel* model);

// Shows the order in force as the arrow on its column's header: the column
// whose field is `key` ("Id", the record key, is the row-number column 0),
// descending when `direction` is "desc" in any case, ascending otherwise.
void showSort(QTableView* grid, const std::vector<GridColumn>& columns, const QString& key,
              const QString& direction);

// Keeps the grid's current row and the record set's current row the same,
// both ways.
void followCurrentRow(QTableView* grid, HistoryModel* model);

} // namespace HistoryGrid
