#include "records/XlsxExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDate>
#include <QLocale>
#include <QTime>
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
QString withLf(QString text) {
    if (text.contains(u'\r')) {
        text.replace(u"\r\n"_s, u"\n"_s);
        text.replace(u'\r', u'\n');
    }
    return text;
}

bool isPlainNumber(const QString& text) {
    // A leading zero is part of a code ("0101"), so such a text stays text; "0" alone is a number.
    if (text.isEmpty() || text.size() > 15 || (text.startsWith(u'0') && text.size() > 1))
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool isHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Digits at text[at, at + count) as a number; -1 when any is not a digit.
int digits(const QString& text, qsizetype at, qsizetype count) {
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// "YYYY-MM-DD" at the start of `text`, a real day from 1900 on (what a sheet can show).
bool readDate(const QString& text, lxw_datetime& out) {
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return false;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    if (year < 1900 || !QDate::isValid(year, month, day))
        return false;
    out.year = year;
    out.month = month;
    out.day = day;
    return true;
}

// "HH:MM" or "HH:MM:SS" from `at` to the end of `text`.
bool readTime(const QString& text, qsizetype at, lxw_datetime& out) {
    const qsizetype size = text.size() - at;
    if ((size != 5 && size != 8) || text.at(at + 2) != u':' || (size == 8 && text.at(at + 5) != u':'))
        return false;
    const int hour = digits(text, at, 2);
    const int minute = digits(text, at + 3, 2);
    const int second = size == 8 ? digits(text, at + 6, 2) : 0;
    if (!QTime::isValid(hour, minute, second))
        return false;
    out.hour = static_cast<uint8_t>(hour);
    out.min = static_cast<uint8_t>(minute);
    out.sec = second;
    return true;
}

// The moment a Date, Time or DateTime cell's text names; false when it names none.
bool readMoment(XlsxExport::Column::Kind kind, const QString& text, lxw_datetime& out) {
    out = lxw_datetime{};
    switch (kind) {
    case XlsxExport::Column::Kind::Date:
        return readDate(text, out);
    case XlsxExport::Column::Kind::Time:
        return readTime(text, 0, out);
    case XlsxExport::Column::Kind::DateTime:
        return text.size() > 10 && text.at(10) == u' ' && readDate(text, out) && readTime(text, 11, out);
    default:
        return false;
    }
}

// "_xHHHH_" starts at `at`: a spreadsheet reads it as one character.
bool escapeFormAt(const QString& text, qsizetype at) {
    if (at + 7 > text.size() || text.at(at) != u'_' || text.at(at + 1) != u'x' || text.at(at + 6) != u'_')
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        if (!isHex(text.at(i)))
            return false;
    }
    return true;
}

// Why the library refused a step, in Korean; its own words go to `words`.
QString libraryReason(lxw_error error, QString* words) {
    QString reason;
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        reason = u"메모리가 부족합니다."_s;
        break;
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        reason = u"디스크 공간이 부족하거나 파일을 쓸 수 없습니다."_s;
        break;
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        reason = u"한 칸에 넣을 수 있는 글자 수를 넘었습니다."_s;
        break;
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        reason = u"시트에 넣을 수 있는 행이나 열의 수를 넘었습니다."_s;
        break;
    default:
        reason = u"엑셀 파일을 만드는 중 오류가 발생했습니다."_s;
        break;
    }
    *words = QString::fromUtf8(lxw_strerror(error));
    return reason;
}

// The name of sheet `index` (0-based): the table's name, then "name (2)", ...
QByteArray sheetName(const QString& name, int index) {
    return (index == 0 ? name : u"%1 (%2)"_s.arg(name).arg(index + 1)).toUtf8();
}

