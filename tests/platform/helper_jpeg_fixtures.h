#pragma once
// JPEG fixtures made in the tests with libjpeg itself: encoded samples in any colour space,
// header surgery, and the JFIF fields as libjpeg reads them.

#include <QByteArray>

#include <vector>

namespace fixtures {

// How the coefficients are stored: one sequential Huffman-coded scan, progressive scans, or
// arithmetic coding (sequential).
enum class JpegCoding { Baseline, Progressive, Arithmetic };

// samples: height rows of width * components bytes; colourSpace: a J_COLOR_SPACE value.
QByteArray encodeJpeg(int width, int height, int components, int colourSpace, const std::vector<uchar>& samples,
                      int quality = 90, JpegCoding coding = JpegCoding::Baseline);
// An RGB JPEG with gradients and a pattern.
QByteArray rgbJpeg(int width, int height, int quality = 90);
// Offset of the first marker segment FF `marker` before the scan, or -1.
int findMarker(const QByteArray& jpeg, uchar marker);
// Rewrites the baseline frame header's size (the rest of the file is left as it is).
bool setFrameSize(QByteArray& jpeg, int width, int height);

struct JfifInfo {
    bool sawJfif = false;
    int unit = -1;
    int xDensity = 0;
    int yDensity = 0;
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
};
JfifInfo readJfif(const QByteArray& jpeg);

} // namespace fixtures
