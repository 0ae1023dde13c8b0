// The vignetting the build ships, seen on saved prints: a flat grey photo composed at the full
// level keeps its middle with either setting, while "lite" darkens the far corners of the photo
// window visibly and "strong" much more. With KELVARA_GRAB_DIR set, the two prints are saved
// there side by side to look at.

#include "engine/data_package.h"
#include "engine/print_composer.h"
#include "engine/print_geometry.h"
#include "fake_desktop.h"
#include "print_pictures.h"

#include <QDir>
#include <QPainter>
#include <QTest>

namespace {

constexpr int kFlatGrey = 128;

// The mean luminance of a square of `side` pixels at (x, y).
double luminance(const QImage& image, int x, int y, int side)
{
    double sum = 0;
    for (int j = y; j < y + side; ++j)
        for (int i = x; i < x + side; ++i)
            sum += qGray(image.pixel(i, j));
    return sum / (side * side);
}

} // namespace

class TestPrintVignetting : public QObject {
    Q_OBJECT

    testsupport::ScopedFakeDesktop m_desktop;

    static QImage composed(int vignettingValue)
    {
        compose::PreparedPrint print;
        print.gOriginal = platform::Picture::filled(printGeometry::kPhotoWidth, printGeometry::kPhotoHeight,
                                                    QColor(kFlatGrey, kFlatGrey, kFlatGrey));
        print.gFichier = QStringLiteral("grey.jpg");
        compose::CompositionSettings settings;
        settings.vignettingValue = vignettingValue;
        const compose::PrintAssets assets{&vexaGlobal::gVexaMask, &vexaGlobal::gVexaVignettage, nullptr};
        return compose::composePrint(print, print.steps, settings, compose::StripeDraws{}, assets).image;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(testsupport::installPrintPictures(QStringLiteral(KELVARA_BINARY_DIR "/Kelvara")),
                 "the build's data package is needed: build the kelvara_assets_generated target");
    }

    void liteAndStrongAreTwoDifferentPrints()
    {
        const QImage lite = composed(0);
        const QImage strong = composed(1);
        const QByteArray folder = qgetenv("KELVARA_GRAB_DIR");
        if (!folder.isEmpty()) {
            QImage both(lite.width() * 2 + 40, lite.height(), QImage::Format_RGB32);
            both.fill(QColor(93, 109, 126));
            QPainter painter(&both);
            painter.drawImage(0, 0, lite);
            painter.drawImage(lite.width() + 40, 0, strong);
            painter.end();
            both.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("vignetting-lite-strong.png")));
        }

        // The middle of the photo window is the photo itself with either setting.
        constexpr int kSide = 24;
        const int middleX = printGeometry::kPhotoLeft + printGeometry::kPhotoWidth / 2 - kSide / 2;
        const int middleY = printGeometry::kPhotoTop + printGeometry::kPhotoHeight / 2 - kSide / 2;
        QCOMPARE(luminance(lite, middleX, middleY, kSide), double(kFlatGrey));
        QCOMPARE(luminance(strong, middleX, middleY, kSide), double(kFlatGrey));

        // Each far corner: lite at least a tenth darker than the middle, strong half to two thirds.
        const int right = printGeometry::kPhotoLeft + printGeometry::kPhotoWidth - kSide;
        const int bottom = printGeometry::kPhotoTop + printGeometry::kPhotoHeight - kSide;
        for (const QPoint corner :
             {QPoint(printGeometry::kPhotoLeft, printGeometry::kPhotoTop), QPoint(right, printGeometry::kPhotoTop),
              QPoint(printGeometry::kPhotoLeft, bottom), QPoint(right, bottom)}) {
            const double liteCorner = luminance(lite, corner.x(), corner.y(), kSide) / kFlatGrey;
            const double strongCorner = luminance(strong, corner.x(), corner.y(), kSide) / kFlatGrey;
            const QString where = QStringLiteral("corner %1,%2: lite %3, strong %4")
                                      .arg(corner.x())
                                      .arg(corner.y())
                                      .arg(liteCorner, 0, 'f', 3)
                                      .arg(strongCorner, 0, 'f', 3);
            QVERIFY2(liteCorner <= 0.9, qPrintable(where));
            QVERIFY2(strongCorner >= 0.35 && strongCorner <= 0.5, qPrintable(where));
            QVERIFY2(liteCorner - strongCorner >= 0.3, qPrintable(where));
        }
    }
};

QTEST_MAIN(TestPrintVignetting)
#include "test_print_vignetting.moc"
