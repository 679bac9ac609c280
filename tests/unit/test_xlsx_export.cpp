// The workbook writer, read back with openpyxl (another program's reader):
// texts byte for byte, leading zeros, numbers, wrapped line breaks, the bold
// frozen header, the autofilter and column widths; and the failures that must
// leave no file behind.
#include "records/XlsxExport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = XlsxExport::Column::Kind;

namespace {

// What the other side's reader sees in a workbook; an empty object when it
// cannot read it.
QJsonObject readBack(const QString& path) {
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {qEnvironmentVariable("QUORVEL_SOURCE_DIR") + u"/tests/support/read_xlsx.py"_s, path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

XlsxExport::Table table(const QList<QStringList>& rows) {
    XlsxExport::Table t;
    t.sheetName = u"연락처"_s;
    t.columns = {{u"#"_s, 60, Kind::Number},
                 {u"전화번호"_s, 100, Kind::Text},
                 {u"이름"_s, 150, Kind::WrappedText},
                 {u"노트"_s, 235, Kind::WrappedText}};
    t.rowCount = static_cast<int>(rows.size());
    t.cell = [rows](int row, int column) { return rows.at(row).at(column); };
    return t;
}

QStringList files(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestXlsxExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip();
    void emptyTable();
    void replacesExistingFile();
    void failuresLeaveNoFile_data();
    void failuresLeaveNoFile();
    void cellText_data();
    void cellText();
    void longNoteAndStrangeTextInCells();
    void bookOverTheRowLimitGoesOnInSheets();
    void cellsKeepTheirKinds();
    void stoppedWriteKeepsTheOldFile();
    void rowsPastASheetAtTheRealLimit();
};

void TestXlsxExport::initTestCase() {
    if (!QFile::exists(u"/usr/bin/python3"_s))
        QSKIP("python3 with openpyxl is needed to read the workbooks back");
}

void TestXlsxExport::roundTrip() {
    const QList<QStringList> rows{
        {u"1"_s, u"010-1234-5678"_s, u"웻지감자"_s, u"첫 줄\r\n둘쨰날\r\n셋째 줄"_s},
        {u"2"_s, u"02-123-4567"_s, u"O'Neil \"따옴표\""_s, u"back\\slash 100% a_b ;-- DROP TABLE phone;"_s},
        {u"3"_s, u"0000"_s, u"똠양꿍"_s, QString(2000, u'뷁')},
        {u"4"_s, u"1588-1234"_s, QString(), u"<tag> & </tag>\ttab"_s},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"연락처_20240307.xlsx"_s);
    QCOMPARE(XlsxExport::write(path, table(rows)), QString());
    QCOMPARE(files(dir.path()), QStringList{u"연락처_20240307.xlsx"_s});

    const QJsonObject book = readBack(path);
    const QJsonArray sheets = book.value(u"sheets"_s).toArray();
    QCOMPARE(sheets.size(), 1);
    const QJsonObject sheet = sheets.at(0).toObject();
    QCOMPARE(sheet.value(u"name"_s).toString(), u"연락처"_s);
    QCOMPARE(sheet.value(u"freeze"_s).toString(), u"A2"_s);
    QCOMPARE(sheet.value(u"filter"_s).toString(), u"A1:D5"_s);
    QCOMPARE(sheet.value(u"headerBold"_s).toArray(), QJsonArray({true, true, true, true}));

    const QJsonArray got = sheet.value(u"rows"_s).toArray();
    QCOMPARE(got.size(), rows.size() + 1);
    const QStringList headers{u"#"_s, u"전화번호"_s, u"이름"_s, u"노트"_s};
    for (int c = 0; c < 4; ++c)
        QCOMPARE(got.at(0).toArray().at(c).toObject().value(u"v"_s).toString(), headers.at(c));
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray cells = got.at(r + 1).toArray();
        // The row number is a number; every other cell is text, line breaks as LF.
        QCOMPARE(cells.at(0).toObject().value(u"t"_s).toString(), u"n"_s);
        QCOMPARE(cells.at(0).toObject().value(u"v"_s).toString(), rows.at(r).at(0));
        for (int c = 1; c < 4; ++c) {
            const QJsonObject cell = cells.at(c).toObject();
            const QString expected = QString(rows.at(r).at(c)).replace(u"\r\n"_s, u"\n"_s);
            QCOMPARE(cell.value(u"v"_s).toString(), expected);
            if (!expected.isEmpty())
                QCOMPARE(cell.value(u"t"_s).toString(), u"s"_s);
        }
    }
    // Only the note with line breaks wraps.
    QCOMPARE(sheet.value(u"wrapped"_s).toArray(), QJsonArray({u"D2"_s}));
    // Widths follow the pixels; the file stores them with Excel's padding
    // included, a seventh of the pixels.
    const QJsonObject widths = sheet.value(u"widths"_s).toObject();
    QCOMPARE(qRound(widths.value(u"B"_s).toDouble() * 7), 100);
    QCOMPARE(qRound(widths.value(u"D"_s).toDouble() * 7), 235);
}

void TestXlsxExport::emptyTable() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"empty.xlsx"_s);
    QCOMPARE(XlsxExport::write(path, table({})), QString());
    const QJsonObject sheet = readBack(path).value(u"sheets"_s).toArray().at(0).toObject();
    QCOMPARE(sheet.value(u"rows"_s).toArray().size(), 1);
    QCOMPARE(sheet.value(u"headerBold"_s).toArray().size(), 4);
}

