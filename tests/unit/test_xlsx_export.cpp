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

QTEST_GUILESS_MAIN(TestXlsxExport)
#include "test_xlsx_export.moc"
