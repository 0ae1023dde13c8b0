#pragma once
// A read-only byte stream over a file, as the metadata reader walks it: a position that can be
// placed anywhere, a switchable byte order and reads of byte runs and 16/32-bit numbers.
//
// One rule for every read that reaches outside the file: a byte run yields the bytes that are
// there (possibly none), and a number whose bytes are not all there reads as 0. The position then
// stops at the end of the file. So no read ever touches memory or file space outside the data, and
// every walk that follows the stream ends by its own counts.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace metadata {

class ByteStream {
public:
    ByteStream() = default;
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    // Opens the file for reading only; false when it cannot be opened (missing, folder, no right).
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_file.isOpen(); }

    qint64 size() const { return m_size; }
    qint64 position() const { return m_pos; }
    // Any position is allowed, before the start or past the end; reads there yield nothing.
    void setPosition(qint64 pos) { m_pos = pos; }
    bool atEnd() const { return m_pos < 0 || m_pos >= m_size; }

    bool littleEndian() const { return m_littleEndian; }
    void setLittleEndian(bool little) { m_littleEndian = little; }

    // Up to n bytes from the position; fewer at the end of the file, none outside it.
    QByteArray read(qint64 n);
    uint16_t readUInt16();
    int16_t readInt16() { return int16_t(readUInt16()); }
    uint32_t readUInt32();
    int32_t readInt32() { return int32_t(readUInt32()); }

private:
    static constexpr int kPageBits = 12;
    static constexpr qint64 kPageSize = qint64(1) << kPageBits;
    static constexpr int kPages = 16; // 64 KiB: the locator's whole search block stays cached

    struct Page {
        qint64 index = -1;
        int length = 0;
        std::array<char, kPageSize> bytes{};
    };

    const Page& page(qint64 index);
    // Copies the bytes at [pos, pos + n) that lie inside the file into out; returns their count.
    qint64 copyOut(qint64 pos, qint64 n, char* out);

    QFile m_file;
    qint64 m_size = 0;
    qint64 m_pos = 0;
    bool m_littleEndian = false;
    std::vector<Page> m_pages; // on the heap: readers run on worker threads with small stacks
};

// Byte texts compare as the system compares texts: equal length, ASCII letters without regard
// to case, every other byte exactly.
bool sameBytes(const QByteArray& a, const QByteArray& b);
// 0-based index of the first occurrence of needle in haystack by the same rule, or -1.
qint64 findBytes(const QByteArray& haystack, const QByteArray& needle);

} // namespace metadata
