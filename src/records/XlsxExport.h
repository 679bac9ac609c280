#pragma once

#include <QString>

#include <functional>
#include <vector>

// Writes one table as an Office Open XML workbook (.xlsx): a sheet with a
// bold header row that stays in view, an autofilter over the table, and the
// rows as given; a table longer than a sheet goes on in further sheets ("연락처
// (2)", ...) with the same header. Cells are numbers, dates, times, true/false
// or text as their column says (never formulas); text is passed whole whatever
// it holds (a NUL included), and a text longer than a cell holds is cut at the
// limit and marked. The file appears whole or not at all: the workbook is
// written to a temporary file in the target folder, checked, and then moved
// over the target. The write may run on a thread of its own: it touches
// nothing but the table it is given and the files.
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
        Date,        // "YYYY-MM-DD" (anything after the day ignored) as a date, else as text
        Time,        // "HH:MM" or "HH:MM:SS" as a time of day, else as text
        DateTime,    // "YYYY-MM-DD HH:MM[:SS]" as a date and time, else as text
        Boolean,     // "1" true, "0" false (a tick box), else as text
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
    // Told the rows written so far now and then (every kProgressRows rows);
    // answering false stops the write. None: the write runs to its end.
    std::function<bool(int rowsWritten)> progress;
};

// Rows between two calls of Table::progress.
constexpr int kProgressRows = 2048;

// What a write made.
struct Written {
    int sheets = 1;
    int cutCells = 0;       // cells cut at kCellCharacters and marked
    bool cancelled = false; // Table::progress stopped it; nothing was written
    // A failed write: the library's own words (English), when it refused a step.
    QString libraryWords;
};

// Writes `table` to `path`. Empty on success (and `written` filled, if given);
// otherwise a Korean message for the agent naming the cause (the folder is
// missing, not writable, the file is in use, the disk is full, the row or
// cell the library refused), and no file is left behind. A write stopped by
// Table::progress returns empty with `written->cancelled` set; the file at
// `path`, if there was one, is left as it was. When the library refused a
// step, its own words (English) go to `details`, for the box's details.
QString write(const QString& path, const Table& table, Written* written = nullptr, QString* details = nullptr);

// The box for a failed write: the Korean message, then the library's own
// words (if any) set apart as details.
QString failureText(const QString& error, const QString& libraryWords);

// The confirmation for the agent: the file, and what did not fit as it was.
QString doneText(const QString& path, const Written& written);

// The text that goes into a cell for `text`: a NUL and the library's escape
// form "_xHHHH_" written so that the cell reads back as `text`, cut at the
// cell's limit (then ending in kCutMark). `cut` (if given) says whether it was.
QString cellText(const QString& text, bool* cut = nullptr);

// Sheet character width for a column of `pixels` on screen (Calibri 11).
double characterWidth(int pixels);

} // namespace XlsxExport
