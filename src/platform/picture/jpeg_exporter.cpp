/*
 * Encodes the exporter's Picture as JPEG bytes in memory with libjpeg, and for Export hands those
 * bytes to replaceFile. A local Compressor owns libjpeg's compression state and the malloc'd
 * output buffer, and installs the shared handlers so that a fatal libjpeg error throws
 * jpeg::Failure. exportToBytes catches that exception and turns it into ErrorCode and Event_Error,
 * while warnings and trace messages reach Event_Warning and Event_Info through the report
 * callback. Export runs exportToBytes first and writes only when it succeeded.
 */
#include "platform/picture/jpeg_exporter.h"

#include "platform/base/file_writing.h"
#include "platform/picture/jpeg_common.h"
#include "platform/picture/picture_pixels.h"

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include <jerror.h>

namespace platform {

namespace {

class Compressor {
public:
    jpeg_compress_struct info{};
    jpeg::ErrorManager errors;
    unsigned char* buffer = nullptr; // libjpeg's memory destination, malloc'd
    unsigned long size = 0;

    Compressor()
    {
        // The error manager must be in place before jpeg_create_compress, because creation already
        // reports failures through info.err.
        info.err = jpeg::install(errors);
        jpeg_create_compress(&info);
        info.client_data = &errors;
    }
    ~Compressor()
    {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
};

// Rounds the resolution and clamps it to the JFIF range, for example 72.4 gives 72, 0 gives 1 and
// 100000 gives 65535.
UINT16 density(double value)
{
    const long v = std::lround(value);
    return UINT16(std::clamp<long>(v, 1, 65535));
}

} // namespace

bool JPEGExporterMBS::exportToBytes(QByteArray& out)
{
    ErrorCode = 0;
    out.clear();
    const platform::Picture picture = pixels::normalised(Picture);
    if (picture.isNull()) {
        ErrorCode = kNoPicture;
        Event_Error(QStringLiteral("No picture to export"));
        return false;
    }
    try {
        Compressor c;
        c.errors.report = [this](int level, int code, const QString& text) {
            if (level < 0)
                Event_Warning(text);
            else
                Event_Info(text, code);
        };
        // libjpeg allocates c.buffer itself and sets c.size at finish. The destructor frees it on
        // both the success and the throwing path, so the bytes must be copied into out while c
        // still lives.
        jpeg_mem_dest(&c.info, &c.buffer, &c.size);
        c.info.image_width = JDIMENSION(picture.width());
        c.info.image_height = JDIMENSION(picture.height());
        c.info.input_components = 4;
        // With four components, libjpeg skips the fourth byte of each pixel, so the ignored alpha
        // byte never reaches the file.
        c.info.in_color_space = JCS_EXT_BGRX; // the bytes of Format_RGB32
        jpeg_set_defaults(&c.info);
        jpeg_set_quality(&c.info, std::clamp(Quality, 0, 100), TRUE);
        c.info.write_JFIF_header = TRUE;
        // An out-of-range unit is pinned to the nearest valid one, for example 5 gives 2 (per cm).
        c.info.density_unit = UINT8(std::clamp(ResolutionUnit, 0, 2));
        c.info.X_density = density(HorizontalResolution);
        c.info.Y_density = density(VerticalResolution);
        jpeg_start_compress(&c.info, TRUE);
        while (c.info.next_scanline < c.info.image_height) {
            // libjpeg only reads the rows it is given.
            JSAMPROW row = const_cast<JSAMPROW>(picture.image.constScanLine(int(c.info.next_scanline)));
            jpeg_write_scanlines(&c.info, &row, 1);
        }
        jpeg_finish_compress(&c.info);
        out = QByteArray(reinterpret_cast<const char*>(c.buffer), qsizetype(c.size));
        return true;
    } catch (const jpeg::Failure& failure) {
        // A message code of 0 becomes 1, so ErrorCode is never 0 after a failure.
        ErrorCode = failure.code != 0 ? failure.code : 1;
        Event_Error(failure.message);
    } catch (const std::bad_alloc&) {
        ErrorCode = JERR_OUT_OF_MEMORY;
        Event_Error(QStringLiteral("Insufficient memory"));
    }
    out.clear();
    return false;
}

void JPEGExporterMBS::Export()
{
    QByteArray bytes;
    if (!exportToBytes(bytes))
        return;
    // An empty File gives a reason without calling replaceFile. Otherwise an empty reason from
    // replaceFile means the write succeeded.
    const QString reason = File.isEmpty() ? QStringLiteral("No file to write") : replaceFile(File, bytes);
    if (reason.isEmpty())
        return;
    ErrorCode = kCannotWrite;
    Event_Error(cannotWrite(File, reason));
}

} // namespace platform
