// The PNG decoder: libpng straight into the picture, with the size checked from the header before
// anything large is allocated, and only the chunks the pixels are made of read: a decode holds the
// picture and a few of libpng's rows, whatever length the file's other chunks claim. libpng's
// errors and warnings come to us and go to the picture log, never to the terminal. Every kind of
// PNG gives the pixels Qt's own PNG reader gave the program before (the test compares the two), so
// prints stay the same.
#include "platform/picture/picture.h"

#include "platform/base/swallowed.h"
#include "platform/picture/picture_log.h"

#include <QBuffer>
#include <QFile>
#include <QStringList>

#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

namespace platform {

namespace {

// What Qt's reader, which decoded PNGs before, was allowed to allocate: the largest picture at 4
// bytes a pixel and 64 MiB for its own work. Decoding holds at most the picture (every kind comes
// out at 4 bytes a pixel, 16-bit samples narrowed row by row), libpng's current and previous rows
// at the widest it takes (8 bytes a pixel: four 16-bit samples) and a pointer a row at the highest.
constexpr qint64 kMaxDecodingBytes = (kMaxDecodedPixels * 4 / (1024 * 1024) + 64) * 1024 * 1024;
static_assert(kMaxDecodedPixels * 4 + 2 * (qint64(PNG_USER_WIDTH_MAX) * 8 + 64) +
                      qint64(PNG_USER_HEIGHT_MAX) * qint64(sizeof(png_bytep)) <=
                  kMaxDecodingBytes,
              "a PNG at the size limit must decode within what Qt's reader was allowed");

// A fatal libpng error, or data that ended early: why the picture is refused.
struct Failure {
    QString message;
};

// What libpng reads from, and what it said along the way.
struct Input {
    QIODevice* device = nullptr;
    bool inEndChunks = false; // past the pixels: reading the chunks after them
    QStringList warnings;
};

Input& inputOf(png_structp png)
{
    return *static_cast<Input*>(png_get_io_ptr(png));
}

void readData(png_structp png, png_bytep data, size_t length)
{
    Input& in = inputOf(png);
    // Some writers leave out the end chunk's checksum, and Qt's reader took such files: so do we.
    if (in.inEndChunks && length == 4 && !in.device->isSequential() && in.device->size() - in.device->pos() < 4) {
        static constexpr std::array<png_byte, 4> kEndChecksum{0xAE, 0x42, 0x60, 0x82};
        std::memcpy(data, kEndChecksum.data(), kEndChecksum.size());
        in.device->seek(in.device->size());
        return;
    }
    while (length > 0) {
        const qint64 got = in.device->read(reinterpret_cast<char*>(data), qint64(length));
        if (got <= 0)
            throw Failure{got < 0 ? in.device->errorString() : QStringLiteral("data ends early")};
        data += got;
        length -= size_t(got);
    }
}

[[noreturn]] void onError(png_structp, png_const_charp message)
{
    // The structure stays valid: its owner destroys it while the exception unwinds.
    throw Failure{QStringLiteral("libpng: ") + QString::fromLatin1(message)};
}

void onWarning(png_structp png, png_const_charp message)
{
    static_cast<Input*>(png_get_error_ptr(png))->warnings << QString::fromLatin1(message);
}

// libpng's read structures, destroyed whatever way the decoding ends.
class ReadStruct {
public:
    png_structp png = nullptr;
    png_infop info = nullptr;

    explicit ReadStruct(Input& input)
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, onError, onWarning);
        if (png)
            info = png_create_info_struct(png);
        if (!info) {
            png_destroy_read_struct(&png, nullptr, nullptr);
            throw std::bad_alloc();
        }
        png_set_read_fn(png, &input, readData);
        // The files Qt's reader took (compressed with a window libpng would otherwise doubt).
        png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
        // The pixels are made of IHDR, PLTE, tRNS and IDAT alone: every other chunk (text,
        // colour profiles, palettes to suggest, calibration, ...) is skipped unread. libpng would
        // otherwise allocate and zero a buffer of the length a text, sPLT, pCAL or sCAL chunk
        // claims before reading it, only warning when that is up to 2 GB: a file of 49 bytes took
        // seconds and gigabytes before it was refused. Skipped, the claim costs nothing and the
        // file ends early.
        png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    }
    ~ReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    ReadStruct(const ReadStruct&) = delete;
    ReadStruct& operator=(const ReadStruct&) = delete;
};

// The colours of an image stored as palette indices or as greys of 8 bits or fewer, by index.
// As Qt's reader has it: an index beyond the palette shows its first colour, and a grey marked
// transparent becomes transparent black, except in two-level pictures where it keeps its colour.
std::vector<QRgb> colourTable(png_structp png, png_infop info, int colourType, int bitDepth)
{
    std::vector<QRgb> table(256, 0);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p transparent = nullptr;
    const bool hasTransparency = png_get_tRNS(png, info, &alphas, &alphaCount, &transparent) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &palette, &count);
        for (int i = 0; i < count; ++i)
            table[size_t(i)] = qRgba(palette[i].red, palette[i].green, palette[i].blue,
                                     hasTransparency && alphas && i < alphaCount ? alphas[i] : 255);
        for (int i = count; i < 256; ++i)
            table[size_t(i)] = count > 0 ? table[0] : qRgb(0, 0, 0);
        return table;
    }
    const int levels = 1 << bitDepth;
    for (int i = 0; i < levels; ++i) {
        const int c = i * 255 / (levels - 1);
        table[size_t(i)] = qRgb(c, c, c);
    }
    if (hasTransparency && transparent && transparent->gray < levels) {
        QRgb& entry = table[transparent->gray];
        entry = bitDepth == 1 ? (entry & 0x00FFFFFFu) : 0u;
    }
    return table;
}