// Fills the workbook; the reason (empty when all went well), with the
// library's own words in `words`.
QString fill(lxw_workbook* book, const XlsxExport::Table& table, XlsxExport::Written& written, QString* words) {
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    format_set_align(bold, LXW_ALIGN_CENTER);
    lxw_format* wrap = workbook_add_format(book);
    format_set_text_wrap(wrap);
    format_set_align(wrap, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    format_set_align(dateFormat, LXW_ALIGN_CENTER);
    lxw_format* timeFormat = workbook_add_format(book);
    format_set_num_format(timeFormat, "hh:mm");
    format_set_align(timeFormat, LXW_ALIGN_CENTER);
    lxw_format* momentFormat = workbook_add_format(book);
    format_set_num_format(momentFormat, "yyyy-mm-dd hh:mm:ss");
    format_set_align(momentFormat, LXW_ALIGN_CENTER);
    const auto formatOf = [&](XlsxExport::Column::Kind kind) {
        switch (kind) {
        case XlsxExport::Column::Kind::Date:
            return dateFormat;
        case XlsxExport::Column::Kind::Time:
            return timeFormat;
        default:
            return momentFormat;
        }
    };

    const auto columns = static_cast<lxw_col_t>(table.columns.size());
    const int perSheet = qBound(2, table.rowsPerSheet, XlsxExport::kSheetRows) - 1; // rows under the header
    const int sheets = table.rowCount <= perSheet ? 1 : (table.rowCount + perSheet - 1) / perSheet;
    written = XlsxExport::Written{sheets, 0};
    for (int s = 0; s < sheets; ++s) {
        const QByteArray name = sheetName(table.sheetName, s);
        lxw_worksheet* sheet = workbook_add_worksheet(book, name.constData());
        if (!sheet)
            return u"시트 '%1'을(를) 만들 수 없습니다."_s.arg(QString::fromUtf8(name));
        for (lxw_col_t c = 0; c < columns; ++c) {
            const XlsxExport::Column& column = table.columns[c];
            worksheet_set_column(sheet, c, c, XlsxExport::characterWidth(column.widthPixels), nullptr);
        }
        for (lxw_col_t c = 0; c < columns; ++c) {
            const QByteArray header = XlsxExport::cellText(table.columns[c].header).toUtf8();
            if (const lxw_error error = worksheet_write_string(sheet, 0, c, header.constData(), bold))
                return libraryReason(error, words);
        }
        const int first = s * perSheet;
        const int count = qMin(perSheet, table.rowCount - first);
        worksheet_freeze_panes(sheet, 1, 0);
        if (columns > 0)
            worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(count), columns - 1);

        for (int row = first; row < first + count; ++row) {
            if (table.progress && row % XlsxExport::kProgressRows == 0 && !table.progress(row)) {
                written.cancelled = true;
                return {};
            }
            const auto at = static_cast<lxw_row_t>(row - first + 1);
            for (lxw_col_t c = 0; c < columns; ++c) {
                const QString text = table.cell(row, static_cast<int>(c));
                if (text.isEmpty())
                    continue;
                const XlsxExport::Column::Kind kind = table.columns[c].kind;
                lxw_error error = LXW_NO_ERROR;
                lxw_datetime moment;
                if (kind == XlsxExport::Column::Kind::Number && isPlainNumber(text)) {
                    error = worksheet_write_number(sheet, at, c, text.toDouble(), nullptr);
                } else if (kind == XlsxExport::Column::Kind::Boolean && (text == u"1"_s || text == u"0"_s)) {
                    error = worksheet_write_boolean(sheet, at, c, text == u"1"_s, nullptr);
                } else if (readMoment(kind, text, moment)) {
                    error = worksheet_write_datetime(sheet, at, c, &moment, formatOf(kind));
                } else {
                    bool cut = false;
                    const QByteArray bytes = XlsxExport::cellText(withLf(text), &cut).toUtf8();
                    written.cutCells += cut ? 1 : 0;
                    const bool multiLine = kind == XlsxExport::Column::Kind::WrappedText && bytes.contains('\n');
                    error = worksheet_write_string(sheet, at, c, bytes.constData(), multiLine ? wrap : nullptr);
                }
                if (error != LXW_NO_ERROR)
                    return u"%1\n(%2번째 자료, '%3' 열)"_s.arg(libraryReason(error, words))
                        .arg(row + 1)
                        .arg(table.columns[c].header);
            }
        }
    }
    return {};
}

// A zip archive written to its end: the end-of-central-directory record closes
// the file and points at a central directory that ends where it begins. A
// write cut short by a full disk fails this even if no step reported it.
bool completeZip(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22)
        return false;
    const qint64 size = file.size();
    // Without an archive comment (the library writes none) the record is the last 22 bytes.
    if (!file.seek(size - 22))
        return false;
    const QByteArray record = file.read(22);
    if (record.size() != 22 || !record.startsWith("PK\x05\x06"))
        return false;
    const auto u32 = [&record](int at) {
        return quint32(quint8(record[at])) | quint32(quint8(record[at + 1])) << 8 |
               quint32(quint8(record[at + 2])) << 16 | quint32(quint8(record[at + 3])) << 24;
    };
    return qint64(u32(12)) + qint64(u32(16)) == size - 22;
}

} // namespace

