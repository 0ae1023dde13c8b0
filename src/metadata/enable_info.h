#pragma once
// File-type sniffing, hex decoding, the EPS Photoshop-section extractor and the rational reader.

#include <QByteArray>
#include <QString>

namespace metadata {
class ByteStream;
}

namespace EnableInfo {

// The bytes a text of hexadecimal digit pairs spells ("4D4D002A" -> 4D 4D 00 2A). A text of odd
// length ends in a byte made of its last digit alone ("ABC" -> AB 0C). A pair is read as the
// hexadecimal number its leading hex digits make, 0 when it starts with none.
QByteArray ii_HexToString(const QByteArray& hex);

// The file's four-character type code: by magic bytes, then by name ending (.tga, .mac, .pix),
// then by the file's Mac file type. Empty when the file cannot be opened, "Error" when testing
// failed.
QString ii_GetFileType(const QString& filePath);

// The Mac file type of a file, as the registered file types give it. Linux files carry none, so
// by default every file has the empty type; the application installs its own lookup at start-up,
// before any reader runs.
using MacFileTypeLookup = QString (*)(const QString& filePath);
void setMacFileTypeLookup(MacFileTypeLookup lookup);

// One rational at the stream's position (8 bytes, the stream's byte order): numerator over
// denominator, or 0 when the denominator is 0 or negative.
double ii_ReadRational(metadata::ByteStream& stream);

// The hex digits of an EPS file's Photoshop resource section, cleaned of "%", blanks and carriage
// returns (and line feeds in a DOS EPS file); when no section is found, the block searched.
QByteArray ii_EPSGetIRB(metadata::ByteStream& stream);

} // namespace EnableInfo
