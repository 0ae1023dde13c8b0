/*
 * Builds the shared fixtures of the engine tests: synthetic photos (seeded noise or four solid
 * quadrants), JPEG bytes with an EXIF orientation block spliced in after the SOI and any JFIF APP0
 * segment, the print assets, and a fixed module state. installPrintAssets resets the resource
 * cache and engine globals, points the application bundle at the build tree's bundle or a scratch
 * one, prepares the engine and keeps the print pictures. resetForTest later restores those kept
 * pictures, together with default settings and a seeded random source, so it relies on
 * installPrintAssets having run first. waitForEngine pumps the event loop until the engine stops
 * running.
 */
#include "helper_engine.h"
#include "image_bytes.h"

#include "common/resources/resources.h"
#include "common/state/state.h"
#include "engine/data_package.h"
#include "engine/vexa_engine.h"
#include "platform/desktop/folder_item.h"
#include "platform/desktop/special_folders.h"
#include "print_pictures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace enginetest {

QImage noiseImage(QSize size, uint32_t seed)
{
    QImage image(size, QImage::Format_RGB32);
    // The generator is seeded, so one seed always gives the same picture; each pixel takes exactly
    // one draw, in row order.
    std::mt19937 random(seed);
    for (int y = 0; y < size.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // Red is a horizontal ramp plus the low six bits of the draw (0 to 63), masked to a
            // byte. At x 100 of width 200 that is 127 plus at most 63. Green does the same
            // vertically with the next six bits, and blue is noise alone.
            const uint32_t v = random();
            // A gentle gradient under the noise, so the photo is not pure static.
            line[x] = qRgb((x * 255 / std::max(1, size.width()) + (v & 63)) & 255,
                           (y * 255 / std::max(1, size.height()) + ((v >> 8) & 63)) & 255, (v >> 16) & 255);
        }
    }
    return image;
}

QColor quadrantColour(int quadrant)
{
    static const QColor colours[4] = {QColor(220, 20, 20), QColor(20, 200, 20), QColor(20, 20, 220),
                                      QColor(230, 230, 20)};
    // The mask folds any integer into 0 to 3, so 5 gives green (1) and -1 gives yellow (3).
    return colours[quadrant & 3];
}

QImage quadrantImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // With an odd size the right and bottom quadrants take the extra pixel: a width of 5 gives 2
    // columns on the left and 3 on the right.
    const int hw = size.width() / 2;
    const int hh = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, hw, hh, quadrantColour(0));
    painter.fillRect(hw, 0, size.width() - hw, hh, quadrantColour(1));
    painter.fillRect(0, hh, hw, size.height() - hh, quadrantColour(2));
    painter.fillRect(hw, hh, size.width() - hw, size.height() - hh, quadrantColour(3));
    return image;
}

namespace {

QByteArray exifBlock(int orientation, ExifLayout layout)
{
    // APP1 "Exif": a big-endian TIFF header, IFD0 with the Orientation and the pointer to the
    // EXIF sub-IFD, and that sub-IFD with the EXIF version; or IFD0 with the Orientation alone.
    const bool subDirectory = layout == ExifLayout::WithSubDirectory;
    QByteArray tiff = QByteArray::fromHex("4D4D002A00000008");   // MM, 42, IFD0 at 8
    tiff += QByteArray::fromHex(subDirectory ? "0002" : "0001"); // entries
    tiff += QByteArray::fromHex("011200030000000100");           // Orientation, SHORT, 1
    tiff += char(orientation);
    tiff += QByteArray::fromHex("0000");
    if (subDirectory)
        tiff += QByteArray::fromHex("876900040000000100000026"); // EXIF sub-IFD at 38
    tiff += QByteArray::fromHex("00000000");                     // no next IFD
    if (subDirectory) {
        tiff += QByteArray::fromHex("0001"); // sub-IFD: one entry
        tiff += QByteArray::fromHex("9000000700000004") + QByteArray("0220");
        tiff += QByteArray::fromHex("00000000");
    }
    QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The JPEG segment length counts its own two length bytes but not the FFE1 marker, hence the
    // added 2.
    const int length = int(payload.size()) + 2;
    QByteArray segment = QByteArray::fromHex("FFE1");
    segment += char((length >> 8) & 0xFF);
    segment += char(length & 0xFF);
    return segment + payload;
}

} // namespace

