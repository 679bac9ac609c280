#include "records/XlsxExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace {

// The path as the C library opens it: UTF-8 on Windows (the library turns it
// into a wide path there), the file system's encoding elsewhere.
QByteArray nativePath(const QString& path) {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toUtf8();
#else
    return QFile::encodeName(path);
#endif
}

std::filesystem::path fsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString failure(const QString& path, const QString& reason) {
    return u"엑셀 파일을 저장하지 못했습니다.\n%1\n\n%2"_s.arg(QDir::toNativeSeparators(path), reason);
}

// A line break as Excel keeps it in a cell: LF alone.
QByteArray cellBytes(QString text) {
    if (text.contains(u'\r')) {
        text.replace(u"\r\n"_s, u"\n"_s);
        text.replace(u'\r', u'\n');
    }
    return text.toUtf8();
}

bool isPlainNumber(const QString& text) {
    if (text.isEmpty() || text.size() > 15 || text.startsWith(u'0'))
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Fills the workbook; false when the library refuses a step.
bool fill(lxw_workbook* book, const XlsxExport::Table& table) {
    const QByteArray sheetName = table.sheetName.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.constData());
    if (!sheet)
        return false;
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    format_set_align(bold, LXW_ALIGN_CENTER);
    lxw_format* wrap = workbook_add_format(book);
    format_set_text_wrap(wrap);
    format_set_align(wrap, LXW_ALIGN_VERTICAL_TOP);

    const auto columns = static_cast<lxw_col_t>(table.columns.size());
    for (lxw_col_t c = 0; c < columns; ++c) {
        const XlsxExport::Column& column = table.columns[c];
        worksheet_set_column(sheet, c, c, XlsxExport::characterWidth(column.widthPixels), nullptr);
    }
    for (lxw_col_t c = 0; c < columns; ++c) {
        const QByteArray header = table.columns[c].header.toUtf8();
        if (worksheet_write_string(sheet, 0, c, header.constData(), bold) != LXW_NO_ERROR)
            return false;
    }
    worksheet_freeze_panes(sheet, 1, 0);
    if (columns > 0)
        worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(table.rowCount), columns - 1);

    for (int row = 0; row < table.rowCount; ++row) {
        const auto at = static_cast<lxw_row_t>(row + 1);
        for (lxw_col_t c = 0; c < columns; ++c) {
            const QString text = table.cell(row, static_cast<int>(c));
            if (text.isEmpty())
                continue;
            lxw_error error = LXW_NO_ERROR;
            switch (table.columns[c].kind) {
            case XlsxExport::Column::Kind::Number:
                if (isPlainNumber(text)) {
                    error = worksheet_write_number(sheet, at, c, text.toDouble(), nullptr);
                    break;
                }
                [[fallthrough]];
            case XlsxExport::Column::Kind::Text:
                error = worksheet_write_string(sheet, at, c, cellBytes(text).constData(), nullptr);
                break;
            case XlsxExport::Column::Kind::WrappedText: {
                const bool multiLine = text.contains(u'\n') || text.contains(u'\r');
                error = worksheet_write_string(sheet, at, c, cellBytes(text).constData(),
                                               multiLine ? wrap : nullptr);
                break;
            }
            }
            if (error != LXW_NO_ERROR)
                return false;
        }
    }
    return true;
}

} // namespace

namespace XlsxExport {

double characterWidth(int pixels) {
    // Excel shows a width of w characters as w * 7 + 5 pixels.
    if (pixels <= 12)
        return pixels / 12.0;
    return (pixels - 5) / 7.0;
}

QString write(const QString& path, const Table& table) {
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        return failure(path, u"저장할 폴더가 없습니다."_s);

    // Reserves a name in the target folder (so the final move stays on one
    // disk) and proves the folder writable; the library then creates the file
    // afresh, with the permissions any new file of the agent gets.
    QString tempPath;
    {
        QTemporaryFile probe(folder.filePath(u".%1.XXXXXX.tmp"_s.arg(target.completeBaseName())));
        probe.setAutoRemove(false);
        if (!probe.open())
            return failure(path, u"이 폴더에는 파일을 쓸 수 없습니다 (읽기 전용이거나 권한이 없습니다)."_s);
        tempPath = probe.fileName();
        probe.close();
        QFile::remove(tempPath);
    }
    const auto dropTemp = [&tempPath] { QFile::remove(tempPath); };

    const QByteArray tempName = nativePath(tempPath);
    // Row by row with little memory; strings go inline instead of into a shared table.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(tempName.constData(), &options);
    if (!book) {
        dropTemp();
        return failure(path, u"작업 파일을 만들 수 없습니다."_s);
    }
    const bool filled = fill(book, table);
    const lxw_error closed = workbook_close(book); // frees the workbook in any case
    if (!filled || closed != LXW_NO_ERROR) {
        dropTemp();
        const QString reason = closed == LXW_ERROR_CREATING_XLSX_FILE ||
                                       closed == LXW_ERROR_ZIP_FILE_OPERATION ||
                                       closed == LXW_ERROR_CREATING_TMPFILE
                                   ? u"디스크 공간이 부족하거나 파일을 쓸 수 없습니다."_s
                                   : u"엑셀 파일을 만드는 중 오류가 발생했습니다."_s;
        return failure(path, reason);
    }

    // Replaces an existing file in one step; fails (and leaves the old file)
    // when another program holds it open.
    std::error_code error;
    std::filesystem::rename(fsPath(tempPath), fsPath(target.absoluteFilePath()), error);
    if (error) {
        dropTemp();
        return failure(path, u"같은 이름의 파일을 다른 프로그램이 사용 중이거나 바꿀 수 없습니다."_s);
    }
    return {};
}

} // namespace XlsxExport
