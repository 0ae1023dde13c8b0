/*
 * Builds PNG files in memory with libpng for the decoder tests. encodePng sets the header, palette
 * and transparency from a PngSpec, optionally adds photo chunks through describe, then writes the
 * samples. libpng's output goes through append into a QByteArray. libpng errors are thrown by
 * onError and caught in encodePng, which then returns an empty array, and WriteStruct frees the
 * libpng structures on either path.
 */
#include "helper_png_fixtures.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <png.h>

namespace fixtures {

namespace {

// libpng needs its error function never to return, and throwing hands control back to encodePng's
// catch.
[[noreturn]] void onError(png_structp, png_const_charp message)
{
    throw std::runtime_error(message);
}

void append(png_structp png, png_bytep data, size_t length)
{
    // The io pointer is the QByteArray that encodePng gave to png_set_write_fn.
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// The chunks a photo carries beside its pixels that png_write_info writes; and one text chunk for
// png_write_end to write after the pixels.
void describe(png_structp png, png_infop info, const PngSpec& spec)
{
    png_set_sRGB_gAMA_and_cHRM(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    // Fewer significant bits than stored, as a camera's 12 bits in 16 would be.
    const auto bits = png_byte(std::max(1, (spec.colourType == PNG_COLOR_TYPE_PALETTE ? 8 : spec.bitDepth) - 2));
    png_color_8 significant{bits, bits, bits, bits, bits};
    png_set_sBIT(png, info, &significant);
    png_color_16 background{};
    png_set_bKGD(png, info, &background);
    png_set_pHYs(png, info, 15827, 15827, PNG_RESOLUTION_METER);
    png_time time{2024, 5, 17, 12, 30, 0};
    png_set_tIME(png, info, &time);
    // png_text takes non-const char pointers, hence the writable static arrays.
    static char comment[] = "Comment", title[] = "Title", author[] = "Author", english[] = "en";
    static char text[] = "A photo taken on a sunny afternoon, with a few words about it";
    std::array<png_text, 3> texts{};
    // The fields are compression, key, text, text length, iTXt length, language and translated
    // key. The tEXt and zTXt entries give a text length, while the iTXt entry gives its length in
    // the iTXt field and adds a language and a translated keyword.
    texts[0] = {PNG_TEXT_COMPRESSION_NONE, comment, text, sizeof text - 1, 0, nullptr, nullptr};
    texts[1] = {PNG_TEXT_COMPRESSION_zTXt, title, text, sizeof text - 1, 0, nullptr, nullptr};
    texts[2] = {PNG_ITXT_COMPRESSION_NONE, author, text, 0, sizeof text - 1, english, author};
    png_set_text(png, info, texts.data(), int(texts.size()));
}

// Owns the libpng write and info structures. The info struct is made only when the write struct
// was, and the destructor frees whichever exist.
struct WriteStruct {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ~WriteStruct() { png_destroy_write_struct(&png, &info); }
};

} // namespace

// Any other value, grey and palette included, counts as one channel.
int channelsOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

QByteArray encodePng(const PngSpec& spec, const std::vector<int>& samples)
{
    const int channels = channelsOf(spec.colourType);
    // Exactly one value per channel per pixel is required; for example, a 3 x 2 RGB picture needs
    // 18. Any other count gives an empty array before libpng is touched.
    if (samples.size() != size_t(spec.width) * size_t(spec.height) * size_t(channels))
        return {};
    QByteArray out;
    try {
        WriteStruct w;
        if (!w.info)
            return {};
        // Output is collected in out, and the flush callback has nothing to do.
        png_set_write_fn(w.png, &out, append, [](png_structp) {});
        png_set_benign_errors(w.png, 1); // palette indexes beyond the palette are written as asked
        // Warnings are dropped, and so are the benign errors turned into warnings above.
        png_set_error_fn(w.png, nullptr, onError, [](png_structp, png_const_charp) {});
        png_set_IHDR(w.png, w.info, png_uint_32(spec.width), png_uint_32(spec.height), spec.bitDepth, spec.colourType,
                     spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        std::vector<png_color> palette;
        // PLTE stores only red, green and blue, so each colour's alpha is left out here.
        for (const QRgb c : spec.palette)
            palette.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
        if (!palette.empty())
            png_set_PLTE(w.png, w.info, palette.data(), int(palette.size()));
        std::vector<png_byte> alphas(spec.paletteAlphas.begin(), spec.paletteAlphas.end());
        if (!alphas.empty())
            png_set_tRNS(w.png, w.info, alphas.data(), int(alphas.size()), nullptr);
        if (!spec.transparent.empty()) {
            png_color_16 colour{};
            // A grey picture uses the first value. With three values the red, green and blue
            // fields are filled too, for an RGB picture.
            colour.gray = png_uint_16(spec.transparent[0]);
            if (spec.transparent.size() == 3) {
                colour.red = png_uint_16(spec.transparent[0]);
                colour.green = png_uint_16(spec.transparent[1]);
                colour.blue = png_uint_16(spec.transparent[2]);
            }
            png_set_tRNS(w.png, w.info, nullptr, 0, &colour);
        }
        if (spec.described)
            describe(w.png, w.info, spec);
        // Every chunk set so far is written before the image data.
        png_write_info(w.png, w.info);
        if (spec.bitDepth < 8)
            png_set_packing(w.png); // one sample a byte in, packed in the file

        // Samples of 16 bits are stored most significant byte first.
        const size_t bytes = spec.bitDepth == 16 ? 2 : 1;
        // For example, width 3 RGB at 16 bits gives 3 * 3 * 2 = 18 bytes a row.
        const size_t rowBytes = size_t(spec.width) * size_t(channels) * bytes;
        std::vector<png_byte> pixels(rowBytes * size_t(spec.height));
        for (size_t i = 0; i < samples.size(); ++i) {
            if (bytes == 2) {
                pixels[2 * i] = png_byte(samples[i] >> 8);
                pixels[2 * i + 1] = png_byte(samples[i] & 0xFF);
            } else {
                pixels[i] = png_byte(samples[i]);
            }
        }
        std::vector<png_bytep> rows;
        for (int y = 0; y < spec.height; ++y)
            rows.push_back(pixels.data() + size_t(y) * rowBytes);
        // png_write_image sets up interlace handling itself, so Adam7 passes are made from these
        // full rows.
        png_write_image(w.png, rows.data());
        if (spec.described) {
            static char key[] = "Comment", after[] = "Written after the pixels";
            png_text text{PNG_TEXT_COMPRESSION_NONE, key, after, sizeof after - 1, 0, nullptr, nullptr};
            // Because this text is set after the image data, png_write_end writes it after the
            // pixels.
            png_set_text(w.png, w.info, &text, 1);
        }
        png_write_end(w.png, w.info);
    } catch (const std::runtime_error&) {
        // Any libpng error lands here, e.g. a bit depth the colour type forbids, and gives an
        // empty array. WriteStruct has already been destroyed by the unwinding.
        return {};
    }
    return out;
}

} // namespace fixtures
