#pragma once

#include <QString>

#include <functional>
#include <vector>

// Writes one table as an Office Open XML workbook (.xlsx): a sheet with a
// bold header row that stays in view, an autofilter over the table, and the
// rows as given; a table longer than a sheet goes on in further sheets ("연락처
// (2)", ...) with the same header. Cells are text (never formulas), passed
// whole whatever they hold (a NUL included); a text longer than a cell holds
// is cut at the limit and marked. The file appears whole or not at all: the
// workbook is written to a temporary file in the target folder, checked, and
// then moved over the target.
namespace XlsxExport {

// What a spreadsheet holds: characters in a cell, rows in a sheet (the header included).
constexpr int kCellCharacters = 32767;
constexpr int kSheetRows = 1048576;
// Ends a cell that was cut at the limit.
inline const QString kCutMark = QStringLiteral("…(잘림)");

struct Column {
    QString header;
    int widthPixels = 64; // as on screen; turned into the sheet's character width
    enum class Kind {
        Number,      // written as a number when the text is one, else as text
        Text,        // always text, so "010..." keeps its leading zero
        WrappedText, // text; cells holding line breaks wrap
    } kind = Kind::Text;
};

struct Table {
    QString sheetName;
    std::vector<Column> columns;
    int rowCount = 0;
    // The text of a cell, 0-based row and column; line breaks as LF or CR LF.
    std::function<QString(int row, int column)> cell;
    // Rows a sheet holds, its header included (a smaller number for tests).
    int rowsPerSheet = kSheetRows;
};

// What a successful write made.
struct Written {
    int sheets = 1;
    int cutCells = 0; // cells cut at kCellCharacters and marked
};

// Writes `table` to `path`. Empty on success (and `written` filled, if given);
// otherwise a Korean message for the agent naming the cause (the folder is
// missing, not writable, the file is in use, the disk is full, the row or
// cell the library refused), and no file is left behind. When the library
// refused a step, its own words (English) go to `details`, for the box's details.
QString write(const QString& path, const Table& table, Written* written = nullptr, QString* details = nullptr);

// The confirmation for the agent: the file, and what did not fit as it was.
QString doneText(const QString& path, const Written& written);

// The text that goes into a cell for `text`: a NUL and the library's escape
// form "_xHHHH_" written so that the cell reads back as `text`, cut at the
// cell's limit (then ending in kCutMark). `cut` (if given) says whether it was.
QString cellText(const QString& text, bool* cut = nullptr);

// Sheet character width for a column of `pixels` on screen (Calibri 11).
double characterWidth(int pixels);

} // namespace XlsxExport