namespace XlsxExport {

double characterWidth(int pixels) {
    // Excel shows a width of w characters as w * 7 + 5 pixels.
    if (pixels <= 12)
        return pixels / 12.0;
    return (pixels - 5) / 7.0;
}

namespace {

// The write itself; the library's own words of a refused step go to `words`.
QString writeBook(const QString& path, const Table& table, Written* written, QString& words) {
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
    Written made;
    const QString refused = fill(book, table, made, &words);
    const lxw_error closed = workbook_close(book); // frees the workbook in any case
    if (made.cancelled) {
        dropTemp();
        if (written)
            *written = made;
        return {};
    }
    if (!refused.isEmpty() || closed != LXW_NO_ERROR) {
        dropTemp();
        return failure(path, refused.isEmpty() ? libraryReason(closed, &words) : refused);
    }
    if (!completeZip(tempPath)) {
        dropTemp();
        return failure(path, u"파일이 끝까지 쓰이지 않았습니다. 디스크 공간이 부족할 수 있습니다."_s);
    }

    // Replaces an existing file in one step; fails (and leaves the old file)
    // when another program holds it open.
    std::error_code error;
    std::filesystem::rename(fsPath(tempPath), fsPath(target.absoluteFilePath()), error);
    if (error) {
        dropTemp();
        return failure(path, u"같은 이름의 파일을 다른 프로그램이 사용 중이거나 바꿀 수 없습니다."_s);
    }
    if (written)
        *written = made;
    return {};
}

} // namespace

QString write(const QString& path, const Table& table, Written* written, QString* details) {
    QString words;
    const QString failed = writeBook(path, table, written, words);
    if (details)
        *details = failed.isEmpty() ? QString() : words;
    return failed;
}

QString failureText(const QString& error, const QString& libraryWords) {
    if (libraryWords.isEmpty())
        return error;
    return u"%1\n\n자세한 내용 (엑셀 작성 라이브러리): %2"_s.arg(error, libraryWords);
}

QString doneText(const QString& path, const Written& written) {
    QString text = u"엑셀 파일을 저장했습니다.\n%1"_s.arg(QDir::toNativeSeparators(path));
    if (written.sheets > 1)
        text += u"\n\n자료가 한 시트에 다 들어가지 않아 %1개 시트에 나누어 저장했습니다."_s.arg(written.sheets);
    if (written.cutCells > 0)
        text += u"\n\n한 칸에 %1자까지만 들어가므로, 더 긴 내용 %2칸은 잘라서 끝에 \"%3\"(을)를 붙였습니다."_s
                    .arg(QLocale(QLocale::English).toString(kCellCharacters))
                    .arg(written.cutCells)
                    .arg(kCutMark);
    return text;
}

QString cellText(const QString& text, bool* cut) {
    // Most cells hold neither a NUL nor an underscore and fit: they go as they are.
    if (text.size() <= kCellCharacters && !text.contains(u'_') && !text.contains(QChar(0))) {
        if (cut)
            *cut = false;
        return text;
    }
    // The escaped length first: a text that fits goes whole, one that does not
    // is cut so that it ends in the mark within the limit.
    const auto pieceAt = [&text](qsizetype i) -> QString {
        if (text.at(i) == QChar(0))
            return u"_x0000_"_s;
        if (escapeFormAt(text, i))
            return u"_x005F_"_s; // the underscore itself, so the text stays as written
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return text.mid(i, 2);
        return text.at(i);
    };
    // A piece stands for one character of the text, or two for a surrogate pair.
    const auto step = [](const QString& piece) -> qsizetype { return piece.size() == 2 ? 2 : 1; };
    qsizetype escaped = 0;
    for (qsizetype i = 0; i < text.size();) {
        const QString piece = pieceAt(i);
        escaped += piece.size();
        i += step(piece);
    }
    const bool tooLong = escaped > kCellCharacters;
    if (cut)
        *cut = tooLong;
    if (!tooLong && escaped == text.size())
        return text;
    const qsizetype room = tooLong ? kCellCharacters - kCutMark.size() : escaped;
    QString out;
    out.reserve(room + kCutMark.size());
    for (qsizetype i = 0; i < text.size();) {
        const QString piece = pieceAt(i);
        if (out.size() + piece.size() > room)
            break;
        out += piece;
        i += step(piece);
    }
    if (tooLong)
        out += kCutMark;
    return out;
}

} // namespace XlsxExport