QByteArray jpegBytes(const QImage& image, int quality, int exifOrientation, ExifLayout layout)
{
    QByteArray bytes = testsupport::encodedImage(image, "JPEG", quality);
    // Orientation 0 (the default) or any value below 1 leaves the encoder's bytes untouched. The
    // size check keeps the reads of bytes 2 to 5 in range.
    if (exifOrientation < 1 || bytes.size() < 6)
        return bytes;
    // After SOI and, when present, the JFIF APP0 segment.
    int at = 2;
    if (uchar(bytes[2]) == 0xFF && uchar(bytes[3]) == 0xE0)
        at = 4 + ((uchar(bytes[4]) << 8) | uchar(bytes[5]));
    bytes.insert(at, exifBlock(exifOrientation, layout));
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // False on a failed open or on a short write; true only when every byte went out.
    return file.write(bytes) == bytes.size();
}

QString writeJpeg(const QString& folder, const QString& name, const QImage& image, int exifOrientation,
                  ExifLayout layout)
{
    const QString path = QDir(folder).filePath(name);
    // The write's result is ignored, so the path is returned even when nothing was written.
    writeFile(path, jpegBytes(image, 90, exifOrientation, layout));
    return path;
}

namespace {

QByteArray pngBytes(const QImage& image)
{
    return testsupport::encodedImage(image, "PNG");
}

QImage markArt()
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 5));
    painter.drawLine(3, 3, 20, 20);
    painter.drawLine(20, 3, 3, 20);
    return image;
}

} // namespace

bool installPrintAssets(const QString& scratchFolder)
{
    // Both caches are cleared before the bundle changes, so nothing read from an earlier bundle
    // survives into this one.
    resources::resetResourceCache();
    vexaGlobal::reset();
    const QString built = QStringLiteral(KELVARA_BINARY_DIR);
    // The build tree counts only when it has both the data package and the mask picture; either
    // one missing switches to the scratch bundle.
    const bool complete = QFileInfo::exists(built + QStringLiteral("/datas")) &&
                          QFileInfo::exists(built + QStringLiteral("/Kelvara/Resources/croix-mask.jpg"));
    QString bundle = built + QStringLiteral("/Kelvara");
    if (!complete) {
        bundle = QDir(scratchFolder).filePath(QStringLiteral("Kelvara"));
        QDir().mkpath(bundle + QStringLiteral("/Resources"));
        writeFile(bundle + QStringLiteral("/Resources/croix-mask.jpg"), jpegBytes(markArt(), 95));
        // The package goes to scratchFolder/datas, beside the Kelvara bundle folder, the same
        // layout the build tree has with datas beside Kelvara.
        datasPackager::writePackage(
            QDir(scratchFolder).filePath(QStringLiteral("datas")),
            {{QStringLiteral("model-04.png"), pngBytes(testsupport::frameStandIn())},
             {QStringLiteral("vignettage-01.png"), pngBytes(testsupport::vignettingStandIn())}});
    }
    platform::setApplicationBundle(platform::FolderItem(bundle));
    vexaGlobal::prepareVexaEngine();
    // Runs after prepareVexaEngine, so what is kept is the freshly loaded set that resetForTest
    // restores.
    testsupport::keepPrintPictures();
    return complete;
}

void resetForTest(uint32_t seed)
{
    // The module state is reset before the pictures are restored and the settings defaulted; the
    // four flags below then override those defaults.
    resetModuleState();
    testsupport::restorePrintPictures();
    globals::applySettingDefaults();
    globals::gFlash = false;
    globals::gSoundEffect = false;
    globals::gAlertWindowSmall = false;
    globals::gAutoOpen = false;
    // A fresh seeded source, so the engine's draws repeat for a given seed.
    globals::g_random = std::make_unique<platform::Random>(seed);
}

bool waitForEngine(const vexaEngine& engine, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Polls rather than blocks. Each turn handles events for at most 5 ms and then sleeps 1 ms, so
    // work the worker posts to this thread still runs. On time-out the engine is left running.
    while (engine.State() != vexaEngine::kStateNotRunning) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qSleep(1);
    }
    // Steps the worker handed over have run; let their repaints settle.
    QCoreApplication::processEvents();
    return true;
}

int colourDistance(QRgb a, QRgb b)
{
    // The Chebyshev distance: qRgb(10, 20, 30) against qRgb(13, 10, 30) gives 10, from the green
    // channel.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace enginetest
