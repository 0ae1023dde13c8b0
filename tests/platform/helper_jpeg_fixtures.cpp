/*
 * Makes JPEG test inputs with libjpeg and inspects them. encodeJpeg compresses raw samples into
 * memory, and rgbJpeg feeds it a generated RGB pattern. findMarker walks the header segments,
 * setFrameSize patches the size in the baseline frame header that findMarker finds, and readJfif
 * decodes only the header to report what libjpeg sees. libjpeg's standard error manager is used
 * throughout, so a libjpeg error ends the process rather than returning.
 */
#include "helper_jpeg_fixtures.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace fixtures {

QByteArray encodeJpeg(int width, int height, int components, int colourSpace, const std::vector<uchar>& samples,
                      int quality, JpegCoding coding)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = J_COLOR_SPACE(colourSpace);
    // jpeg_set_defaults picks its settings from in_color_space, so the colour space must be set
    // before it. It also resets the coding choices, so those are made after it.
    jpeg_set_defaults(&info);
    // TRUE keeps every quantization value within the baseline range at any quality.
    jpeg_set_quality(&info, quality, TRUE);
    if (coding == JpegCoding::Progressive)
        jpeg_simple_progression(&info);
    // Arithmetic coding stays sequential here, because progression is only asked for in the
    // Progressive case.
    info.arith_code = coding == JpegCoding::Arithmetic;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const rows but only reads them. Row n starts n * width * components
        // bytes in, e.g. byte 60 for row 2 of a 10-pixel-wide RGB picture.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(info.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    // jpeg_mem_dest allocated the buffer with malloc, so it is freed once its bytes are copied.
    std::free(buffer);
    return out;
}

QByteArray rgbJpeg(int width, int height, int quality)
{
    std::vector<uchar> samples(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uchar* p = &samples[(size_t(y) * size_t(width) + size_t(x)) * 3];
            // Red ramps from 0 to 255 across the width and green down the height, and the max
            // keeps a one-pixel side from dividing by zero. For example, with width 5, x = 2 gives
            // 127 and x = 4 gives 255.
            p[0] = uchar(x * 255 / std::max(1, width - 1));
            p[1] = uchar(y * 255 / std::max(1, height - 1));
            p[2] = uchar((x ^ y) & 0xFF);
        }
    return encodeJpeg(width, height, 3, JCS_RGB, samples, quality);
}

int findMarker(const QByteArray& jpeg, uchar marker)
{
    // Walks the marker segments from SOI up to the start of scan.
    int i = 2;
    // Four bytes are needed to read a marker and its length.
    while (i + 4 <= jpeg.size()) {
        if (uchar(jpeg[i]) != 0xFF)
            return -1;
        const uchar m = uchar(jpeg[i + 1]);
        if (m == marker)
            return i;
        // SOS ends the walk because entropy-coded data follows it, and that data has no segment
        // lengths. Asking for DA itself still returns its offset, since the match is checked
        // first.
        if (m == 0xDA)
            return -1;
        // The big-endian length counts itself but not the two marker bytes. So an APP0 at offset 2
        // with length 16 puts the next marker at 2 + 2 + 16 = 20.
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        i += 2 + length;
    }
    return -1;
}

bool setFrameSize(QByteArray& jpeg, int width, int height)
{
    // Only a baseline (SOF0) frame header is patched. A file whose frame is of another kind, such
    // as progressive, gives false and is left untouched.
    const int sof = findMarker(jpeg, 0xC0);
    if (sof < 0)
        return false;
    // FF C0, length (2), precision (1), height (2), width (2)
    jpeg[sof + 5] = char((height >> 8) & 0xFF);
    jpeg[sof + 6] = char(height & 0xFF);
    // Each side is written big-endian in 16 bits, so only the low 16 bits of a larger value are
    // kept.
    jpeg[sof + 7] = char((width >> 8) & 0xFF);
    jpeg[sof + 8] = char(width & 0xFF);
    return true;
}

JfifInfo readJfif(const QByteArray& jpeg)
{
    JfifInfo result;
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    // Reads the markers up to the first scan only; no pixels are decoded.
    jpeg_read_header(&info, TRUE);
    result.sawJfif = info.saw_JFIF_marker;
    result.unit = info.density_unit;
    result.xDensity = info.X_density;
    result.yDensity = info.Y_density;
    result.width = int(info.image_width);
    result.height = int(info.image_height);
    result.components = info.num_components;
    result.progressive = info.progressive_mode;
    jpeg_destroy_decompress(&info);
    return result;
}

} // namespace fixtures