void TestXlsxExport::replacesExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"book.xlsx"_s);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older file");
    old.close();
    QCOMPARE(XlsxExport::write(path, table({{u"1"_s, u"010"_s, u"a"_s, u"b"_s}})), QString());
    QCOMPARE(readBack(path).value(u"sheets"_s).toArray().at(0).toObject().value(u"rows"_s).toArray().size(),
             2);
    QCOMPARE(files(dir.path()), QStringList{u"book.xlsx"_s});
}

void TestXlsxExport::failuresLeaveNoFile_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << u"missing/sub/book.xlsx"_s << u"폴더가 없습니다"_s;
    QTest::newRow("a file where the folder should be") << u"plain.txt/book.xlsx"_s << u"폴더가 없습니다"_s;
    QTest::newRow("target is a folder") << u"taken.xlsx"_s << u"사용 중이거나"_s;
    QTest::newRow("read-only folder") << u"locked/book.xlsx"_s << u"쓸 수 없습니다"_s;
}

void TestXlsxExport::failuresLeaveNoFile() {
    QFETCH(QString, where);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QFile plain(dir.filePath(u"plain.txt"_s));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(QDir(dir.path()).mkpath(u"taken.xlsx/inside"_s));
    QVERIFY(QDir(dir.path()).mkdir(u"locked"_s));
    const QString locked = dir.filePath(u"locked"_s);
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    if (where.startsWith(u"locked"_s) && QFile(locked + u"/probe"_s).open(QIODevice::WriteOnly)) {
        QFile::remove(locked + u"/probe"_s);
        QSKIP("running with rights that ignore a read-only folder");
    }
    const QStringList before = files(dir.path()) + files(locked);

    const QString message = XlsxExport::write(dir.filePath(where), table({{u"1"_s, u"0"_s, u"a"_s, u"b"_s}}));
    QVERIFY2(message.startsWith(u"엑셀 파일을 저장하지 못했습니다."_s), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(files(dir.path()) + files(locked), before);
    QVERIFY(QFileInfo(dir.filePath(u"taken.xlsx"_s)).isDir());
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// What a cell is given for a text: unchanged when it fits and holds nothing
// the library would misread; a NUL and a literal escape form written so that
// they read back; an over-long text cut at the limit and marked.
void TestXlsxExport::cellText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("cut");
    const int limit = XlsxExport::kCellCharacters;
    const QString mark = XlsxExport::kCutMark;
    QTest::newRow("plain") << u"웻지감자 둘쨰날 똠"_s << u"웻지감자 둘쨰날 똠"_s << false;
    QTest::newRow("NUL") << u"앞"_s + QChar(0) + u"뒤"_s << u"앞_x0000_뒤"_s << false;
    QTest::newRow("escape form as text") << u"a_x0041_b"_s << u"a_x005F_x0041_b"_s << false;
    QTest::newRow("not an escape form") << u"_x004_ _xZZZZ_"_s << u"_x004_ _xZZZZ_"_s << false;
    QTest::newRow("exactly the limit") << QString(limit, u'가') << QString(limit, u'가') << false;
    QTest::newRow("one over") << QString(limit + 1, u'가') << QString(limit - mark.size(), u'가') + mark << true;
    QTest::newRow("40,000 characters") << QString(40000, u'뷁') << QString(limit - mark.size(), u'뷁') + mark
                                       << true;
    // A pair of surrogates is never split by the cut.
    const QString emoji = u"😀"_s;
    QTest::newRow("pairs at the cut") << emoji.repeated(20000)
                                      << emoji.repeated((limit - mark.size()) / 2) + mark << true;
}

void TestXlsxExport::cellText() {
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QFETCH(bool, cut);
    bool wasCut = !cut;
    const QString got = XlsxExport::cellText(text, &wasCut);
    QCOMPARE(got.size(), cell.size());
    QCOMPARE(got, cell);
    QCOMPARE(wasCut, cut);
    QVERIFY(got.size() <= XlsxExport::kCellCharacters);
}

// A 40,000-character note no longer fails the export: it is cut and marked,
// and the confirmation says so; a NUL, control characters and a literal
// "_x0041_" read back as they were; cells stay text even when they look like
// formulas.
void TestXlsxExport::longNoteAndStrangeTextInCells() {
    const QString longNote = QString(40000, u'가');
    const QString strange = u"010"_s + QChar(0) + QChar(0x1b) + u"1234 _x0041_ 뒤"_s;
    const QList<QStringList> rows{
        {u"1"_s, u"01012345678"_s, u"=SUM(A1:A2)"_s, longNote},
        {u"2"_s, strange, u"+82 10"_s, u"@인사"_s},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"book.xlsx"_s);
    XlsxExport::Written written;
    QCOMPARE(XlsxExport::write(path, table(rows), &written), QString());
    QCOMPARE(written.cutCells, 1);
    QCOMPARE(written.sheets, 1);
    const QString done = XlsxExport::doneText(path, written);
    QVERIFY2(done.contains(u"32,767"_s) && done.contains(u"1칸"_s) && done.contains(XlsxExport::kCutMark),
             qPrintable(done));

    const QJsonArray got =
        readBack(path).value(u"sheets"_s).toArray().at(0).toObject().value(u"rows"_s).toArray();
    QCOMPARE(got.size(), 3);
    const auto cell = [&got](int row, int column) { return got.at(row).toArray().at(column).toObject(); };
    const QString note = cell(1, 3).value(u"v"_s).toString();
    QCOMPARE(note.size(), XlsxExport::kCellCharacters);
    QVERIFY(note.endsWith(XlsxExport::kCutMark));
    QCOMPARE(cell(2, 1).value(u"v"_s).toString(), strange);
    for (const auto& [row, column] : {std::pair{1, 2}, std::pair{2, 2}, std::pair{2, 3}})
        QCOMPARE(cell(row, column).value(u"t"_s).toString(), u"s"_s);
    QCOMPARE(cell(1, 2).value(u"v"_s).toString(), u"=SUM(A1:A2)"_s);
}

// A book longer than a sheet goes on in "연락처 (2)" and further sheets, each
// with the header, frozen and filtered; no row is lost or repeated. The limit
// is small here so that the test needs few rows.
void TestXlsxExport::bookOverTheRowLimitGoesOnInSheets() {
    QList<QStringList> rows;
    for (int i = 1; i <= 7; ++i)
        rows << QStringList{QString::number(i), u"0101234000%1"_s.arg(i), u"이름%1"_s.arg(i), QString()};
    XlsxExport::Table t = table(rows);
    t.rowsPerSheet = 4; // the header and three rows
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.xlsx"_s);
    XlsxExport::Written written;
    QCOMPARE(XlsxExport::write(path, t, &written), QString());
    QCOMPARE(written.sheets, 3);
    QVERIFY(XlsxExport::doneText(path, written).contains(u"3개 시트"_s));

    const QJsonArray sheets = readBack(path).value(u"sheets"_s).toArray();
    QCOMPARE(sheets.size(), 3);
    QStringList names;
    QStringList numbers;
    for (const QJsonValue& value : sheets) {
        const QJsonObject sheet = value.toObject();
        names << sheet.value(u"name"_s).toString();
        QCOMPARE(sheet.value(u"freeze"_s).toString(), u"A2"_s);
        const QJsonArray got = sheet.value(u"rows"_s).toArray();
        QVERIFY(got.size() <= 4);
        QCOMPARE(got.at(0).toArray().at(1).toObject().value(u"v"_s).toString(), u"전화번호"_s);
        QCOMPARE(sheet.value(u"filter"_s).toString(), u"A1:D%1"_s.arg(got.size()));
        for (int r = 1; r < got.size(); ++r)
            numbers << got.at(r).toArray().at(1).toObject().value(u"v"_s).toString();
    }
    QCOMPARE(names, (QStringList{u"연락처"_s, u"연락처 (2)"_s, u"연락처 (3)"_s}));
    QStringList expected;
    for (const QStringList& row : rows)
        expected << row.at(1);
    QCOMPARE(numbers, expected);
}

// Days, times, dates with times, ticks and numbers go in as such (a sheet can
// sort and sum them); a text that is not what its column expects stays text,
// whole, rather than becoming a wrong date or a lost cell.
void TestXlsxExport::cellsKeepTheirKinds() {
    XlsxExport::Table t;
    t.sheetName = u"수신문자"_s;
    t.columns = {{u"일자"_s, 90, Kind::Date},
                 {u"시간"_s, 60, Kind::Time},
                 {u"최근호출일시"_s, 140, Kind::DateTime},
                 {u"상담초"_s, 60, Kind::Number},
                 {u"확인"_s, 60, Kind::Boolean}};
    const QList<QStringList> rows{
        {u"2026-12-13"_s, u"09:26"_s, u"2026-12-12 18:05:09"_s, u"0"_s, u"1"_s},
        {u"2024-02-29"_s, u"23:59"_s, u"2026-01-01 00:00:00"_s, u"125"_s, u"0"_s},
        {u"0000-00-00"_s, u"25:00"_s, u"2026-13-01 00:00:00"_s, u"012"_s, u"예"_s},
        {QString(), QString(), QString(), QString(), QString()},
    };
    t.rowCount = static_cast<int>(rows.size());
    t.cell = [rows](int row, int column) { return rows.at(row).at(column); };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"kinds.xlsx"_s);
    QCOMPARE(XlsxExport::write(path, t), QString());
    const QJsonObject sheet = readBack(path).value(u"sheets"_s).toArray().at(0).toObject();
    const QJsonArray got = sheet.value(u"rows"_s).toArray();
    // The last row is all empty: no cell at all, but inside the filter.
    QCOMPARE(got.size(), 4);
    QCOMPARE(sheet.value(u"filter"_s).toString(), u"A1:E5"_s);
    // What each cell reads back as: the value and the reader's data type.
    const QList<QList<std::pair<QString, QString>>> expected{
        {{u"2026-12-13T00:00:00"_s, u"d"_s}, {u"09:26:00"_s, u"d"_s}, {u"2026-12-12T18:05:09"_s, u"d"_s},
         {u"0"_s, u"n"_s}, {u"True"_s, u"b"_s}},
        {{u"2024-02-29T00:00:00"_s, u"d"_s}, {u"23:59:00"_s, u"d"_s}, {u"2026-01-01T00:00:00"_s, u"d"_s},
         {u"125"_s, u"n"_s}, {u"False"_s, u"b"_s}},
        {{u"0000-00-00"_s, u"s"_s}, {u"25:00"_s, u"s"_s}, {u"2026-13-01 00:00:00"_s, u"s"_s},
         {u"012"_s, u"s"_s}, {u"예"_s, u"s"_s}},
    };
    for (int r = 0; r < expected.size(); ++r) {
        for (int c = 0; c < 5; ++c) {
            const QJsonObject cell = got.at(r + 1).toArray().at(c).toObject();
            QCOMPARE(cell.value(u"v"_s).toString(), expected.at(r).at(c).first);
            QCOMPARE(cell.value(u"t"_s).toString(), expected.at(r).at(c).second);
        }
    }
}

