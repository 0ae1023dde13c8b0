#pragma once
// A picture encoded in memory (test fixtures: files written by the test, package entries).

#include <QByteArray>
#include <QImage>

namespace testsupport {

// The image encoded as "PNG", "JPEG" and so on; quality -1 is the encoder's default.
QByteArray encodedImage(const QImage& image, const char* format, int quality = -1);

// The image as PNG, but with a header that claims width x height (and a checksum that matches the
// claim): a reader believes the size until it meets the data, as with a decompression bomb.
QByteArray pngClaimingSize(const QImage& image, quint32 width, quint32 height);

// The PNG with a text chunk right after its header whose checksum is wrong: a reader drops the
// chunk with a warning and still decodes the picture.
QByteArray pngWithDamagedText(const QByteArray& png);

} // namespace testsupport
