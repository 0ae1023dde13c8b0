// The print engine: tilt and tint draws, the enlargement rule, orientation from EXIF, refusal of
// unreadable input, the clipboard print, and the print handed over whole in the last step, each
// driven through a real print window; and the checks that keep the print to the GUI thread.

#include "helper_engine.h"

#include "common/state/state.h"
#include "engine/data_package.h"
#include "engine/frames.h"
#include "engine/vexa_engine.h"
#include "engine/window_vexa.h"
#include "fake_desktop.h"
#include "image_bytes.h"
#include "platform/base/random.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <thread>

using enginetest::colourDistance;

namespace {
// Holds the process's address space to what it maps now plus some room, so that a larger picture
// cannot be allocated, as on a machine out of memory; lifted again when it goes.
class AddressSpaceLimit {
public:
    // The constructor reads the first field of /proc/self/statm, the pages the process maps now,
    // and turns it into bytes with the page size. The soft limit becomes that amount plus room. If
    // getrlimit, the file, the parse (giving 0) or setrlimit fails, nothing stays set and isSet()
    // reports false.
    explicit AddressSpaceLimit(rlim_t room)
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (getrlimit(RLIMIT_AS, &m_old) != 0 || !statm.open(QIODevice::ReadOnly))
            return;
        const rlim_t mapped = rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
        rlimit tight = m_old;
        // std::min keeps an existing soft limit that is already tighter than mapped + room.
        tight.rlim_cur = std::min(m_old.rlim_cur, mapped + room);
        m_set = mapped > 0 && setrlimit(RLIMIT_AS, &tight) == 0;
    }
    // The saved limits are restored only when the constructor set new ones.
    ~AddressSpaceLimit()
    {
        if (m_set)
            setrlimit(RLIMIT_AS, &m_old);
    }
    // The type is not copyable, since two copies would each restore the old limit.
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;
    // Callers check this, because a failed set leaves the old limit in place and the test would
    // prove nothing.
    bool isSet() const { return m_set; }

private:
    // These are the limits found at construction, which the destructor puts back.
    rlimit m_old{};
    bool m_set = false;
};

} // namespace