// A write stopped half-way (the agent's 취소) leaves the file that was there
// byte for byte, and nothing else in the folder.
void TestXlsxExport::stoppedWriteKeepsTheOldFile() {
    QList<QStringList> rows;
    for (int i = 1; i <= 3 * XlsxExport::kProgressRows; ++i)
        rows << QStringList{QString::number(i), u"0101234%1"_s.arg(i), u"웻지감자"_s, u"둘쨰날"_s};
    XlsxExport::Table t = table(rows);
    QList<int> told;
    t.progress = [&told](int written) {
        told << written;
        return told.size() < 2;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"book.xlsx"_s);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the workbook of yesterday");
    old.close();

    XlsxExport::Written written;
    QCOMPARE(XlsxExport::write(path, t, &written), QString());
    QVERIFY(written.cancelled);
    QCOMPARE(told, (QList<int>{0, XlsxExport::kProgressRows}));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the workbook of yesterday"));
    QCOMPARE(files(dir.path()), QStringList{u"book.xlsx"_s});
}

// At the sheet's real limit: 1,048,575 rows fill the first sheet under its
// header and the next row opens the second. The rows are made on the fly and
// the archive's own parts are read (a reader that loads a million cells would
// take minutes).
void TestXlsxExport::rowsPastASheetAtTheRealLimit() {
    XlsxExport::Table t;
    t.sheetName = u"통화내역"_s;
    t.columns = {{u"#"_s, 60, Kind::Number}};
    t.rowCount = XlsxExport::kSheetRows; // one more than the first sheet holds under its header
    t.cell = [](int row, int) { return QString::number(row + 1); };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"limit.xlsx"_s);
    XlsxExport::Written written;
    QCOMPARE(XlsxExport::write(path, t, &written), QString());
    QCOMPARE(written.sheets, 2);

    const QString script = uR"py(
import re, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = re.findall(r'<sheet name="([^"]*)"', z.read("xl/workbook.xml").decode())
print("|".join(names))
for i in (1, 2):
    xml = z.read("xl/worksheets/sheet%d.xml" % i).decode()
    last = re.findall(r'<c r="(A\d+)"[^>]*><v>(\d+)</v>', xml[-400:])[-1]
    print(re.search(r'<dimension ref="([^"]*)"', xml).group(1), last[0], last[1])
)py"_s;
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, script, path});
    QVERIFY(python.waitForFinished(120000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, (QStringList{u"통화내역|통화내역 (2)"_s, u"A1:A1048576 A1048576 1048575"_s,
                                 u"A1:A2 A2 1048576"_s}));
}

QTEST_GUILESS_MAIN(TestXlsxExport)
#include "test_xlsx_export.moc"
