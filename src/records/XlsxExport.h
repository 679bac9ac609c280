#pragma once

#include <QString>

#include <functional>
#include <vector>

// Writes one table as an Office Open XML workbook (.xlsx): one sheet, a bold
// header row that stays in view, an autofilter over the table, and the rows
// as given. The file appears whole or not at all: the workbook is written to
// a temporary file in the target folder and then moved over the target.
namespace XlsxExport {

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
};

// Writes `table` to `path`. Empty on success; otherwise a Korean message for
// the agent (the folder is missing, not writable, the file is in use, the
// disk is full), and no file is left behind.
QString write(const QString& path, const Table& table);

// Sheet character width for a column of `pixels` on screen (Calibri 11).
double characterWidth(int pixels);

} // namespace XlsxExport
