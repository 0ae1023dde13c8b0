/*
 * Builds byte-exact inputs for the EXIF reader tests and writes them to disk. Entries from the
 * small constructors are laid out by tiffBlock as an 8-byte header, IFD0, an optional EXIF
 * sub-directory and then out-of-line data. The block can be wrapped in several containers: a JPEG
 * APP1 segment, a Photoshop image resource, the same resource as hex lines in an EPS (optionally
 * behind a DOS EPS header), or a resource in an AppleDouble resource fork. Every resize here fills
 * with zero bytes, so any byte never written reads as zero.
 */
#include "exif_fixtures.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace fixtures {

namespace {

// Writes v at `at` in the byte order asked for, growing out as needed.
template <typename T> void putInt(QByteArray& out, qsizetype at, T v, bool little)
{
    // The buffer grows only when the value would end past its current size, so writes may land out
    // of order and still fill the gaps.
    if (out.size() < at + qsizetype(sizeof(T)))
        out.resize(at + qsizetype(sizeof(T)), '\0');
    if (little)
        qToLittleEndian(v, out.data() + at);
    else
        qToBigEndian(v, out.data() + at);
}

void putU16(QByteArray& out, qsizetype at, uint16_t v, bool little)
{
    putInt(out, at, v, little);
}

void putU32(QByteArray& out, qsizetype at, uint32_t v, bool little)
{
    putInt(out, at, v, little);
}

// Big-endian on its own, for the Photoshop and resource-fork layouts, which store their numbers in
// that order.
QByteArray be16(uint16_t v)
{
    QByteArray b;
    putU16(b, 0, v, false);
    return b;
}

QByteArray be32(uint32_t v)
{
    QByteArray b;
    putU32(b, 0, v, false);
    return b;
}

} // namespace

// Count is 1 and the value sits in the entry's value field; tiffBlock writes it as 16 bits when
// type is 3 and as 32 bits otherwise.
TiffEntry shortEntry(uint16_t tag, uint16_t value, uint16_t type)
{
    return {tag, type, 1, TiffEntry::Kind::Value, value, {}, false};
}

TiffEntry longEntry(uint16_t tag, uint32_t value, uint16_t type)
{
    return {tag, type, 1, TiffEntry::Kind::Value, value, {}, false};
}

TiffEntry rationalEntry(uint16_t tag, int32_t numerator, int32_t denominator, uint16_t type)
{
    // Kept as two numbers; tiffBlock writes them in the block's byte order.
    QByteArray pair(8, '\0');
    // Copied in host byte order; tiffBlock reads them back and writes each with putU32, so
    // negative values keep their two's-complement bit pattern.
    std::memcpy(pair.data(), &numerator, 4);
    std::memcpy(pair.data() + 4, &denominator, 4);
    return {tag, type, 1, TiffEntry::Kind::Data, 0, pair, false};
}

// The zero terminator is counted. "LG" becomes 3 bytes and is copied into the 4-byte value field
// unchanged, while "Canon" becomes 6 bytes and goes to the data area, with its offset in the value
// field.
TiffEntry textEntry(uint16_t tag, const QByteArray& text)
{
    QByteArray bytes = text;
    bytes.append('\0');
    if (bytes.size() <= 4)
        return {tag, 2, uint32_t(bytes.size()), TiffEntry::Kind::Value, 0, bytes, true};
    return {tag, 2, uint32_t(bytes.size()), TiffEntry::Kind::Data, 0, bytes, true};
}

// Type 7 with count 4: the four bytes are copied verbatim into the value field, so "0210" is
// stored as characters, not as a number.
TiffEntry versionEntry(uint16_t tag, const QByteArray& fourBytes)
{
    return {tag, 7, 4, TiffEntry::Kind::Value, 0, fourBytes, true};
}

// valueField is written as given, even as an offset that leads nowhere; with type 3, only its low
// 16 bits are kept.
TiffEntry rawEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t valueField)
{
    return {tag, type, count, TiffEntry::Kind::Value, valueField, {}, false};
}

// Tag 34665 is the standard EXIF IFD pointer; its offset is filled in by tiffBlock.
TiffEntry exifPointer()
{
    return {34665, 4, 1, TiffEntry::Kind::SubDirectoryPointer, 0, {}, false};
}