// Reads the pixels of the image whose header `r` holds, as Qt's reader would give them in ARGB32.
QImage readPixels(ReadStruct& r)
{
    png_structp png = r.png;
    const auto width = int(png_get_image_width(png, r.info));
    const auto height = int(png_get_image_height(png, r.info));
    const int colourType = png_get_color_type(png, r.info);
    const int bitDepth = png_get_bit_depth(png, r.info);
    png_set_interlace_handling(png);

    std::vector<QRgb> table;
    if (colourType == PNG_COLOR_TYPE_PALETTE || (colourType == PNG_COLOR_TYPE_GRAY && bitDepth <= 8)) {
        // One byte per pixel, turned into colours once read.
        table = colourTable(png, r.info, colourType, bitDepth);
        png_set_packing(png);
    } else {
        // Sixteen-bit samples are narrowed row by row as they are read, each to round(v / 257) as
        // Qt's conversion narrowed them: no picture of 16-bit samples is ever held whole.
        if (bitDepth == 16)
            png_set_scale_16(png);
        png_set_expand(png);
        png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        png_set_bgr(png); // ARGB32 is B, G, R, A in memory
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
#else
        png_set_swap_alpha(png);
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
#endif
    }
    png_read_update_info(png, r.info);

    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        throw std::bad_alloc();
    // Each kind above fits its line; a row libpng would make longer must not overrun it.
    if (png_get_rowbytes(png, r.info) > size_t(image.bytesPerLine()))
        throw Failure{QStringLiteral("unexpected row length")};
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = image.scanLine(y);
    png_read_image(png, rows.data());
    inputOf(png).inEndChunks = true;
    png_read_end(png, nullptr);

    if (!table.empty()) {
        // Each row's bytes fill the start of its own line: spread from the right, in place.
        for (int y = 0; y < height; ++y) {
            const uchar* index = image.constScanLine(y);
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = width - 1; x >= 0; --x)
                out[x] = table[index[x]];
        }
    }
    return image;
}

// c' = round(255 (c / 255)^(1 / gamma)) on the colour channels; alpha is left alone.
void applyGamma(QImage& rgba, double gamma)
{
    std::array<uint, 256> lut{};
    for (int c = 0; c < 256; ++c)
        lut[size_t(c)] = uint(std::lround(255.0 * std::pow(c / 255.0, 1.0 / gamma)));
    for (int y = 0; y < rgba.height(); ++y) {
        auto* p = reinterpret_cast<QRgb*>(rgba.scanLine(y));
        for (int x = 0; x < rgba.width(); ++x)
            p[x] = (p[x] & 0xFF000000u) | (lut[qRed(p[x])] << 16) | (lut[qGreen(p[x])] << 8) | lut[qBlue(p[x])];
    }
}

// `source` names the picture in the log: its path, or nothing for bytes in memory.
PngPicture decode(QIODevice& device, double gamma, const QString& source)
{
    const qint64 size = device.size();
    Input input{&device, false, {}};
    const auto logWarnings = [&] {
        for (const QString& warning : std::as_const(input.warnings))
            logWarning("PNG", source, size, QStringLiteral("libpng: ") + warning);
    };
    const auto refuse = [&](const char* reason, const QString& detail) {
        logWarnings();
        logRefusal("PNG", source, size, reason, detail);
        return PngPicture();
    };
    try {
        ReadStruct r(input);
        try {
            png_read_info(r.png, r.info);
        } catch (const Failure& failure) {
            return refuse("no image size", failure.message);
        }
        const qint64 width = png_get_image_width(r.png, r.info);
        const qint64 height = png_get_image_height(r.png, r.info);
        // Refused before any pixel memory exists: a few bytes may claim gigapixels.
        if (width * height > kMaxDecodedPixels)
            return refuse("size out of bounds", sizeText(width, height));
        PngPicture png;
        png.rgba = readPixels(r);
        if (gamma > 0.0 && gamma != 1.0)
            applyGamma(png.rgba, gamma);
        logWarnings();
        return png;
    } catch (const Failure& failure) {
        return refuse("unreadable", failure.message);
    } catch (const std::bad_alloc&) {
        logSwallowed(lcPicture(), "PNG refused", source);
        return {};
    }
}

} // namespace

PngPicture pngFromBytes(const QByteArray& bytes, double gamma)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    return decode(buffer, gamma, {});
}

PngPicture openAsPng(const QString& path, double gamma)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logRefusal("PNG", path, file.size(), "cannot open", file.errorString());
        return {};
    }
    return decode(file, gamma, path);
}

} // namespace platform
