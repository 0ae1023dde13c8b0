// The development frames and the window's shape: 401 frames, paper at level 0, the tinted photo
// and the red mark at level 400, a shape that shows exactly the turned card, frames made on
// demand that are the same every time and from several threads at once, and their release after
// the final save.

#include "helper_engine.h"

#include "common/resources/resources.h"
#include "common/state/state.h"
#include "engine/frames.h"
#include "engine/resizer.h"
#include "engine/vexa_engine.h"
#include "engine/window_vexa.h"
#include "fake_desktop.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using enginetest::colourDistance;

class TestVexaEngineFrames : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::optional<testsupport::ScopedFakeDesktop> m_desktop;
    std::unique_ptr<WindowVexa> m_window; // a print at tilt 0

    vexaEngine& engine() { return *m_window->vexaThread; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        enginetest::installPrintAssets(m_dir.filePath(QStringLiteral("bundle")));
        m_desktop.emplace();
        enginetest::resetForTest(42);
        globals::gThumbRotation = 0;
        const QString path = enginetest::writeJpeg(m_dir.path(), QStringLiteral("photo.jpg"),
                                                   enginetest::noiseImage(QSize(1400, 1300), 11));
        m_window = std::make_unique<WindowVexa>(platform::FolderItem(path), platform::Picture());
        QVERIFY(enginetest::waitForEngine(engine()));
        QCOMPARE(engine().prepared().degree, 0);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        resetModuleState();
        m_desktop.reset();
    }

    void exactly401Frames()
    {
        QCOMPARE(engine().prepared().VignetteZorvik.count(), 401);
        QVERIFY(engine().prepared().VignetteZorvik[-1].isNull());
        QVERIFY(engine().prepared().VignetteZorvik[401].isNull());
        for (int i : {0, 1, 200, 399, 400}) {
            const platform::Picture frame = engine().prepared().VignetteZorvik[i];
            QCOMPARE(frame.size(), QSize(250, 250));
        }
    }

    void levelZeroIsPlainPaper()
    {
        const platform::Picture frame = engine().prepared().VignetteZorvik[0];
        // The photo window of the card lies at (10, 10), 131 x 135; away from its rim it is paper.
        for (int y = 14; y < 10 + 135 - 4; y += 7)
            for (int x = 14; x < 10 + 131 - 4; x += 7)
                QCOMPARE(frame.image.pixel(x, y), QColor(142, 94, 29).rgb());
        // Outside the card the frame is white (the shape hides it).
        QCOMPARE(frame.image.pixel(200, 220), qRgb(255, 255, 255));
    }

    void lastLevelShowsTheTintedPhoto()
    {
        const platform::Picture thumbnail = globals::globalResizePicture2(
            engine().prepared().gOriginal, 131, 135, Qt::black, false, false, true, true, 0, Qt::black);
        const platform::Picture tinted = platform::ChangeContrastMBS(
            thumbnail, engine().prepared().colorR, engine().prepared().colorG, engine().prepared().colorB);
        const platform::Picture frame = engine().prepared().VignetteZorvik[400];
        // In the middle of the photo the vignetting leaves it as it is.
        for (int y = 50; y < 100; y += 5)
            for (int x = 45; x < 85; x += 5)
                QVERIFY2(colourDistance(frame.image.pixel(10 + x, 10 + y), tinted.image.pixel(x, y)) <= 1,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // Half-way the photo is half emerged from the paper.
        const platform::Picture half = engine().prepared().VignetteZorvik[200];
        const QRgb p = half.image.pixel(10 + 65, 10 + 67);
        const QRgb t = tinted.image.pixel(65, 67);
        QVERIFY(std::abs(qRed(p) - (qRed(t) + 142) / 2) <= 2);
        QVERIFY(std::abs(qGreen(p) - (qGreen(t) + 94) / 2) <= 2);
    }

    void onlyTheLastFrameCarriesTheRedMark()
    {
        const platform::Picture mark = resources::croixmask();
        QVERIFY(!mark.isNull());
        // The darkest point of the mark's shape.
        QPoint darkest;
        int lowest = 256;
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x)
                if (qGray(mark.image.pixel(x, y)) < lowest) {
                    lowest = qGray(mark.image.pixel(x, y));
                    darkest = QPoint(x, y);
                }
        QVERIFY(lowest < 64);
        const QPoint at = QPoint(100, 150) + darkest;
        const QRgb red = qRgb(190, 0, 39);
        QVERIFY(colourDistance(engine().prepared().VignetteZorvik[400].image.pixel(at), red) <= lowest + 2);
        QVERIFY(colourDistance(engine().prepared().VignetteZorvik[399].image.pixel(at), red) > 60);
        QVERIFY(colourDistance(engine().prepared().VignetteZorvik[0].image.pixel(at), red) > 60);
    }

    void framesMadeOnDemandAreTheSameEveryTime()
    {
        const QImage first = engine().prepared().VignetteZorvik[137].image.copy();
        for (int i : {0, 400, 13, 399, 250})
            (void)engine().prepared().VignetteZorvik[i];
        QCOMPARE(engine().prepared().VignetteZorvik[137].image, first);
        // And neighbouring levels do differ.
        QVERIFY(engine().prepared().VignetteZorvik[137].image != engine().prepared().VignetteZorvik[138].image);
    }

    void framesReadFromSeveralThreadsAtOnce()
    {
        // Reading a frame changes nothing in the set: threads reading the same set at once, each
        // in its own order, get the frames a single reader gets.
        const frames::FrameSet& set = engine().prepared().VignetteZorvik;
        const std::vector<int> levels{0, 1, 137, 138, 399, 400};
        std::vector<QImage> alone;
        for (int level : levels)
            alone.push_back(set[level].image.copy());
        std::atomic<int> wrong{0};
        std::vector<std::thread> readers;
        for (size_t reader = 0; reader < 4; ++reader)
            readers.emplace_back([&, reader] {
                for (int round = 0; round < 25; ++round)
                    for (size_t k = 0; k < levels.size(); ++k) {
                        const size_t at = (k * (reader + 1) + round) % levels.size();
                        if (set[levels[at]].image != alone[at])
                            ++wrong;
                    }
            });
        for (std::thread& reader : readers)
            reader.join();
        QCOMPARE(wrong.load(), 0);
    }

    void shapeAtTiltZero()
    {
        const QImage mask = engine().prepared().VignetteZorvikMask.image;
        QCOMPARE(mask.size(), QSize(250, 250));
        for (int y = 0; y < 250; y += 3)
            for (int x = 0; x < 250; x += 3) {
                const bool card = x < 150 && y < 182;
                QCOMPARE(qGray(mask.pixel(x, y)), card ? 0 : 255);
            }
    }

    void shapeShowsExactlyTheTurnedCard_data()
    {
        QTest::addColumn<int>("degree");
        for (int d : {0, 7, 20, -20, 45, -45})
            QTest::newRow(qPrintable(QString::number(d))) << d;
    }

    void shapeShowsExactlyTheTurnedCard()
    {
        QFETCH(int, degree);
        const QImage mask = frames::makeShapeMask(degree, QSize(250, 250)).image;
        const double rad = degree * M_PI / 180.0;
        const double c = std::cos(rad), s = std::sin(rad);
        const double bw = std::ceil(150 * std::abs(c) + 182 * std::abs(s) - 1e-6);
        const double bh = std::ceil(150 * std::abs(s) + 182 * std::abs(c) - 1e-6);
        QVERIFY(bw <= 250 && bh <= 250);
        // Where a point of the card lands when the card turns counter-clockwise about its centre.
        auto land = [&](double x, double y) {
            const double dx = x - 75.0, dy = y - 91.0;
            return QPoint(int(std::floor(dx * c + dy * s + bw / 2)), int(std::floor(-dx * s + dy * c + bh / 2)));
        };
        for (double y = 3; y <= 179; y += 8)
            for (double x = 3; x <= 147; x += 8) {
                const QPoint at = land(x, y);
                QVERIFY2(qGray(mask.pixel(at)) <= 8, qPrintable(QStringLiteral("inside %1,%2").arg(x).arg(y)));
            }
        for (const QPointF outside : {QPointF(-3, 91), QPointF(153, 91), QPointF(75, -3), QPointF(75, 185),
                                      QPointF(-3, -3), QPointF(153, 185)}) {
            const QPoint at = land(outside.x(), outside.y());
            if (QRect(0, 0, 250, 250).contains(at))
                QVERIFY2(qGray(mask.pixel(at)) >= 247,
                         qPrintable(QStringLiteral("outside %1,%2").arg(outside.x()).arg(outside.y())));
        }
        int shown = 0;
        for (int y = 0; y < 250; ++y)
            for (int x = 0; x < 250; ++x)
                shown += 255 - qGray(mask.pixel(x, y));
        QVERIFY(std::abs(shown / 255.0 - 150.0 * 182.0) < 150.0 * 182.0 * 0.01);
    }

    void turnOfQuarterAndHalfIsExact()
    {
        QImage grey(3, 2, QImage::Format_Grayscale8);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                grey.scanLine(y)[x] = uchar(10 * (y * 3 + x));
        const QImage quarter = frames::Turn(QSize(3, 2), 90).turnGrey(grey, 255);
        QCOMPARE(quarter.size(), QSize(2, 3));
        // Counter-clockwise: the top right corner comes to the top left.
        QCOMPARE(int(quarter.constScanLine(0)[0]), 20);
        QCOMPARE(int(quarter.constScanLine(2)[1]), 30);
        const QImage half = frames::Turn(QSize(3, 2), 180).turnGrey(grey, 255);
        QCOMPARE(int(half.constScanLine(0)[0]), 50);
        QCOMPARE(int(half.constScanLine(1)[2]), 0);
    }

    void releaseKeepsOnlyTheLastFrame()
    {
        // Last: it changes the shared print.
        const QImage last = engine().prepared().VignetteZorvik[400].image;
        engine().releaseDevelopment();
        QCOMPARE(engine().prepared().VignetteZorvik.count(), 401);
        QVERIFY(engine().prepared().VignetteZorvik[0].isNull());
        QVERIFY(engine().prepared().VignetteZorvik[399].isNull());
        QVERIFY(!engine().prepared().VignetteZorvik[400].isNull());
        // The last frame is kept as it was made, and nothing else of the set.
        QCOMPARE(engine().prepared().VignetteZorvik[400].image, last);
        QCOMPARE(engine().prepared().VignetteZorvik.heldBytes(), last.sizeInBytes());
    }
};

QTEST_MAIN(TestVexaEngineFrames)
#include "test_vexa_engine_frames.moc"