QByteArray tiffBlock(bool little, const QList<TiffEntry>& ifd0, const QList<TiffEntry>& exif)
{
    const qsizetype ifd0At = 8;
    // Each directory is a 2-byte count, 12 bytes per entry and a 4-byte next offset. With two IFD0
    // entries and one EXIF entry, exifAt = 8+2+24+4 = 38 and data start at 38+2+12+4 = 56. With no
    // EXIF entries, data start at exifAt.
    const qsizetype exifAt = ifd0At + 2 + 12 * ifd0.size() + 4;
    qsizetype dataAt = exifAt + (exif.isEmpty() ? 0 : 2 + 12 * exif.size() + 4);

    QByteArray out(little ? "II" : "MM");
    putU16(out, 2, 42, little);
    putU32(out, 4, ifd0At, little);

    auto writeDirectory = [&](qsizetype at, const QList<TiffEntry>& entries) {
        putU16(out, at, uint16_t(entries.size()), little);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const TiffEntry& e = entries[i];
            const qsizetype p = at + 2 + 12 * i;
            putU16(out, p, e.tag, little);
            putU16(out, p + 2, e.type, little);
            putU32(out, p + 4, e.count, little);
            switch (e.kind) {
            case TiffEntry::Kind::Value:
                // Raw bytes are copied unchanged, at most four of them; a shorter text leaves the
                // rest of the field zero.
                if (e.rawValue) {
                    out.resize(std::max(out.size(), p + 12), '\0');
                    std::memcpy(out.data() + p + 8, e.raw.constData(), size_t(std::min<qsizetype>(4, e.raw.size())));
                } else if (e.type == 3) {
                    // A type-3 value fills the first two bytes of the field, and the other two are
                    // zeroed.
                    putU16(out, p + 8, uint16_t(e.value), little);
                    putU16(out, p + 10, 0, little);
                } else {
                    putU32(out, p + 8, e.value, little);
                }
                break;
            case TiffEntry::Kind::SubDirectoryPointer:
                // Every pointer entry gets the same offset, so repeated pointers all lead to the
                // one EXIF directory.
                putU32(out, p + 8, uint32_t(exifAt), little);
                break;
            case TiffEntry::Kind::Data: {
                putU32(out, p + 8, uint32_t(dataAt), little);
                if (e.rawValue) {
                    // Text bytes are copied as stored; the entry's count was written separately
                    // and need not match their length, so fixtures can claim more or fewer bytes
                    // than exist.
                    out.resize(std::max(out.size(), dataAt + e.raw.size()), '\0');
                    std::memcpy(out.data() + dataAt, e.raw.constData(), size_t(e.raw.size()));
                } else { // a rational pair
                    int32_t n, d;
                    std::memcpy(&n, e.raw.constData(), 4);
                    std::memcpy(&d, e.raw.constData() + 4, 4);
                    putU32(out, dataAt, uint32_t(n), little);
                    putU32(out, dataAt + 4, uint32_t(d), little);
                }
                // Advances by the stored size rounded up to even: 11 bytes take 12, keeping each
                // data item at an even offset.
                dataAt += (e.raw.size() + 1) & ~qsizetype(1);
                break;
            }
            }
        }
        putU32(out, at + 2 + 12 * entries.size(), 0, little); // no next directory
    };
    // Data are laid out behind the directories as the entries are written.
    writeDirectory(ifd0At, ifd0);
    if (!exif.isEmpty())
        writeDirectory(exifAt, exif);
    // Takes in the padding byte after an odd-sized last data item, which nothing writes.
    out.resize(std::max(out.size(), dataAt), '\0');
    return out;
}

// Holds only an SOI marker, one APP1 segment and an EOI marker, with no image data.
QByteArray exifJpeg(const QByteArray& tiff)
{
    QByteArray out = QByteArray::fromHex("FFD8FFE1");
    // The length counts itself, the 6-byte prefix and the block: a 56-byte block gives 64. It is
    // cut to 16 bits, so blocks must stay at or below 65527 bytes.
    out += be16(uint16_t(2 + 6 + tiff.size()));
    out += QByteArray("Exif\0\0", 6);
    out += tiff;
    out += QByteArray::fromHex("FFD9");
    return out;
}

// Builds one Photoshop image resource: signature, big-endian id, a Pascal name padded so that
// length byte plus name is even, a 32-bit size, and data padded to even. An empty name and a
// one-letter name both take 2 bytes.
QByteArray resourceRecord(const PsdResource& r)
{
    QByteArray out("8BIM");
    out += be16(uint16_t(r.id));
    out += char(r.name.size());
    out += r.name;
    if ((1 + r.name.size()) % 2 == 1)
        out += '\0';
    out += be32(uint32_t(r.data.size()));
    out += r.data;
    if (r.data.size() % 2 == 1)
        out += '\0';
    return out;
}

