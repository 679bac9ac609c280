#pragma once

#include <QByteArrayView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// A table that only grows, kept in slices of a fixed size so that growing
// never copies what it already holds: a million-row view would otherwise
// move tens of MiB in one step while the window waits. The first slice grows
// as a vector does, so a result of a few rows stays small.
template <typename T>
class GrowingTable {
public:
    void push_back(T value) {
        if (m_slices.empty() || m_slices.back().size() == kSlice) {
            m_slices.emplace_back();
            if (m_slices.size() > 1)
                m_slices.back().reserve(kSlice);
        }
        m_slices.back().push_back(value);
        ++m_size;
    }

    std::size_t size() const { return m_size; }

    T operator[](std::size_t i) const { return m_slices[i >> kShift][i & (kSlice - 1)]; }

    // Elements the table has room for.
    std::size_t capacity() const {
        std::size_t total = 0;
        for (const std::vector<T>& slice : m_slices)
            total += slice.capacity();
        return total;
    }

    // Bytes of the slices' own bookkeeping.
    std::size_t overhead() const { return m_slices.capacity() * sizeof(std::vector<T>); }

private:
    static constexpr unsigned kShift = 16;
    static constexpr std::size_t kSlice = std::size_t{1} << kShift;

    std::vector<std::vector<T>> m_slices;
    std::size_t m_size = 0;
};

// The cells of a result as the server sent them (code page 949 bytes), kept
// compactly: each row's cells lie back to back in large blocks, and a row costs
// one pointer plus one 32-bit end offset per cell on top of its bytes. Nothing
// is decoded here; the record set turns a cell into text when it is read.
class RowStore {
public:
    void reset(int columns) {
        *this = RowStore();
        m_columns = columns;
    }

    // Appends one row; a null pointer in `cells` is an SQL NULL.
    void append(const char* const* cells, const unsigned long* lengths) {
        std::size_t total = 0;
        for (int c = 0; c < m_columns; ++c)
            total += cells[c] ? lengths[c] : 0;
        char* out = reserve(total);
        m_rows.push_back(out);
        std::uint32_t end = 0;
        for (int c = 0; c < m_columns; ++c) {
            if (cells[c]) {
                // An empty cell may come with no block behind it (a first row
                // of empty cells reserves nothing), and memcpy wants real pointers.
                if (lengths[c] != 0)
                    std::memcpy(out + end, cells[c], lengths[c]);
                end += static_cast<std::uint32_t>(lengths[c]);
                m_ends.push_back(end);
            } else {
                m_ends.push_back(end | kNull);
            }
        }
    }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return m_columns; }

    bool isNull(int row, int col) const { return (endAt(row, col) & kNull) != 0; }

    QByteArrayView cell(int row, int col) const {
        const std::uint32_t begin = col == 0 ? 0 : endAt(row, col - 1) & ~kNull;
        const std::uint32_t end = endAt(row, col) & ~kNull;
        return QByteArrayView(m_rows[static_cast<std::size_t>(row)] + begin, end - begin);
    }

    // Bytes held for the rows: blocks plus the row and cell tables.
    std::size_t memoryUsage() const {
        return m_allocated + m_rows.capacity() * sizeof(const char*) +
               m_ends.capacity() * sizeof(std::uint32_t) + m_rows.overhead() +
               m_ends.overhead();
    }

private:
    static constexpr std::uint32_t kNull = 0x80000000u;
    static constexpr std::size_t kFirstBlock = 4096;
    static constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

    std::uint32_t endAt(int row, int col) const {
        return m_ends[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) +
                      static_cast<std::size_t>(col)];
    }

    // Room for `size` bytes that never moves; blocks grow from 4 KiB to 1 MiB
    // so that a one-row result stays small and a big one needs few blocks.
    char* reserve(std::size_t size) {
        if (size > m_left) {
            const std::size_t next =
                m_blocks.empty() ? kFirstBlock : std::min(m_lastBlock * 2, kLargestBlock);
            m_lastBlock = std::max(next, size);
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_lastBlock));
            m_free = m_blocks.back().get();
            m_left = m_lastBlock;
            m_allocated += m_lastBlock;
        }
        char* at = m_free;
        m_free += size;
        m_left -= size;
        return at;
    }

    int m_columns = 0;
    GrowingTable<const char*> m_rows;
    GrowingTable<std::uint32_t> m_ends;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    std::size_t m_left = 0;
    std::size_t m_lastBlock = 0;
    std::size_t m_allocated = 0;
};
