#pragma once
// The EXIF reader: turns a photo file into a dictionary of 34 camera and image values read from
// its TIFF/EXIF block (in a JPEG or TIFF file, a Photoshop document, an EPS file or the file's
// resource fork). Every failure ends as the "Error" key; nothing is thrown out of the reader.

#include "metadata/exif_tables.h"
#include "platform/base/text.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace metadata {
class ByteStream;
}

namespace EXIFInfo {

// Keys ignore letter case; values are texts (QString) or numbers (double).
using Dictionary = platform::CaseInsensitiveMap<QVariant>;

// The 34 keys, in the order the dictionary builder creates them.
inline constexpr std::array<const char*, 34> kInfoKeys = {"Model",
                                                          "Manufacturer",
                                                          "Software",
                                                          "Artist",
                                                          "Copyright",
                                                          "Date Time",
                                                          "Date Time Original",
                                                          "Date Time Digitized",
                                                          "Horizontal Resolution",
                                                          "Vertical Resolution",
                                                          "Resolution Unit",
                                                          "Orientation",
                                                          "Width",
                                                          "Height",
                                                          "Shutter Speed",
                                                          "Aperture",
                                                          "Exposure Program",
                                                          "Metering Mode",
                                                          "Focal Length",
                                                          "Subject Distance",
                                                          "Light Source",
                                                          "Flash",
                                                          "ISO Rating",
                                                          "Brightness",
                                                          "Exposure Bias",
                                                          "Maximum Aperture",
                                                          "Horizontal CCD Resolution",
                                                          "Vertical CCD Resolution",
                                                          "CCD Resolution Unit",
                                                          "Image Sensor Type",
                                                          "Compressed Bits Per Pixel",
                                                          "Color Space",
                                                          "Version",
                                                          "Flash Pix Version"};

// Messages of the "Error" key.
inline constexpr char kErrorNoFile[] = "File wasn't found";
inline constexpr char kErrorFolder[] = "Can't get folder info";
inline constexpr char kErrorAlias[] = "Can't get alias file info";
inline constexpr char kErrorNoEXIF[] = "File does not contain EXIF info";
inline constexpr char kErrorReading[] = "Error reading EXIF info";

// The dictionary of the last read made on the calling thread; nothing before the first. It is
// per thread so readers on several print workers never share or race on it.
extern thread_local std::optional<Dictionary> Info;

// Reads the photo at filePath (empty: no file given). The result is also left in Info; a later
// read never changes a dictionary returned earlier.
Dictionary EXIFInfo(const QString& filePath);

// A read's dictionary, and the Orientation code of an IFD0 that has no EXIF sub-directory. Such a
// block reads as "File does not contain EXIF info" with every key empty, yet many edited and
// exported photos carry their orientation just that way: the orientation query still wants it.
struct Reading {
    Dictionary info;
    int32_t ifd0OnlyOrientation = 0; // 0 unless the walk ended without meeting the sub-directory
};
// The read of EXIFInfo (Info included), with what its dictionary does not keep.
Reading readPhoto(const QString& filePath);

// Replaces Info with a new dictionary holding the 34 keys, each the empty text.
void InitEXIFInfoDictionary();

// The 1-based position of the TIFF header (TIFF, JPEG) or of the EXIF resource's data
// (Photoshop) in a freshly opened stream, or -1. Sets the stream's byte order for TIFF and JPEG.
qint64 TIFFTagOffset(metadata::ByteStream& stream, const QString& typeCode);

// Where the TIFF block that TIFFTagOffset found at headerPosition ends (0-based, exclusive): the
// end of the JPEG segment that holds it, of the Photoshop resource's data, or else of the file.
// Leaves the stream's byte order as it was.
qint64 tiffBlockEnd(metadata::ByteStream& stream, const QString& typeCode, qint64 headerPosition);

// The data of the file's resource-fork resource "8BIM" 1058, or empty.
QByteArray Read8BIM1058Resource(const QString& filePath);

// The bytes of the first resource with id 1058 in a text of hex resource records, or empty.
QByteArray EPSGetEXIF(const QByteArray& hexText);

} // namespace EXIFInfo