QByteArray photoshopDocument(const QList<PsdResource>& resources, int colourModeLength)
{
    QByteArray out("8BPS");
    out += be16(1);
    out += QByteArray(6, '\0');
    out += be16(3);           // channels
    out += be32(1) + be32(1); // height, width
    out += be16(8) + be16(3); // depth, RGB
    out += be32(uint32_t(colourModeLength));
    // Filler bytes of a length the caller picks, which moves the resources section to different
    // offsets.
    out += QByteArray(colourModeLength, '\x11');
    QByteArray section;
    for (const PsdResource& r : resources)
        section += resourceRecord(r);
    out += be32(uint32_t(section.size()));
    out += section;
    out += be32(0); // layers
    return out;
}

// Uses the same layout as resourceRecord, written as upper-case hex with two digits per byte. An
// even name length here is the same test as resourceRecord's odd 1 + length.
QByteArray hexRecords(const QList<PsdResource>& resources)
{
    QByteArray out;
    for (const PsdResource& r : resources) {
        out += "3842494D";
        out += be16(uint16_t(r.id)).toHex().toUpper();
        out += QByteArray(1, char(r.name.size())).toHex().toUpper();
        out += r.name.toHex().toUpper();
        if (r.name.size() % 2 == 0)
            out += "00";
        out += be32(uint32_t(r.data.size())).toHex().toUpper();
        out += r.data.toHex().toUpper();
        if (r.data.size() % 2 == 1)
            out += "00";
    }
    return out;
}

QByteArray plainEps(const QByteArray& hex, int lineWidth, const QByteArray& lineEnd, bool endMarker)
{
    QByteArray out = "%!PS-Adobe-3.0 EPSF-3.0" + lineEnd + "%%BoundingBox: 0 0 1 1" + lineEnd;
    // The byte count is half the hex length. lineWidth must be positive, since the loop advances
    // by it; 200 digits at width 64 make lines of 64, 64, 64 and 8.
    out += "%BeginPhotoshop: " + QByteArray::number(hex.size() / 2) + lineEnd;
    for (qsizetype i = 0; i < hex.size(); i += lineWidth)
        out += "% " + hex.mid(i, lineWidth) + lineEnd;
    if (endMarker)
        out += "%EndPhotoshop" + lineEnd;
    out += "showpage" + lineEnd + "%%EOF" + lineEnd;
    return out;
}

// Four signature bytes are followed by the little-endian PostScript offset and length. The resize
// pads with zeros up to postScriptOffset, so the offset must be at least 12 to keep the header.
QByteArray dosEps(const QByteArray& postScript, uint32_t postScriptOffset)
{
    QByteArray out = QByteArray::fromHex("C5D0D3C6");
    putU32(out, 4, postScriptOffset, true);
    putU32(out, 8, uint32_t(postScript.size()), true);
    out.resize(postScriptOffset, '\0');
    out += postScript;
    return out;
}

QByteArray appleDouble(const QByteArray& type, int16_t id, const QByteArray& data)
{
    // Resource fork: 256-byte header area, data, map.
    QByteArray forkData = be32(uint32_t(data.size())) + data;
    // These 24 zero bytes stand in for the map's header copy, next-map handle, file reference and
    // attributes, so the type list begins at 28.
    QByteArray map(16 + 4 + 2 + 2, '\0');
    map += be16(28);                                    // type list offset from the map start
    // Offset 50 is the map's end: after the type list count, one 8-byte type entry and one 12-byte
    // reference with its handle.
    map += be16(28 + 2 + 8 + 12);                       // name list (empty)
    map += be16(0);                                     // one type
    // The 10 is the type list's 2-byte count plus this 8-byte entry; type must be exactly four
    // bytes for these offsets to hold.
    map += type + be16(0) + be16(2 + 8);                // one resource, its list after the type list entry
    map += be16(uint16_t(id)) + be16(0xFFFF) + be32(0); // attributes 0, data offset 0
    map += be32(0);
    // The fork header places the data at 256 and the map right after the data, then gives both
    // lengths.
    QByteArray fork = be32(256) + be32(uint32_t(256 + forkData.size())) + be32(uint32_t(forkData.size())) +
                      be32(uint32_t(map.size()));
    fork.resize(256, '\0');
    fork += forkData + map;

    QByteArray out = be32(0x00051607) + be32(0x00020000) + QByteArray(16, '\0');
    out += be16(1);
    // The single entry, id 2 for the resource fork, starts right after the 26-byte header and its
    // own 12-byte descriptor.
    const uint32_t forkAt = 26 + 12;
    out += be32(2) + be32(forkAt) + be32(uint32_t(fork.size()));
    out += fork;
    return out;
}

// Returns the path whether or not the file could be opened, so a failed write only shows up when
// the file is read.
QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

} // namespace fixtures