// Each test runs with a fresh fake desktop, made in init and dropped in cleanup, so message and
// beep logs start empty. Photos are written into m_dir, which also holds the installed print
// assets.
class TestVexaEngine : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::optional<testsupport::ScopedFakeDesktop> m_desktop;

    // A print window for a file, first of its run, with its engine finished.
    std::unique_ptr<WindowVexa> preparedWindow(const QString& path)
    {
        // A FolderItem with the path and a null Picture makes the engine read the file. If the
        // engine does not finish, nullptr comes back, so the caller's QVERIFY(window) fails.
        auto window = std::make_unique<WindowVexa>(platform::FolderItem(path), platform::Picture());
        if (!enginetest::waitForEngine(*window->vexaThread))
            return nullptr;
        return window;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        enginetest::installPrintAssets(m_dir.filePath(QStringLiteral("bundle")));
    }

    void init()
    {
        m_desktop.emplace();
        // This is the same reset that orientationFromIfd0Only uses to begin a new run, so each
        // test's first print starts at once.
        enginetest::resetForTest(1234);
    }

    void cleanup()
    {
        resetModuleState();
        m_desktop.reset();
    }

    // For a tilt range T, the T + 1 draws k = 0..T map onto the tilts low..high. T = 41 gives 42
    // draws over the 41 tilts -20..20, so 0 comes up twice, while 40 and 90 give one draw per
    // tilt.
    void tiltRanges_data()
    {
        QTest::addColumn<int>("T");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("zeroCount"); // how many draws k give the tilt 0
        QTest::newRow("0") << 0 << 0 << 0 << 1;
        QTest::newRow("40") << 40 << -20 << 20 << 1;
        QTest::newRow("41") << 41 << -20 << 20 << 2;
        QTest::newRow("90") << 90 << -45 << 45 << 1;
    }

    void tiltRanges()
    {
        QFETCH(int, T);
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(int, zeroCount);
        std::map<int, int> ways;
        for (int k = 0; k <= T; ++k)
            ++ways[vexaEngine::tiltFor(T, k)];
        QCOMPARE(ways.begin()->first, low);
        QCOMPARE(ways.rbegin()->first, high);
        // A size of high - low + 1 means no tilt between the two ends is skipped.
        QCOMPARE(int(ways.size()), high - low + 1);
        QCOMPARE(ways[0], zeroCount);
        // Every tilt but 0 comes from exactly one draw, so any doubling lands on 0.
        for (const auto& [tilt, count] : ways)
            if (tilt != 0)
                QCOMPARE(count, 1);

        // Drawn from the seeded source, every value of the range comes up.
        platform::Random random(99);
        QSet<int> seen;
        for (int i = 0; i < 4000; ++i)
            seen.insert(vexaEngine::tiltFor(T, random.InRange(0, T)));
        QCOMPARE(int(seen.size()), high - low + 1);

        // A 150 x 182 card turned by the widest tilt still fits the 250 x 250 window.
        for (int degree : {low, high}) {
            // The turned card's bounding size is checked at both extremes, for example -45 and 45
            // for T = 90.
            const frames::Turn turn(QSize(150, 182), degree);
            QVERIFY(turn.size().width() <= 250 && turn.size().height() <= 250);
        }
    }

    void tiltAndTintAreDrawnInOrder()
    {
        // The engine draws the tilt first, then the tint, from the shared source.
        globals::gThumbRotation = 40;
        globals::g_random = std::make_unique<platform::Random>(777);
        // The engine draws from globals::g_random. mirror is a second source on the same seed 777,
        // so its first two draws replay the engine's: InRange(0, 40) for the tilt, then InRange(0,
        // 6) for the tint row. Any other order, or an extra draw before them, gives different
        // values.
        platform::Random mirror(777);
        const int expectedDegree = vexaEngine::tiltFor(40, mirror.InRange(0, 40));
        const int tintRow = mirror.InRange(0, 6);
        // These are the seven tint rows, in the order the row index picks them; tintTable checks
        // the same set.
        static const double tints[7][3] = {{-0.2, 0.0, 0.4}, {-0.2, 0.6, 0.4},  {0.4, 0.0, 0.6}, {-0.2, 0.6, -0.4},
                                           {-0.2, 0.2, 0.4}, {-0.4, 0.7, -0.1}, {0.5, -0.2, 0.4}};
        const QString path = enginetest::writeJpeg(m_dir.path(), QStringLiteral("draws.jpg"),
                                                   enginetest::noiseImage(QSize(1300, 1300), 5));
        auto window = preparedWindow(path);
        QVERIFY(window);
        QCOMPARE(window->vexaThread->prepared().degree, expectedDegree);
        QCOMPARE(window->vexaThread->prepared().colorR, tints[tintRow][0]);
        QCOMPARE(window->vexaThread->prepared().colorG, tints[tintRow][1]);
        QCOMPARE(window->vexaThread->prepared().colorB, tints[tintRow][2]);
    }

    void tintTable()
    {
        // Each of the seven rows comes up, and only those.
        QSet<QString> rows;
        for (int i = 0; i < 500; ++i) {
            // A null picture still yields a tint, because the row is drawn from the shared source.
            const vexaEngine::Tint tint = vexaEngine::analyseColor(platform::Picture());
            // QString::arg writes the double 0.0 as "0", which is why the expected strings read
            // "0" and not "0.0".
            rows.insert(QStringLiteral("%1 %2 %3").arg(tint.r).arg(tint.g).arg(tint.b));
        }
        const QSet<QString> expected{QStringLiteral("-0.2 0 0.4"),   QStringLiteral("-0.2 0.6 0.4"),
                                     QStringLiteral("0.4 0 0.6"),    QStringLiteral("-0.2 0.6 -0.4"),
                                     QStringLiteral("-0.2 0.2 0.4"), QStringLiteral("-0.4 0.7 -0.1"),
                                     QStringLiteral("0.5 -0.2 0.4")};
        QCOMPARE(rows, expected);
    }

    void enlargement_data()
    {
        // An invalid expected size means enlargedSize returns no value and the photo is left as it
        // is. The 1216 x 1251 row shows that a returned value can equal the input.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("expected"); // invalid: left alone
        // For 800 x 600: 1252 / 600 = 2.087, and 800 x 2.087 = 1669, so the height reaches the
        // print's 1252.
        QTest::newRow("800x600") << QSize(800, 600) << QSize(1669, 1252);
        QTest::newRow("600x800") << QSize(600, 800) << QSize(1216, 1621);
        QTest::newRow("1000x1000") << QSize(1000, 1000) << QSize(1252, 1252);
        QTest::newRow("3000x1000") << QSize(3000, 1000) << QSize(3756, 1252);
        QTest::newRow("1230x1240") << QSize(1230, 1240) << QSize(1216, 1225);
        QTest::newRow("1216x1252") << QSize(1216, 1252) << QSize();
        QTest::newRow("3000x2000") << QSize(3000, 2000) << QSize();
        QTest::newRow("1216x1251") << QSize(1216, 1251) << QSize(1216, 1251);
    }

    void enlargement()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, expected);
        const std::optional<QSize> target = frames::enlargedSize(size);
        // has_value must match the row's expectation before the size itself is compared.
        QCOMPARE(target.has_value(), expected.isValid());
        if (target)
            QCOMPARE(*target, expected);
    }

    void enlargementThroughTheEngine_data()
    {
        QTest::addColumn<bool>("alert");
        QTest::newRow("alert off") << false;
        QTest::newRow("alert on") << true;
    }

    // The 800 x 600 photo is enlarged to 1669 x 1252 whether or not the alert is on. The alert
    // only adds the message and one beep.
    void enlargementThroughTheEngine()
    {
        QFETCH(bool, alert);
        globals::gAlertWindowSmall = alert;
        const QString path = enginetest::writeJpeg(m_dir.path(), QStringLiteral("small.jpg"),
                                                   enginetest::noiseImage(QSize(800, 600), 3));
        auto window = preparedWindow(path);
        QVERIFY(window);
        QCOMPARE(window->vexaThread->prepared().gOriginal.size(), QSize(1669, 1252));
        const QStringList expected =
            alert
                ? QStringList{QStringLiteral("Be careful : picture too small. Final resolution will not be "
                                             "optimal. Width and height must be bigger than 1260 pixels. Good luck !")}
                : QStringList{};
        QCOMPARE((*m_desktop)->messages(), expected);
        QCOMPARE((*m_desktop)->count(testsupport::Shown::Beep), alert ? 1 : 0);
    }

    void largePhotoIsDecodedReduced()
    {
        // 2600 x 2600 halves to 1300 x 1300, which still covers the print either way round.
        const QString path = enginetest::writeJpeg(m_dir.path(), QStringLiteral("large.jpg"),
                                                   enginetest::noiseImage(QSize(2600, 2600), 8));
        auto window = preparedWindow(path);
        QVERIFY(window);
        QCOMPARE(window->vexaThread->prepared().gOriginal.size(), QSize(1300, 1300));
    }

    void orientation_data()
    {
        QTest::addColumn<int>("orientation");
        for (int n = 1; n <= 8; ++n)
            QTest::newRow(qPrintable(QStringLiteral("exif %1").arg(n))) << n;
    }

    // The 1400 x 1300 stored picture is not square, so orientations 5 to 8, which transpose, show
    // in the upright size.
    void orientation()
    {
        QFETCH(int, orientation);
        globals::gAutoRotation = true;
        const QSize stored(1400, 1300);
        const QString path = enginetest::writeJpeg(m_dir.path(), QStringLiteral("turn%1.jpg").arg(orientation),
                                                   enginetest::quadrantImage(stored), orientation);
        auto window = preparedWindow(path);
        QVERIFY(window);
        const platform::Picture& upright = window->vexaThread->prepared().gOriginal;
        const int W = stored.width(), H = stored.height();
        const bool swaps = orientation >= 5;
        QCOMPARE(upright.size(), swaps ? stored.transposed() : stored);
        // Where each stored quadrant's centre lands, as EXIF defines the orientations.
        auto land = [&](int x, int y) -> QPoint {
            switch (orientation) {
            case 2:
                return {W - 1 - x, y};
            case 3:
                return {W - 1 - x, H - 1 - y};
            case 4:
                return {x, H - 1 - y};
            case 5:
                return {y, x};
            case 6:
                // With orientation 6, the top-left quadrant's centre (350, 325) lands at (1299 -
                // 325, 350) = (974, 350) in the 1300 x 1400 upright picture.
                return {H - 1 - y, x};
            case 7:
                return {H - 1 - y, W - 1 - x};
            case 8:
                return {y, W - 1 - x};
            default:
                return {x, y};
            }
        };
        // Quadrant centres are sampled, away from the quadrant borders, and quadrant q is compared
        // with quadrantColour(q).
        const QPoint centres[4] = {{W / 4, H / 4}, {3 * W / 4, H / 4}, {W / 4, 3 * H / 4}, {3 * W / 4, 3 * H / 4}};
        for (int q = 0; q < 4; ++q) {
            const QPoint at = land(centres[q].x(), centres[q].y());
            const QRgb pixel = upright.image.pixel(at);
            // A distance under 24 allows for JPEG's colour loss.
            QVERIFY2(colourDistance(pixel, enginetest::quadrantColour(q).rgb()) < 24,
                     qPrintable(QStringLiteral("quadrant %1 at %2,%3").arg(q).arg(at.x()).arg(at.y())));
        }
    }

    void orientationFromIfd0Only()
    {
        // Edited and exported photos often keep their orientation in IFD0 with no EXIF
        // sub-directory: such a photo comes out as upright as the camera's own file.
        globals::gAutoRotation = true;
        const QImage stored = enginetest::quadrantImage(QSize(1400, 1300));
        const QString camera = enginetest::writeJpeg(m_dir.path(), QStringLiteral("camera6.jpg"), stored, 6);
        const QString edited = enginetest::writeJpeg(m_dir.path(), QStringLiteral("edited6.jpg"), stored, 6,
                                                     enginetest::ExifLayout::Ifd0Only);
        auto window = preparedWindow(camera);
        QVERIFY(window);
        const QImage upright = window->vexaThread->prepared().gOriginal.image;
        // Orientation 6 transposes the 1400 x 1300 stored picture to 1300 x 1400.
        QCOMPARE(upright.size(), QSize(1300, 1400));
        // The first window goes before the new run starts.
        window.reset();

        enginetest::resetForTest(1234); // a new run, so the next print starts at once
        globals::gAutoRotation = true;
        window = preparedWindow(edited);
        QVERIFY(window);
        // The two decodes must match pixel for pixel, not just in size.
        QCOMPARE(window->vexaThread->prepared().gOriginal.image, upright);
    }

    void orientationIgnoredWhenAutoRotationIsOff()
    {
        globals::gAutoRotation = false;
        const QString path = enginetest::writeJpeg(m_dir.path(), QStringLiteral("off.jpg"),
                                                   enginetest::quadrantImage(QSize(1400, 1300)), 6);
        auto window = preparedWindow(path);
        QVERIFY(window);
        // With auto rotation off, the stored 1400 x 1300 comes back unturned, though the file says
        // 6.
        QCOMPARE(window->vexaThread->prepared().gOriginal.size(), QSize(1400, 1300));
    }

    void pngIsReadAfterJpegFails()
    {
        QImage rgba(1300, 1300, QImage::Format_ARGB32);
        rgba.fill(QColor(10, 200, 30, 0)); // fully transparent: the alpha is dropped
        const QString path = m_dir.filePath(QStringLiteral("photo.png"));
        QVERIFY(rgba.save(path, "PNG"));
        auto window = preparedWindow(path);
        QVERIFY(window);
        QCOMPARE(window->vexaThread->prepared().gOriginal.size(), QSize(1300, 1300));
        // Despite alpha 0, the RGB is kept, within a distance of 2.
        QVERIFY(colourDistance(window->vexaThread->prepared().gOriginal.image.pixel(5, 5), qRgb(10, 200, 30)) <= 2);
    }

    void badInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("folder");
        // A readable 640 x 480 JPEG is the base that the truncated and header-only rows are cut
        // from and the bomb is patched from.
        const QByteArray jpeg = enginetest::jpegBytes(enginetest::noiseImage(QSize(640, 480), 4));
        QByteArray bomb = jpeg;
        // Claim 65000 x 65000 pixels in the frame header.
        const int sof = int(bomb.indexOf(QByteArray::fromHex("FFC0")));
        bomb[sof + 5] = char(0xFD);
        bomb[sof + 6] = char(0xE8);
        bomb[sof + 7] = char(0xFD);
        bomb[sof + 8] = char(0xE8);
        // A PNG whose header claims 100000 x 100000 RGBA pixels.
        QImage small(4, 4, QImage::Format_ARGB32);
        small.fill(QColor(10, 20, 30, 40));
        // Only the header's size is changed; the data stays that of the 4 x 4 picture.
        const QByteArray pngBomb = testsupport::pngClaimingSize(small, 100000, 100000);
        QTest::newRow("text named like a JPEG") << "notes.jpg" << QByteArray("just some text\n") << false;
        QTest::newRow("zero bytes") << "empty.jpg" << QByteArray() << false;
        QTest::newRow("truncated") << "cut.jpg" << jpeg.left(jpeg.size() / 3) << false;
        QTest::newRow("header only") << "head.jpg" << jpeg.left(20) << false;
        QTest::newRow("jpeg bomb") << "bomb.jpg" << bomb << false;
        QTest::newRow("png bomb") << "bomb.png" << pngBomb << false;
        // This row uses a directory whose name ends in .jpg.
        QTest::newRow("folder") << "folder.jpg" << QByteArray() << true;
    }

    void badInput()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        const QString path = m_dir.filePath(name);
        if (folder)
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(enginetest::writeFile(path, bytes));
        WindowVexa window{platform::FolderItem(path), platform::Picture()};
        QVERIFY(enginetest::waitForEngine(*window.vexaThread));
        // Every row is refused the same way: one beep, then the invalid-file message, and nothing
        // else in the log.
        QCOMPARE((*m_desktop)->log(),
                 (QStringList{QStringLiteral("beep"), QStringLiteral("message: Picture file invalid !")}));
        // gTotalDevelopment is 10 after a refused file, while a shown print leaves it at 9 (see
        // filePrintIsShownAndCounted); gTotalProcess is 0.
        QCOMPARE(globalsData::gTotalDevelopment, 10);
        QCOMPARE(globalsData::gTotalProcess, 0);
        QVERIFY(!window.isVisible());
        // No frames are kept from a refused file.
        QVERIFY(window.vexaThread->prepared().VignetteZorvik.isEmpty());
    }

    void earlyEndLeavesTheCountsAsFound_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<bool>("stopAtAlert");
        QTest::addColumn<QStringList>("log");
        // 3000 x 40 passes the size check but its enlargement, 93900 x 1252, needs 470 MB.
        QTest::newRow("enlargement gives no picture")
            << QSize(3000, 40) << false
            << QStringList{QStringLiteral("beep"), QStringLiteral("message: Picture file invalid !")};
        QTest::newRow("stopped at the small-picture alert")
            << QSize(300, 200) << true << QStringList{QStringLiteral("beep")};
    }

    void earlyEndLeavesTheCountsAsFound()
    {
        QFETCH(QSize, photo);
        QFETCH(bool, stopAtAlert);
        QFETCH(QStringList, log);
        globals::gAlertWindowSmall = stopAtAlert;
        const QString path =
            enginetest::writeJpeg(m_dir.path(), QStringLiteral("early.jpg"), enginetest::noiseImage(photo, 12));
        std::optional<AddressSpaceLimit> limit;
        if (!stopAtAlert) {
            // 300 << 20 bytes is 300 MiB of room above what is mapped now. That is short of the
            // 470 MB the enlargement needs, so the allocation fails.
            limit.emplace(rlim_t(300) << 20);
            // Without the limit the enlargement could succeed, and the row would test nothing.
            QVERIFY(limit->isSet());
        }
        auto window = std::make_unique<WindowVexa>(platform::FolderItem(path), platform::Picture());
        if (stopAtAlert) {
            // The program quits while the alert is up: the engine is stopped from inside it.
            (*m_desktop)->onShown = [&](const testsupport::Shown& shown) {
                if (shown.kind == testsupport::Shown::Beep) {
                    QCOMPARE(globalsData::gTotalProcess, 1);
                    window->stopEngine();
                }
            };
        }
        QVERIFY(enginetest::waitForEngine(*window->vexaThread));
        // The limit is lifted before the checks, since they allocate too.
        limit.reset();
        (*m_desktop)->onShown = nullptr;
        // Only the log's opening entries are compared with the row's log.
        QCOMPARE((*m_desktop)->log().mid(0, log.size()), log);
        // Both ways, the counters end at 0 and 10, as for a refused file.
        QCOMPARE(globalsData::gTotalProcess, 0);
        QCOMPARE(globalsData::gTotalDevelopment, 10);
        QVERIFY(!window->isVisible());
        QVERIFY(window->vexaThread->prepared().VignetteZorvik.isEmpty());
    }

    void noFileNorPicture()
    {
        WindowVexa window{platform::FolderItem(), platform::Picture()};
        // With neither a path nor a picture the engine is not opened. The error is shown from the
        // constructor, the state stays not running, and no current print is set (-1).
        QCOMPARE((*m_desktop)->messages(), QStringList{QStringLiteral("Error : 'Open vexaThread' failed")});
        QCOMPARE(window.vexaThread->State(), vexaEngine::kStateNotRunning);
        QCOMPARE(globalsData::gCurrentProcess, -1);
        // Run anyway, the engine has nothing to work on.
        window.vexaThread->Run();
        QVERIFY(enginetest::waitForEngine(*window.vexaThread));
        // Running it anyway ends with the no-path error and no beep.
        QCOMPARE((*m_desktop)->messages().last(), QStringLiteral("Error #18 : no path"));
        QCOMPARE((*m_desktop)->count(testsupport::Shown::Beep), 0);
    }

    void clipboardPrint()
    {
        globals::gAutoRotation = true;
        // 640 x 480 is enlarged by 1252 / 480 = 2.608, and 640 x 2.608 = 1669, which gives the
        // 1669 x 1252 checked below.
        const platform::Picture picture(enginetest::noiseImage(QSize(640, 480), 6));
        WindowVexa window{platform::FolderItem(), picture};
        QVERIFY(enginetest::waitForEngine(*window.vexaThread));
        QCOMPARE(window.vexaThread->prepared().gFichier, QStringLiteral("Clipboard"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Clipboard"));
        QCOMPARE(window.vexaThread->prepared().gOriginal.size(), QSize(1669, 1252)); // enlarged, never turned
        QCOMPARE(globalsData::gTotalDevelopment, 9);
        QCOMPARE(globalsData::gTotalProcess, 0);
        QVERIFY(window.isVisible());
        // A shown print runs its timer repeatedly, every 500 ms.
        QCOMPARE(window.timer_tempo.mode(), int(platform::Timer::ModeMultiple));
        QCOMPARE(window.timer_tempo.period(), 500);
    }

    // The print window's title is the photo's file name as written, whatever it looks like: Qt
    // would take a "[*]" in it for the place of the unsaved-changes mark and drop it.
    void titleIsTheFileNameAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("mark") << "a[*]b.jpg";
        QTest::newRow("marks side by side") << "[*][*][*].jpg";
        QTest::newRow("markup") << "<b>bold & <img src=x>.jpg";
    }
    void titleIsTheFileNameAsWritten()
    {
        QFETCH(QString, name);
        const QString path = enginetest::writeJpeg(m_dir.path(), name, enginetest::noiseImage(QSize(1300, 1300), 4));
        auto window = preparedWindow(path);
        QVERIFY(window);
        // The title is read from the QWindow, the one the platform gets. QWidget::windowTitle()
        // returns the string as set, with any "[*]" still in it.
        QVERIFY(window->windowHandle());
        QCOMPARE(window->windowHandle()->title(), name);
    }

    void filePrintIsShownAndCounted()
    {
        // Sound effects are on, so the sounds below are recorded with their volume.
        globals::gSoundEffect = true;
        const QString path = enginetest::writeJpeg(m_dir.path(), QStringLiteral("holiday.jpeg"),
                                                   enginetest::noiseImage(QSize(1300, 1300), 9));
        auto window = preparedWindow(path);
        QVERIFY(window);
        QCOMPARE(window->vexaThread->prepared().gFichier, QStringLiteral("holiday.jpeg"));
        QCOMPARE(window->windowTitle(), QStringLiteral("holiday.jpeg"));
        // The print window is 250 x 250 and shaped.
        QCOMPARE(window->size(), QSize(250, 250));
        QVERIFY(window->isVisible());
        QVERIFY(window->hasShape());
        QCOMPARE(globalsData::gTotalDevelopment, 9);
        QCOMPARE(globalsData::gTotalProcess, 0);
        // gCurrentProcess is 0 once the print is shown, against -1 when no engine opened (see
        // noFileNorPicture).
        QCOMPARE(globalsData::gCurrentProcess, 0);
        for (const testsupport::Shown& shown : (*m_desktop)->shown)
            if (shown.kind == testsupport::Shown::Sound)
                QCOMPARE(shown.volume, 60);
    }

    void printPicturesAreTheEnginesOwnShares()
    {
        // The module's print pictures are the GUI thread's: one replaced while the worker waits
        // for the small-picture alert must not reach the frames the worker is making.
        globals::gAlertWindowSmall = true;
        globals::gThumbRotation = 0;
        // This copy is kept so the mask can be put back after the test.
        const platform::PngPicture frameAtStart = vexaGlobal::gVexaMask;
        QImage red(frameAtStart.rgba.size(), QImage::Format_ARGB32);
        red.fill(qRgba(255, 0, 0, 255));
        (*m_desktop)->onShown = [&](const testsupport::Shown& shown) {
            // The replacement happens while the alert message is up, which is while the worker
            // waits.
            if (shown.kind == testsupport::Shown::Message)
                vexaGlobal::gVexaMask = platform::PngPicture{red};
        };
        const QString path = enginetest::writeJpeg(m_dir.path(), QStringLiteral("shares.jpg"),
                                                   enginetest::noiseImage(QSize(800, 600), 5));
        auto window = preparedWindow(path);
        (*m_desktop)->onShown = nullptr;
        // The mask is restored before the checks, so a failing check still leaves the module's
        // mask as it was.
        vexaGlobal::gVexaMask = frameAtStart;
        QVERIFY(window);
        // There is exactly one message: the small-picture alert.
        QCOMPARE((*m_desktop)->messages().size(), 1);
        // The card's bottom border is the frame picture's own colour.
        const QImage frame = window->vexaThread->prepared().VignetteZorvik[0].image;
        // The pixel is six pixels above the card's bottom, in its middle. It must be far from pure
        // red, which shows the worker used the mask it already had, not the replacement.
        const QRgb border = frame.pixel(frames::kCardWidth / 2, frames::kCardHeight - 6);
        QVERIFY2(colourDistance(border, qRgb(255, 0, 0)) > 60,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(qRed(border)).arg(qGreen(border)).arg(qBlue(border))));
    }

    void nothingPreparedShowsBeforeTheLastStep()
    {
        // While the worker waits for the small-picture alert it has decoded the photo and the tilt
        // is drawn, yet the engine shows nothing of it: the print arrives whole, in the last step.
        globals::gAlertWindowSmall = true;
        globals::gThumbRotation = 90;
        const QString path = enginetest::writeJpeg(m_dir.path(), QStringLiteral("whole.jpg"),
                                                   enginetest::noiseImage(QSize(800, 600), 4));
        std::unique_ptr<WindowVexa> window;
        int alerts = 0;
        (*m_desktop)->onShown = [&](const testsupport::Shown& shown) {
            if (shown.kind != testsupport::Shown::Message)
                return;
            ++alerts;
            // Inside the alert, every part of the prepared print is still empty.
            const vexaEngine::Prepared& print = window->vexaThread->prepared();
            QVERIFY(print.gOriginal.isNull());
            QVERIFY(print.gFichier.isEmpty());
            QVERIFY(print.VignetteZorvik.isEmpty());
            QVERIFY(print.VignetteZorvikMask.isNull());
            QCOMPARE(print.windWidth, 0);
            QVERIFY(!window->isVisible());
        };
        window = std::make_unique<WindowVexa>(platform::FolderItem(path), platform::Picture());
        QVERIFY(enginetest::waitForEngine(*window->vexaThread));
        (*m_desktop)->onShown = nullptr;
        QCOMPARE(alerts, 1);
        const vexaEngine::Prepared& print = window->vexaThread->prepared();
        // After the last step everything arrives together: the 800 x 600 photo enlarged to 1669 x
        // 1252, the name, the frames, a 250 x 250 mask and the window size.
        QCOMPARE(print.gOriginal.size(), QSize(1669, 1252));
        QCOMPARE(print.gFichier, QStringLiteral("whole.jpg"));
        QCOMPARE(print.VignetteZorvik.count(), 401);
        QCOMPARE(print.VignetteZorvikMask.size(), QSize(250, 250));
        QCOMPARE(QSize(print.windWidth, print.windHeight), QSize(250, 250));
        QVERIFY(window->isVisible());
    }

    void guiOnlyMembersAreCheckedOffTheGuiThread_data()
    {
        QTest::addColumn<QString>("use");
        QTest::newRow("reading the print") << QStringLiteral("prepared");
        QTest::newRow("releasing its frames") << QStringLiteral("release");
        QTest::newRow("composing a print") << QStringLiteral("createVexa");
        QTest::newRow("drawing the tint") << QStringLiteral("analyseColor");
    }

    void guiOnlyMembersAreCheckedOffTheGuiThread()
    {
        // In a build with the checks on, using what the window and the composition read from
        // another thread stops the program at once. The use is made in a child run of this test,
        // which has to die of it.
        QFETCH(QString, use);
        static const char* const kChild = "KELVARA_TEST_OFF_GUI_THREAD";
        // In the child, the engine is made on the main thread and one use is then made on a new
        // thread. The check has to end the process before QFAIL is reached.
        if (qEnvironmentVariableIsSet(kChild)) {
            vexaEngine engine(platform::FolderItem(), nullptr, platform::Picture());
            std::thread([&] {
                if (use == QLatin1String("prepared"))
                    (void)engine.prepared();
                else if (use == QLatin1String("release"))
                    engine.releaseDevelopment();
                else if (use == QLatin1String("createVexa"))
                    engine.createVexa(platform::FolderItem(), 400);
                else
                    (void)vexaEngine::analyseColor(platform::Picture());
            }).join();
            QFAIL("the use off the GUI thread went unchecked");
        }
#if defined(QT_NO_DEBUG) && !defined(QT_FORCE_ASSERTS)
        // Without assertions the checks do nothing, so the child would not crash.
        QSKIP("the GUI-thread checks are compiled out of this build");
#endif
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
        // No core dump or stack dump is written for the crash the test expects.
        environment.insert(QStringLiteral("QTEST_DISABLE_CORE_DUMP"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // QTest runs only this function with the same data row, named as function:tag.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("guiOnlyMembersAreCheckedOffTheGuiThread:") +
                     QString::fromLatin1(QTest::currentDataTag())});
        // The child gets up to 60 s to finish.
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        // The child must crash, and its output must carry the check's text; otherwise the whole
        // output is shown.
        QVERIFY2(child.exitStatus() == QProcess::CrashExit, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("used off the GUI thread")), qPrintable(output));
    }

    void stopWhileWaitingForTheGuiEndsCleanly()
    {
        // The alert keeps the worker waiting for the GUI thread; stopping must not deadlock.
        globals::gAlertWindowSmall = true;
        const QString path =
            enginetest::writeJpeg(m_dir.path(), QStringLiteral("stop.jpg"), enginetest::noiseImage(QSize(300, 200), 2));
        auto window = std::make_unique<WindowVexa>(platform::FolderItem(path), platform::Picture());
        QTest::qSleep(200); // no event loop runs: the worker is left waiting for its first step
        window->stopEngine();
        // stopEngine returns with the engine already not running, even though the worker was
        // waiting on the GUI thread.
        QCOMPARE(window->engineState(), PrintJob::kNotRunning);
        window.reset();
        QCoreApplication::processEvents(); // a step handed over before the stop must not run now
        // No alert appeared, and the counters are as for a refused file.
        QCOMPARE((*m_desktop)->messages(), QStringList());
        QCOMPARE(globalsData::gTotalProcess, 0);
        QCOMPARE(globalsData::gTotalDevelopment, 10);
    }
};

QTEST_MAIN(TestVexaEngine)
#include "test_vexa_engine.moc"
