#pragma once
// The walk of a TIFF block's IFD0 and EXIF sub-directory into the working values of one read.

#include <QString>

#include <cstdint>
#include <stdexcept>

namespace metadata {

class ByteStream;

// Working values of one read, at their starting values.
struct ExifValues {
    // texts
    QString make, model, software, dateTime, artist, copyright, dateTimeOriginal, dateTimeDigitized;
    // numbers
    double xResolution = 0, yResolution = 0, exposureTime = 0, fNumber = 0, compressedBitsPerPixel = 0,
           shutterSpeed = 0, aperture = 0, brightness = 0, exposureBias = 0, maxAperture = 0, subjectDistance = 0,
           focalLength = 0, ccdXResolution = 0, ccdYResolution = 0, isoRating = 0, width = 0, height = 0,
           sensingMethod = 0;
    // codes; the flash starts at -1 so a photo without the tag reads "" rather than "No"
    int32_t orientation = 0, resolutionUnit = 0, exposureProgram = 0, meteringMode = 0, lightSource = 0, flash = -1,
            colorSpace = 0, ccdResolutionUnit = 0;
    // 4-byte version texts
    QString exifVersion, flashPixVersion;

    bool exifDirectoryMet = false;
};

// Thrown when a block makes the walk visit more entries than two full directories can hold
// (an IFD0 full of pointers to large sub-directories): such a block is damaged or hostile.
struct WalkTooLong : std::runtime_error {
    WalkTooLong() : std::runtime_error("TIFF walk too long") {}
};

// Reads the header at headerOffset (0-based), sets the stream's byte order from its mark and
// walks IFD0 and the EXIF sub-directory into values. blockEnd (0-based, exclusive) is where the
// block's bytes end in the stream: no text is read past it.
void walkTiffBlock(ByteStream& stream, qint64 headerOffset, qint64 blockEnd, ExifValues& values);

} // namespace metadata
