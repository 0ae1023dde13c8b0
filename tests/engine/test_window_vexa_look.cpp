// What a print window looks like: grabbed at a few levels, with and without tilt. The card shows
// (paper brown at level 0, the photo at level 400 with the red mark), the rest of the window is
// see-through. With KELVARA_GRAB_DIR set, the grabs are saved there as PNG files to look at.

#include "helper_engine.h"

#include "common/state/state.h"
#include "engine/vexa_engine.h"
#include "engine/window_vexa.h"
#include "fake_desktop.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

class TestWindowVexaLook : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::optional<testsupport::ScopedFakeDesktop> m_desktop;

    // The window as the desktop shows it: its see-through image laid over grey.
    static QImage onDesktop(const WindowVexa& window)
    {
        QImage desktop(window.size(), QImage::Format_RGB32);
        desktop.fill(QColor(128, 128, 128));
        QPainter painter(&desktop);
        painter.drawImage(desktop.rect(), window.shapeImage());
        return desktop;
    }

    static void keep(const QImage& image, const QString& name)
    {
        const QByteArray folder = qgetenv("KELVARA_GRAB_DIR");
        if (!folder.isEmpty())
            image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        enginetest::installPrintAssets(m_dir.filePath(QStringLiteral("bundle")));
    }

    void looks_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::newRow("no tilt") << 0;
        QTest::newRow("tilt up to 45") << 90;
    }

    void looks()
    {
        QFETCH(int, rotation);
        m_desktop.emplace();
        enginetest::resetForTest(rotation == 0 ? 3 : 11);
        globals::gThumbRotation = rotation;
        const QString path = enginetest::writeJpeg(m_dir.path(), QStringLiteral("look%1.jpg").arg(rotation),
                                                   enginetest::quadrantImage(QSize(1600, 1300)));
        WindowVexa window{platform::FolderItem(path), platform::Picture()};
        QVERIFY(enginetest::waitForEngine(*window.vexaThread));
        window.timer_tempo.setMode(platform::Timer::ModeOff);
        const int degree = window.vexaThread->prepared().degree;

        for (int level : {0, 100, 200, 400}) {
            window.numero_de_vexa = level;
            window.changeBackground();
            const QImage seen = onDesktop(window);
            keep(seen, QStringLiteral("print-tilt%1-level%2.png").arg(degree).arg(level));
            keep(window.grab().toImage(), QStringLiteral("print-tilt%1-level%2-grab.png").arg(degree).arg(level));
            if (QGuiApplication::platformName() == QLatin1String("xcb") &&
                !qEnvironmentVariableIsEmpty("KELVARA_GRAB_DIR")) {
                // On a real display: the screen itself, with whatever the window manager made of it.
                QTest::qWait(300);
                if (QScreen* screen = QGuiApplication::primaryScreen())
                    keep(screen->grabWindow(0).toImage(),
                         QStringLiteral("screen-tilt%1-level%2.png").arg(degree).arg(level));
            }
            // The window's far corner is see-through; the card's middle is not.
            QCOMPARE(seen.pixel(249, 249), qRgb(128, 128, 128));
            QCOMPARE(qAlpha(window.shapeImage().pixel(249, 249)), 0);
            const QRgb middle =
                window.shapeImage().pixel(window.vexaThread->prepared().VignetteZorvikMask.width() / 2 - 50,
                                          window.vexaThread->prepared().VignetteZorvikMask.height() / 2 - 40);
            QCOMPARE(qAlpha(middle), 255);
            if (level == 0 && degree == 0)
                QCOMPARE(seen.pixel(75, 77), qRgb(142, 94, 29));
        }
        QCOMPARE(window.vexaThread->prepared().VignetteZorvikMask.size(), QSize(250, 250));
        resetModuleState();
        m_desktop.reset();
    }

    void tiltedEdgeShowsTheCardsOwnColour_data()
    {
        QTest::addColumn<QColor>("under");
        QTest::newRow("grey desktop") << QColor(128, 128, 128);
        QTest::newRow("light desktop") << QColor(200, 200, 200);
        QTest::newRow("another print's card") << QColor(243, 239, 230);
        QTest::newRow("dark desktop") << QColor(30, 30, 30);
    }

    void tiltedEdgeShowsTheCardsOwnColour()
    {
        // Each partly shown pixel of the card's edge, over what lies under the window, must be the
        // card's colour next to it at that pixel's opacity: no darker seam around a tilted card.
        QFETCH(QColor, under);
        m_desktop.emplace();
        enginetest::resetForTest(5);
        globals::gThumbRotation = 40;
        const QString path = enginetest::writeJpeg(m_dir.path(), QStringLiteral("edge.jpg"),
                                                   enginetest::quadrantImage(QSize(1600, 1300)));
        WindowVexa window{platform::FolderItem(path), platform::Picture()};
        QVERIFY(enginetest::waitForEngine(*window.vexaThread));
        window.timer_tempo.setMode(platform::Timer::ModeOff);
        QVERIFY(std::abs(window.vexaThread->prepared().degree) >= 10);

        QImage desktop(window.size(), QImage::Format_RGB32);
        desktop.fill(under);
        QPainter(&desktop).drawImage(0, 0, window.shapeImage());
        keep(desktop, QStringLiteral("edge-tilt%1-over-%2.png")
                          .arg(window.vexaThread->prepared().degree)
                          .arg(under.name().mid(1)));

        const QImage& shape = window.shapeImage();
        int edgePixels = 0;
        int worst = 0;
        QPoint worstAt;
        for (int y = 2; y < shape.height() - 2; ++y)
            for (int x = 2; x < shape.width() - 2; ++x) {
                const int a = qAlpha(shape.pixel(x, y));
                if (a < 32 || a > 223)
                    continue;
                // The card beside it: the fully shown pixels around it.
                int r = 0, g = 0, b = 0, n = 0;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const QRgb p = shape.pixel(x + dx, y + dy);
                        if (qAlpha(p) == 255) {
                            r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
                        }
                    }
                if (n == 0)
                    continue;
                const auto over = [&](int cardSum, int below) { return (cardSum / n * a + below * (255 - a)) / 255; };
                const QRgb expected = qRgb(over(r, under.red()), over(g, under.green()), over(b, under.blue()));
                const int off = enginetest::colourDistance(desktop.pixel(x, y), expected);
                ++edgePixels;
                if (off > worst) {
                    worst = off;
                    worstAt = QPoint(x, y);
                }
            }
        QVERIFY(edgePixels > 100);
        QVERIFY2(worst <= 8,
                 qPrintable(QStringLiteral("%1 off at %2,%3").arg(worst).arg(worstAt.x()).arg(worstAt.y())));
        resetModuleState();
        m_desktop.reset();
    }
};

QTEST_MAIN(TestWindowVexaLook)
#include "test_window_vexa_look.moc"
