// The JPEG decoder: libjpeg-turbo straight into the picture's scanlines, with DCT-domain scaling
// and a size limit checked from the header before anything large is allocated.
#include "platform/picture/picture.h"

#include "platform/base/swallowed.h"
#include "platform/picture/jpeg_common.h"
#include "platform/picture/picture_log.h"
#include "platform/picture/picture_pixels.h"

#include <QFile>

#include <cstdlib>
#include <new>
#include <type_traits>
#include <vector>

#include <sys/mman.h>

#include <jerror.h>

namespace platform {

namespace {

// The decompression structure, destroyed whatever way the decoding ends.
class Decompressor {
public:
    jpeg_decompress_struct info{};
    jpeg::ErrorManager errors;

    Decompressor()
    {
        info.err = jpeg::install(errors);
        jpeg_create_decompress(&info);
        info.client_data = &errors;
    }
    ~Decompressor() { jpeg_destroy_decompress(&info); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// A decoded photo is the largest picture the program makes, and first touching that much fresh
// memory page by page costs more than decoding into it. Large buffers are therefore asked for in
// huge pages where the kernel offers them (transparent huge pages on request).
QImage allocatePicture(int width, int height)
{
    constexpr size_t kHugePage = size_t(2) << 20;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (bytes < 4 * kHugePage)
        return QImage(width, height, QImage::Format_RGB32);
    const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* data = std::aligned_alloc(kHugePage, rounded);
    if (!data)
        return {};
#ifdef MADV_HUGEPAGE
    madvise(data, rounded, MADV_HUGEPAGE);
#endif
    QImage image(
        static_cast<uchar*>(data), width, height, qsizetype(width) * 4, QImage::Format_RGB32,
        [](void* p) { std::free(p); }, data);
    if (image.isNull())
        std::free(data);
    return image;
}

// Warnings that say nothing about the picture's pixels; every other warning means damage.
bool harmlessWarning(int code)
{
    return code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC ||
           code == JWRN_EXTRANEOUS_DATA;
}

bool tooLarge(qint64 width, qint64 height)
{
    return width <= 0 || height <= 0 || width * height > kMaxDecodedPixels;
}

// The smallest DCT scale (1/8, 1/4, 3/8, 1/2 or none) whose result keeps both sides at least
// `minimum`. Leaves the chosen scale in the structure.
void chooseScale(jpeg_decompress_struct& info, QSize minimum)
{
    info.scale_num = 1;
    info.scale_denom = 1;
    if (minimum.width() <= 0 || minimum.height() <= 0)
        return;
    for (unsigned denom = 8; denom > 1; --denom) {
        info.scale_denom = denom;
        jpeg_calc_output_dimensions(&info);
        if (int(info.output_width) >= minimum.width() && int(info.output_height) >= minimum.height())
            return;
    }
    info.scale_denom = 1;
}

void readRgb(jpeg_decompress_struct& info, QImage& image)
{
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[8];
        const int start = int(info.output_scanline);
        const int count = std::min<int>(8, int(info.output_height) - start);
        for (int i = 0; i < count; ++i)
            rows[i] = image.scanLine(start + i);
        if (jpeg_read_scanlines(&info, rows, JDIMENSION(count)) == 0)
            break;
    }
}

void readCmyk(jpeg_decompress_struct& info, QImage& image)
{
    // Adobe's writers store CMYK inverted (255 is no ink); others store it plain.
    const bool inverted = info.saw_Adobe_marker;
    std::vector<JSAMPLE> line(size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW row = line.data();
        if (jpeg_read_scanlines(&info, &row, 1) == 0)
            break;
        QRgb* d = pixels::row(image, y);
        for (JDIMENSION x = 0; x < info.output_width; ++x) {
            int c = line[x * 4], m = line[x * 4 + 1], yy = line[x * 4 + 2], k = line[x * 4 + 3];
            if (!inverted) {
                c = 255 - c;
                m = 255 - m;
                yy = 255 - yy;
                k = 255 - k;
            }
            d[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
        }
    }
}

// libjpeg's source of compressed bytes over an open file, read a chunk at a time. The file may
// change while it is decoded (a copy still being written, a synced folder replacing it): a file
// that ends early then reads as a photo cut short, which libjpeg reports like any truncated
// photo, where a mapping of the file would fault the whole program.
struct FileSource {
    jpeg_source_mgr mgr{}; // first: libjpeg hands its address back to the callbacks
    QFile* file = nullptr;
    std::vector<JOCTET> buffer;
    bool readFailed = false;

    static constexpr size_t kChunk = size_t(64) << 10;

    // Reads the first chunk at once, so that the start marker can be checked before decoding.
    explicit FileSource(QFile& f) : file(&f), buffer(kChunk)
    {
        mgr.init_source = [](j_decompress_ptr) {};
        mgr.fill_input_buffer = fill;
        mgr.skip_input_data = skip;
        mgr.resync_to_restart = jpeg_resync_to_restart;
        mgr.term_source = [](j_decompress_ptr) {};
        const qint64 got = file->read(reinterpret_cast<char*>(buffer.data()), qint64(buffer.size()));
        readFailed = got < 0;
        mgr.next_input_byte = buffer.data();
        mgr.bytes_in_buffer = size_t(std::max<qint64>(got, 0));
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    static FileSource& of(j_decompress_ptr info) { return *reinterpret_cast<FileSource*>(info->src); }

    static boolean fill(j_decompress_ptr info)
    {
        FileSource& s = of(info);
        qint64 got = s.file->read(reinterpret_cast<char*>(s.buffer.data()), qint64(s.buffer.size()));
        if (got < 0)
            ERREXIT(info, JERR_FILE_READ);
        if (got == 0) {
            // As libjpeg's own sources do at the end of the data: a warning, then an end marker
            // that lets it finish what it has.
            WARNMS(info, JWRN_JPEG_EOF);
            s.buffer[0] = 0xFF;
            s.buffer[1] = JPEG_EOI;
            got = 2;
        }
        s.mgr.next_input_byte = s.buffer.data();
        s.mgr.bytes_in_buffer = size_t(got);
        return TRUE;
    }

    static void skip(j_decompress_ptr info, long count)
    {
        FileSource& s = of(info);
        while (count > 0 && size_t(count) > s.mgr.bytes_in_buffer) {
            count -= long(s.mgr.bytes_in_buffer);
            fill(info);
        }
        if (count > 0) {
            s.mgr.next_input_byte += count;
            s.mgr.bytes_in_buffer -= size_t(count);
        }
    }
};
static_assert(std::is_standard_layout_v<FileSource>);

// `attach(info)` points libjpeg at the compressed bytes, the first of them already loaded (or
// leaves no source when there are none). `size` is their number, and `source` names the picture
// in the log: its path, or nothing for bytes in memory.
template <typename Attach>
Picture decode(Attach&& attach, qint64 size, const JpegDecodeOptions& options, const QString& source)
{
    const auto refuse = [&](const char* reason, const QString& detail = {}) {
        logRefusal("JPEG", source, size, reason, detail);
        return Picture();
    };
    try {
        Decompressor d;
        d.errors.report = [&options](int level, int code, const QString& text) {
            if (level < 0 && !options.allowDamaged && !harmlessWarning(code))
                throw jpeg::Failure(code, text);
        };
        attach(d.info);
        const jpeg_source_mgr* src = d.info.src;
        if (!src || src->bytes_in_buffer < 4 || src->next_input_byte[0] != 0xFF || src->next_input_byte[1] != 0xD8)
            return refuse("no JPEG start marker");
        if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
            return refuse("no image in the data");
        // Refused before any pixel memory exists: a few bytes may claim gigapixels.
        if (tooLarge(d.info.image_width, d.info.image_height))
            return refuse("size out of bounds", sizeText(d.info.image_width, d.info.image_height));

        const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
        d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA; // BGRA bytes are Format_RGB32
        chooseScale(d.info, options.minimumSize);
        jpeg_start_decompress(&d.info);
        if (tooLarge(d.info.output_width, d.info.output_height))
            return refuse("decoded size out of bounds", sizeText(d.info.output_width, d.info.output_height));
        if (!cmyk && d.info.output_components != 4)
            return refuse("unexpected colour components", QString::number(d.info.output_components));

        QImage image = allocatePicture(int(d.info.output_width), int(d.info.output_height));
        if (image.isNull())
            throw std::bad_alloc();
        if (cmyk)
            readCmyk(d.info, image);
        else
            readRgb(d.info, image);
        // The data ran out and libjpeg could not make up the rest.
        if (d.info.output_scanline < d.info.output_height)
            return refuse(
                "data ends early",
                QStringLiteral("%1 of %2 lines decoded").arg(d.info.output_scanline).arg(d.info.output_height));
        jpeg_finish_decompress(&d.info);
        Picture p;
        p.image = std::move(image);
        return p;
    } catch (const jpeg::Failure& failure) {
        return refuse("corrupt data", failure.message);
    } catch (const std::bad_alloc&) {
        logSwallowed(lcPicture(), "JPEG refused", source);
        return {};
    }
}

} // namespace

Picture jpegFromBytes(const QByteArray& bytes, const JpegDecodeOptions& options)
{
    const auto attach = [&bytes](jpeg_decompress_struct& info) {
        if (!bytes.isEmpty())
            jpeg_mem_src(&info, reinterpret_cast<const uchar*>(bytes.constData()),
                         static_cast<unsigned long>(bytes.size()));
    };
    return decode(attach, bytes.size(), options, {});
}

Picture openAsJpeg(const QString& path, const JpegDecodeOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logRefusal("JPEG", path, file.size(), "cannot open", file.errorString());
        return {};
    }
    const qint64 size = file.size();
    if (size <= 0) {
        logRefusal("JPEG", path, size, "empty file");
        return {};
    }
    if (options.opened)
        options.opened();
    FileSource input(file);
    if (input.readFailed) {
        logRefusal("JPEG", path, size, "cannot read", file.errorString());
        return {};
    }
    return decode([&input](jpeg_decompress_struct& info) { info.src = &input.mgr; }, size, options, path);
}

} // namespace platform
