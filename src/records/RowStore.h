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
// in little more than their own bytes. Rows lie back to back in large blocks
// that never move; each cell is a short header followed by its bytes:
//
//   header byte: bit 7 set when the cell holds a byte of 0x80 or more (it
//   needs the code page decoder; numbers, dates and digits never do);
//   bits 0-6: the length when below 125, 125 for a 16-bit length in the next
//   two bytes, 126 for a 32-bit length in the next four (a memo over 64 KiB);
//   0x7F alone is an SQL NULL, which is not the same as an empty cell.
//
// A row costs a 32-bit offset into its block plus one header byte per short
// cell. Nothing is decoded here; the record set turns a cell into text when
// it is read.
class RowStore {
public:
    // One cell as stored.
    struct Cell {
        QByteArrayView bytes;
        bool null = true;
        bool ascii = true; // every byte below 0x80
    };

    void reset(int columns) {
        *this = RowStore();
        m_columns = columns;
    }

    // Appends one row; a null pointer in `cells` is an SQL NULL.
    void append(const char* const* cells, const unsigned long* lengths) {
        std::size_t size = 0;
        for (int c = 0; c < m_columns; ++c)
            size += cells[c] ? headerSize(lengths[c]) + lengths[c] : 1;
        unsigned char* out = reserve(size);
        m_rows.push_back(static_cast<std::uint32_t>(out - m_blocks.back().get()));
        for (int c = 0; c < m_columns; ++c) {
            if (!cells[c]) {
                *out++ = kNull;
                continue;
            }
            const std::size_t n = lengths[c];
            const unsigned char high = isAscii(cells[c], n) ? 0 : kHighBytes;
            if (n < kLength16) {
                *out++ = static_cast<unsigned char>(high | n);
            } else if (n <= 0xFFFF) {
                *out++ = static_cast<unsigned char>(high | kLength16);
                out = putLength(out, n, 2);
            } else {
                *out++ = static_cast<unsigned char>(high | kLength32);
                out = putLength(out, n, 4);
            }
            // An empty cell may come with no bytes behind its pointer, and
            // memcpy wants real pointers.
            if (n != 0)
                std::memcpy(out, cells[c], n);
            out += n;
        }
    }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return m_columns; }

    Cell at(int row, int col) const {
        const unsigned char* p = rowStart(row);
        for (int c = 0;; ++c) {
            const unsigned char header = *p++;
            if (header == kNull) {
                if (c == col)
                    return {};
                continue;
            }
            std::size_t n = header & kLengthMask;
            if (n == kLength16) {
                n = getLength(p, 2);
                p += 2;
            } else if (n == kLength32) {
                n = getLength(p, 4);
                p += 4;
            }
            if (c == col)
                return {QByteArrayView(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n)), false,
                        (header & kHighBytes) == 0};
            p += n;
        }
    }

    bool isNull(int row, int col) const { return at(row, col).null; }
    QByteArrayView cell(int row, int col) const { return at(row, col).bytes; }

    // Bytes held for the rows: blocks plus the row and block tables.
    std::size_t memoryUsage() const {
        return m_allocated + m_rows.capacity() * sizeof(std::uint32_t) + m_rows.overhead() +
               m_blocks.capacity() * sizeof(std::unique_ptr<unsigned char[]>) +
               m_blockFirstRow.capacity() * sizeof(int);
    }

private:
    static constexpr unsigned char kHighBytes = 0x80;
    static constexpr unsigned char kLengthMask = 0x7F;
    static constexpr unsigned char kLength16 = 125;
    static constexpr unsigned char kLength32 = 126;
    static constexpr unsigned char kNull = 0x7F;
    static constexpr std::size_t kFirstBlock = 4096;
    static constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

    static std::size_t headerSize(std::size_t length) {
        return length < kLength16 ? 1 : length <= 0xFFFF ? 3 : 5;
    }

    static unsigned char* putLength(unsigned char* out, std::size_t length, int bytes) {
        for (int i = 0; i < bytes; ++i)
            *out++ = static_cast<unsigned char>(length >> (8 * i));
        return out;
    }

    static std::size_t getLength(const unsigned char* in, int bytes) {
        std::size_t length = 0;
        for (int i = 0; i < bytes; ++i)
            length |= std::size_t{in[i]} << (8 * i);
        return length;
    }

    // Eight bytes at a time: most cells are digits, dates and plain names.
    static bool isAscii(const char* bytes, std::size_t n) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            if (word & 0x8080808080808080ull)
                return false;
        }
        for (; i < n; ++i) {
            if (static_cast<unsigned char>(bytes[i]) >= 0x80)
                return false;
        }
        return true;
    }

    // The block holding a row: the last one whose first row is not after it.
    const unsigned char* rowStart(int row) const {
        const auto block = std::upper_bound(m_blockFirstRow.begin(), m_blockFirstRow.end(), row) - 1;
        return m_blocks[static_cast<std::size_t>(block - m_blockFirstRow.begin())].get() +
               m_rows[static_cast<std::size_t>(row)];
    }

    // Room for a row of `size` bytes that never moves; blocks grow from 4 KiB
    // to 1 MiB so that a one-row result stays small and a big one needs few
    // blocks. A row never spans two blocks, so its offset fits 32 bits.
    unsigned char* reserve(std::size_t size) {
        if (m_blocks.empty() || size > m_left) {
            const std::size_t next =
                m_blocks.empty() ? kFirstBlock : std::min(m_lastBlock * 2, kLargestBlock);
            m_lastBlock = std::max(next, size);
            m_blocks.push_back(std::make_unique_for_overwrite<unsigned char[]>(m_lastBlock));
            m_blockFirstRow.push_back(rowCount());
            m_free = m_blocks.back().get();
            m_left = m_lastBlock;
            m_allocated += m_lastBlock;
        }
        unsigned char* at = m_free;
        m_free += size;
        m_left -= size;
        return at;
    }

    int m_columns = 0;
    GrowingTable<std::uint32_t> m_rows; // offset of each row in its block
    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
    std::vector<int> m_blockFirstRow; // the first row of each block
    unsigned char* m_free = nullptr;
    std::size_t m_left = 0;
    std::size_t m_lastBlock = 0;
    std::size_t m_allocated = 0;
};
