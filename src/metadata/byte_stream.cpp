/*
 * Implements a paged, read-only stream. open resets the state and allocates a small ring of
 * fixed-size pages once. copyOut splits a byte range into page-sized pieces that page loads on
 * demand. read, readUInt16 and readUInt32 all sit on copyOut and advance the position only by what
 * they got. A slot is chosen by page index modulo the slot count, so two pages that share a slot
 * evict each other. Case-insensitive ASCII comparison and search helpers follow.
 */
#include "metadata/byte_stream.h"

#include <algorithm>
#include <cstring>

namespace metadata {

bool ByteStream::open(const QString& path)
{
    close();
    m_file.setFileName(path);
    // Unbuffered: the page cache below does the buffering, sized for how the walks jump around.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    m_size = m_file.size();
    // The pages are allocated once per object and kept across reopens. close only marks them empty
    // with index -1, so a reopened file never sees another file's bytes.
    if (m_pages.empty())
        m_pages.resize(kPages);
    return true;
}

void ByteStream::close()
{
    if (m_file.isOpen())
        m_file.close();
    m_size = 0;
    m_pos = 0;
    // A reopened stream starts at position 0 in big-endian order.
    m_littleEndian = false;
    for (Page& p : m_pages)
        p.index = -1;
}

const ByteStream::Page& ByteStream::page(qint64 index)
{
    // The slot is the page index modulo kPages, so page 17 replaces page 1 in slot 1. The index is
    // never negative here because copyOut rejects pos < 0.
    Page& p = m_pages[size_t(index % kPages)];
    if (p.index != index) {
        p.index = index;
        // length is zeroed before the seek, so a failed seek or read leaves an empty page, which
        // copyOut treats as the end of the data.
        p.length = 0;
        if (m_file.seek(index * kPageSize)) {
            const qint64 got = m_file.read(p.bytes.data(), kPageSize);
            p.length = got > 0 ? int(got) : 0;
        }
    }
    return p;
}

qint64 ByteStream::copyOut(qint64 pos, qint64 n, char* out)
{
    if (n <= 0 || pos < 0 || pos >= m_size)
        return 0;
    // The range is clamped to the size taken at open.
    n = std::min(n, m_size - pos);
    qint64 done = 0;
    while (done < n) {
        const qint64 at = pos + done;
        const Page& p = page(at >> kPageBits);
        // The low 12 bits give the offset inside the page. For example, at 5000 this is page 1,
        // offset 904, and take is the smaller of what remains and p.length - 904.
        const qint64 inPage = at & (kPageSize - 1);
        const qint64 take = std::min<qint64>(n - done, p.length - inPage);
        if (take <= 0)
            break; // the file shrank under us: stop at what we have
        std::memcpy(out + done, p.bytes.data() + inPage, size_t(take));
        done += take;
    }
    return done;
}

QByteArray ByteStream::read(qint64 n)
{
    if (n <= 0 || atEnd())
        return {};
    // The buffer is allocated at the clamped size, then truncated to what copyOut actually
    // delivered.
    QByteArray out(qsizetype(std::min(n, m_size - m_pos)), Qt::Uninitialized);
    const qint64 got = copyOut(m_pos, out.size(), out.data());
    out.truncate(qsizetype(got));
    m_pos += got;
    return out;
}

uint16_t ByteStream::readUInt16()
{
    unsigned char b[2];
    const qint64 got = copyOut(m_pos, 2, reinterpret_cast<char*>(b));
    // On a short read the position jumps to the end. A position already outside the file,
    // including a negative one, is left as it is.
    if (got < 2) {
        if (!atEnd())
            m_pos = m_size;
        return 0;
    }
    m_pos += 2;
    // For example, bytes 12 34 give 0x3412 in little-endian order and 0x1234 in big-endian order.
    return m_littleEndian ? uint16_t(b[0] | (b[1] << 8)) : uint16_t((b[0] << 8) | b[1]);
}

uint32_t ByteStream::readUInt32()
{
    unsigned char b[4];
    const qint64 got = copyOut(m_pos, 4, reinterpret_cast<char*>(b));
    if (got < 4) {
        if (!atEnd())
            m_pos = m_size;
        return 0;
    }
    m_pos += 4;
    if (m_littleEndian)
        return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

namespace {
inline char foldAscii(char c)
{
    // Only a–z are folded; every other byte, including those above 127, compares exactly.
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
} // namespace

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    return true;
}

qint64 findBytes(const QByteArray& haystack, const QByteArray& needle)
{
    const qsizetype n = needle.size();
    // An empty needle matches at index 0.
    if (n == 0)
        return 0;
    const char first = foldAscii(needle[0]);
    // The bound i + n <= size keeps the inner loop from reading past the haystack.
    for (qsizetype i = 0; i + n <= haystack.size(); ++i) {
        if (foldAscii(haystack[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < n && foldAscii(haystack[i + k]) == foldAscii(needle[k]))
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

} // namespace metadata
