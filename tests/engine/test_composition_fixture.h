#pragma once
// What the composition tests share: a small print window stand-in, frame and vignetting pictures
// made here with known pixels, the module state a save reads, and JPEG read-back helpers.

#include "common/state/state.h"
#include "engine/composition.h"
#include "engine/data_package.h"
#include "engine/print_composer.h"
#include "engine/print_geometry.h"
#include "platform/picture/picture.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace fixture {

struct TestHost final : compose::PrintWindowHost {
    QList<platform::FolderItem> saved;
    int closed = 0;
    int releases = 0;
    void setSavedFile(const platform::FolderItem& file) override { saved.append(file); }
    void closeWindow() override { ++closed; }
    void releaseDevelopment() override { ++releases; }
    QWidget* dialogParent() override { return nullptr; }
};

inline constexpr int kFrameWidth = 1400;
inline constexpr int kFrameHeight = 1700;

// A smooth, position-dependent card colour, so a misplaced frame shows.
inline QRgb cardColour(int x, int y)
{
    return qRgb(180 + x * 60 / kFrameWidth, 200, 160 + y * 80 / kFrameHeight);
}

// The print frame: an opaque card with a fully transparent photo window.
inline platform::PngPicture makeFrame()
{
    QImage img(kFrameWidth, kFrameHeight, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            line[x] = printGeometry::kPhotoWindow.contains(x, y) ? qRgba(0, 0, 0, 0) : cardColour(x, y);
        }
    }
    return platform::PngPicture{img};
}

// The vignetting picture: white, with one grey block over the photo window's top-left corner.
inline constexpr QRect kVignettedBlock(printGeometry::kPhotoLeft, printGeometry::kPhotoTop, 200, 200);
inline constexpr int kVignettedGrey = 28;
inline platform::PngPicture makeVignetting()
{
    QImage img(kFrameWidth, kFrameHeight, QImage::Format_ARGB32);
    img.fill(qRgba(255, 255, 255, 255));
    for (int y = kVignettedBlock.top(); y <= kVignettedBlock.bottom(); ++y)
        for (int x = kVignettedBlock.left(); x <= kVignettedBlock.right(); ++x)
            img.setPixel(x, y, qRgba(kVignettedGrey, kVignettedGrey, kVignettedGrey, 255));
    return platform::PngPicture{img};
}

// A photo of exactly the window's size, so the cover-resize leaves its pixels where they are.
inline platform::Picture solidPhoto(QRgb colour)
{
    return platform::Picture::filled(printGeometry::kPhotoWidth, printGeometry::kPhotoHeight, QColor::fromRgb(colour));
}

inline compose::PreparedPrint preparedPrint(const QString& name,
                                            platform::Picture photo = solidPhoto(qRgb(200, 100, 50)))
{
    compose::PreparedPrint p;
    p.gOriginal = std::move(photo);
    p.gFichier = name;
    return p;
}

// The module state of a save into `folder`, with every effect off.
inline void setUpState(const QString& folder, uint32_t seed = 1234)
{
    resetModuleState();
    globals::gDefaultSaveState = false;
    globals::gDefaultSavefolder = platform::FolderItem(folder);
    globals::g_random = std::make_unique<platform::Random>(seed);
    globals::gBlur = false;
    globals::gVignettingValue = 1;
    globals::gNoisePaper = false;
    globals::gNoisePhoto = false;
    globals::gSoundEffect = false;
    globals::gAutoOpen = false;
    vexaGlobal::gVexaMask = makeFrame();
    vexaGlobal::gVexaVignettage = makeVignetting();
}

inline QImage readBack(const QString& path)
{
    QImage img(path);
    return img.convertToFormat(QImage::Format_RGB32);
}

// Within JPEG's error of the expected colour, channel by channel.
inline bool near(QRgb actual, QRgb expected, int tolerance = 6)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

inline QString describe(QRgb c)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

#define COMPARE_NEAR(actual, expected, tolerance)                                                                      \
    QVERIFY2(fixture::near((actual), (expected), (tolerance)),                                                         \
             qPrintable(fixture::describe(actual) + QStringLiteral(" vs ") + fixture::describe(expected)))

} // namespace fixture
