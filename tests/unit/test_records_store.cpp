#include "records/RowStore.h"
#include "util/TextCodec.h"

#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace {

// Appends one row given as optional byte strings (nullopt is an SQL NULL).
void appendRow(RowStore& store, const std::vector<std::optional<std::string>>& row) {
    std::vector<const char*> cells;
    std::vector<unsigned long> lengths;
    for (const std::optional<std::string>& cell : row) {
        cells.push_back(cell ? cell->data() : nullptr);
        lengths.push_back(cell ? cell->size() : 0);
    }
    store.append(cells.data(), lengths.data());
}

std::string cp949(const QString& text) {
    return TextCodec::toCp949(text).toStdString();
}

QByteArrayView view(const std::optional<std::string>& cell) {
    return cell ? QByteArrayView(cell->data(), static_cast<qsizetype>(cell->size())) : QByteArrayView();
}

bool hasHighByte(const std::string& bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

class TestRecordsStore : public QObject {
    Q_OBJECT

private slots:
    // Enough rows that the row table runs over several slices and the bytes
    // over many blocks: every cell, NULL and empty cell reads back as
    // appended, and the bytes held stay within a row offset and a header
    // byte per cell of the cells' own.
    void manyRowsReadBackAcrossSlicesAndBlocks() {
        constexpr int kColumns = 4;
        constexpr int kRows = 150000;
        const std::string hangul = cp949(QStringLiteral("웻지감자"));
        const auto rowOf = [&](int r) {
            std::vector<std::optional<std::string>> row;
            row.emplace_back(std::to_string(r));
            if (r % 5 == 0)
                row.emplace_back(std::nullopt);
            else
                row.emplace_back(std::string(static_cast<std::size_t>(r % 7 == 0 ? 0 : r % 13), 'x'));
            row.emplace_back(hangul);
            row.emplace_back(std::string(static_cast<std::size_t>(r % 120), static_cast<char>('a' + r % 26)));
            return row;
        };
        RowStore store;
        store.reset(kColumns);
        std::size_t bytes = 0;
        for (int r = 0; r < kRows; ++r) {
            const auto row = rowOf(r);
            appendRow(store, row);
            for (const auto& cell : row)
                bytes += cell ? cell->size() : 0;
        }
        QCOMPARE(store.rowCount(), kRows);
        for (int r : {0, 1, 4095, 4096, 21845, 65535, 65536, 65537, 131071, 131072, kRows - 1}) {
            const auto row = rowOf(r);
            for (int c = 0; c < kColumns; ++c) {
                const RowStore::Cell cell = store.at(r, c);
                const auto& want = row[static_cast<std::size_t>(c)];
                QCOMPARE(cell.null, !want.has_value());
                QCOMPARE(cell.bytes, view(want));
                QCOMPARE(cell.ascii, !want || !hasHighByte(*want));
            }
        }
        // A row offset and a header byte per cell (every cell here is short);
        // slack: the last slice of the row table, the unused end of each block.
        const std::size_t tables = std::size_t{kRows} * (sizeof(std::uint32_t) + kColumns);
        QVERIFY(store.memoryUsage() >= bytes + tables);
        QVERIFY2(store.memoryUsage() <= bytes + tables + 2 * (1u << 20),
                 qPrintable(QString::number(store.memoryUsage())));
    }

    // Long cells take the 16-bit and 32-bit length forms; the cells around
    // them, and the rows after them, read as they were. A NULL is never read
    // as an empty cell, nor an empty cell as a NULL.
    void longCellsAndNulls_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("last one-byte length") << 124;
        QTest::newRow("first 16-bit length") << 125;
        QTest::newRow("a few KiB") << 4000;
        QTest::newRow("largest 16-bit length") << 65535;
        QTest::newRow("first 32-bit length") << 65536;
        QTest::newRow("a 70 KiB memo") << 70 * 1024;
        QTest::newRow("larger than a block") << (1 << 20) + 3;
    }
    void longCellsAndNulls() {
        QFETCH(int, length);
        // Hangul with the extension syllables, cut to the length asked.
        std::string memo;
        const std::string piece = cp949(QStringLiteral("둘쨰날 똠 방문. "));
        while (memo.size() < static_cast<std::size_t>(length))
            memo += piece;
        memo.resize(static_cast<std::size_t>(length));
        const std::vector<std::vector<std::optional<std::string>>> rows{
            {std::string("1"), std::string(), std::nullopt, memo, std::string("tail")},
            {std::string("2"), std::nullopt, std::string(), std::string(), cp949(QStringLiteral("웻지감자"))},
            {std::string("3"), memo, memo, std::nullopt, std::string()},
        };
        RowStore store;
        store.reset(5);
        for (int round = 0; round < 3; ++round) {
            for (const auto& row : rows)
                appendRow(store, row);
        }
        for (int r = 0; r < store.rowCount(); ++r) {
            const auto& row = rows[static_cast<std::size_t>(r % 3)];
            for (int c = 0; c < 5; ++c) {
                const auto& want = row[static_cast<std::size_t>(c)];
                QCOMPARE(store.isNull(r, c), !want.has_value());
                QCOMPARE(store.cell(r, c), view(want));
                QCOMPARE(store.at(r, c).ascii, !want || !hasHighByte(*want));
            }
        }
    }

    // A byte of 0x80 or more anywhere in a cell, at any position of an
    // eight-byte word, marks it for the decoder; an ASCII cell is never marked.
    void highBytesAreNoticedAnywhere() {
        RowStore store;
        store.reset(1);
        for (std::size_t length : {1u, 7u, 8u, 9u, 16u, 17u, 40u}) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string cell(length, 'a');
                cell[at] = '\x81';
                appendRow(store, {cell});
                QVERIFY(!store.at(store.rowCount() - 1, 0).ascii);
            }
            appendRow(store, {std::string(length, '\x7f')});
            QVERIFY(store.at(store.rowCount() - 1, 0).ascii);
        }
    }

    void oneRowStaysSmall() {
        RowStore store;
        store.reset(2);
        appendRow(store, {std::string("a"), std::nullopt});
        QCOMPARE(store.cell(0, 0), QByteArrayView("a"));
        QVERIFY(store.isNull(0, 1));
        QVERIFY(store.memoryUsage() < 8192);
    }
};

QTEST_APPLESS_MAIN(TestRecordsStore)
#include "test_records_store.moc"
