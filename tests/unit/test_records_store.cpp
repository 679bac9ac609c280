#include "records/RowStore.h"

#include <QTest>

#include <string>

class TestRecordsStore : public QObject {
    Q_OBJECT

private slots:
    // Enough rows that both tables run over several of their slices: every
    // cell, NULL and empty cell reads back as appended, and the bytes held
    // stay close to the cells' own plus one pointer and one end per cell.
    void manyRowsReadBackAcrossSlices() {
        constexpr int kColumns = 3;
        constexpr int kRows = 150000; // 450 000 ends, 150 000 row pointers
        RowStore store;
        store.reset(kColumns);
        std::size_t bytes = 0;
        for (int r = 0; r < kRows; ++r) {
            const std::string number = std::to_string(r);
            const std::string note = r % 7 == 0 ? std::string() : std::string(static_cast<std::size_t>(r % 13), 'x');
            const char* cells[kColumns] = {number.c_str(), r % 5 == 0 ? nullptr : note.c_str(), "\xC7\xD1"};
            const unsigned long lengths[kColumns] = {number.size(), note.size(), 2};
            store.append(cells, lengths);
            bytes += number.size() + (r % 5 == 0 ? 0 : note.size()) + 2;
        }
        QCOMPARE(store.rowCount(), kRows);
        for (int r : {0, 1, 21845, 21846, 65535, 65536, 65537, 131071, 131072, kRows - 1}) {
            QCOMPARE(store.cell(r, 0), QByteArrayView(std::to_string(r)));
            QCOMPARE(store.isNull(r, 1), r % 5 == 0);
            QCOMPARE(store.cell(r, 1).size(), r % 5 == 0 || r % 7 == 0 ? 0 : r % 13);
            QVERIFY(!store.isNull(r, 2));
            QCOMPARE(store.cell(r, 2), QByteArrayView("\xC7\xD1"));
        }
        const std::size_t tables = std::size_t{kRows} * (sizeof(const char*) + kColumns * sizeof(std::uint32_t));
        QVERIFY(store.memoryUsage() >= bytes + tables);
        // Slack: the last slice of each table, the last block of cells.
        QVERIFY2(store.memoryUsage() <= bytes + tables + 2 * (1u << 20),
                 qPrintable(QString::number(store.memoryUsage())));
    }

    void oneRowStaysSmall() {
        RowStore store;
        store.reset(2);
        const char* cells[2] = {"a", nullptr};
        const unsigned long lengths[2] = {1, 0};
        store.append(cells, lengths);
        QCOMPARE(store.cell(0, 0), QByteArrayView("a"));
        QVERIFY(store.isNull(0, 1));
        QVERIFY(store.memoryUsage() < 8192);
    }
};

QTEST_APPLESS_MAIN(TestRecordsStore)
#include "test_records_store.moc"
