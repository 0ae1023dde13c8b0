#pragma once
// Small image files made in the tests: TIFF blocks with chosen entries, and the JPEG, Photoshop,
// EPS and AppleDouble wrappings the reader finds them in.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace fixtures {

struct TiffEntry {
    enum class Kind { Value, Data, SubDirectoryPointer };
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    Kind kind = Kind::Value;
    uint32_t value = 0; // Kind::Value: the value field as a number in the block's byte order
    QByteArray raw;     // Kind::Value with raw bytes (4, left-aligned) or Kind::Data: the data
    bool rawValue = false;
};

TiffEntry shortEntry(uint16_t tag, uint16_t value, uint16_t type = 3);
TiffEntry longEntry(uint16_t tag, uint32_t value, uint16_t type = 4);
TiffEntry rationalEntry(uint16_t tag, int32_t numerator, int32_t denominator, uint16_t type = 5);
// An ASCII text with its closing zero byte added; 4 bytes or fewer lie in the value field.
TiffEntry textEntry(uint16_t tag, const QByteArray& text);
// The four bytes of a version field ("0210").
TiffEntry versionEntry(uint16_t tag, const QByteArray& fourBytes);
// Any value field as a number, for counts and offsets made on purpose.
TiffEntry rawEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t valueField);
TiffEntry exifPointer();

// A TIFF block: header, IFD0, the EXIF sub-directory (when IFD0 holds the pointer), then data.
QByteArray tiffBlock(bool littleEndian, const QList<TiffEntry>& ifd0, const QList<TiffEntry>& exif = {});

// FF D8, an APP1 "Exif" segment holding the block (its header at 1-based position 13), FF D9.
QByteArray exifJpeg(const QByteArray& tiff);

struct PsdResource {
    int id;
    QByteArray name;
    QByteArray data;
};
// A Photoshop document: header, colour-mode data of the given length, resource section.
QByteArray photoshopDocument(const QList<PsdResource>& resources, int colourModeLength = 0);
// One image resource record with its pad bytes, as in a Photoshop document.
QByteArray resourceRecord(const PsdResource& r);

// Hex resource records of an EPS Photoshop section, with the pad digits of the format.
QByteArray hexRecords(const QList<PsdResource>& resources);
// A plain EPS file whose Photoshop section holds the hex text on "% " comment lines of the given
// width, each ended by lineEnd; endMarker adds the "%EndPhotoshop" line.
QByteArray plainEps(const QByteArray& hex, int lineWidth, const QByteArray& lineEnd, bool endMarker = true);
// A DOS EPS file: C5 D0 D3 C6 header pointing at the PostScript section at postScriptOffset.
QByteArray dosEps(const QByteArray& postScript, uint32_t postScriptOffset = 32);

// An AppleDouble companion whose resource fork holds one resource of the given type and id.
QByteArray appleDouble(const QByteArray& type, int16_t id, const QByteArray& data);

// Writes bytes to dir/name; returns the path.
QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes);

} // namespace fixtures
