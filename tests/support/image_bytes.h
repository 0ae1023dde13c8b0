#pragma once
// A picture encoded in memory (test fixtures: files written by the test, package entries).

#include <QByteArray>
#include <QImage>

namespace testsupport {

// The image encoded as "PNG", "JPEG" and so on; quality -1 is the encoder's default.
QByteArray encodedImage(const QImage& image, const char* format, int quality = -1);

} // namespace testsupport
