/*
 * Supplies print pictures for tests: two generated images sized like the print, and a loader that
 * sets the application bundle and tries the data package, falling back to the generated images.
 * Whatever is in place gets copied into a static package that outlives module-state resets, so
 * restorePrintPictures can copy it back after each reset.
 */
#include "print_pictures.h"

#include "common/resources/resources.h"
#include "common/state/state.h"
#include "engine/data_package.h"
#include "engine/print_geometry.h"
#include "platform/desktop/folder_item.h"
#include "platform/desktop/special_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace testsupport {

namespace {

constexpr int kPictureWidth = 1400;
constexpr int kPictureHeight = 1700;

// What installPrintPictures or keepPrintPictures saw; a reset of the module state empties it there.
ModuleState::DataPackage& kept()
{
    static ModuleState::DataPackage package;
    return package;
}

} // namespace

QImage frameStandIn()
{
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_ARGB32);
    image.fill(QColor(238, 234, 224));
    QPainter painter(&image);
    // Source mode writes the transparency over the fill; the default blending would leave the
    // window opaque.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(printGeometry::kPhotoWindow, Qt::transparent);
    return image;
}

QImage vignettingStandIn()
{
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_ARGB32);
    const double halfWidth = printGeometry::kPhotoWidth / 2.0, halfHeight = printGeometry::kPhotoHeight / 2.0;
    const double cx = printGeometry::kPhotoLeft + halfWidth, cy = printGeometry::kPhotoTop + halfHeight;
    const double reach = std::hypot(halfWidth, halfHeight);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Distance from the window's centre as a fraction of its half-diagonal, capped at 1
            // beyond the corners. A d below 0.6 stays white, d = 0.8 gives 255 - 0.5 * 127 = 191,
            // and d = 1 gives 128.
            const double d = std::min(1.0, std::hypot(x - cx, y - cy) / reach);
            const int v = d < 0.6 ? 255 : int(255 - (d - 0.6) / 0.4 * 127);
            line[x] = qRgba(v, v, v, 255);
        }
    }
    return image;
}

void useStandInPrintPictures()
{
    vexaGlobal::gVexaMask = platform::PngPicture{frameStandIn()};
    vexaGlobal::gVexaVignettage = platform::PngPicture{vignettingStandIn()};
}

bool installPrintPictures(const QString& bundleFolder)
{
    const QString bundle = QDir(bundleFolder).absolutePath();
    vexaGlobal::reset();
    resources::resetResourceCache();
    platform::setApplicationBundle(platform::FolderItem(bundle));
    // The data package is looked for as a datas folder beside the bundle, in its parent folder.
    if (QFileInfo::exists(QFileInfo(bundle).absolutePath() + QStringLiteral("/datas"))) {
        vexaGlobal::prepareVexaEngine();
        if (!vexaGlobal::gVexaMask.isNull() && !vexaGlobal::gVexaVignettage.isNull()) {
            keepPrintPictures();
            return true;
        }
    }
    useStandInPrintPictures();
    keepPrintPictures();
    return false;
}

void keepPrintPictures()
{
    kept() = moduleState().dataPackage;
}

void restorePrintPictures()
{
    moduleState().dataPackage = kept();
}

} // namespace testsupport
