// Photo intake, the film counter and the print queue: drops, "Convert JPEG File...", the
// clipboard, opened documents, the cartridge file, and the queue timer, with real print windows
// and engines. The queue timer is ticked by the test once the current engine has finished.

#include "common/filetypes/file_types.h"
#include "common/state/state.h"
#include "common/strings/strings.h"
#include "engine/window_vexa.h"
#include "fake_desktop.h"
#include "print_pictures.h"
#include "shell/intake.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <random>

using testsupport::Shown;

namespace {

// Fills a 1300×1300 image with seeded noise and saves it as a quality-90 JPEG. Each seed gives a
// different but reproducible photo, and noise keeps the file from compressing to almost nothing.
QString writePhoto(const QString& folder, const QString& name, uint32_t seed)
{
    QImage image(1300, 1300, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random() | 0xFF000000u;
    }
    const QString path = QDir(folder).filePath(name);
    image.save(path, "JPEG", 90);
    return path;
}

// A failed open is ignored: the path is returned either way, so a test sees only what later code
// makes of a missing or empty file.
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

class TestIntake : public QObject {
    Q_OBJECT

private:
    // Made fresh in `init` and released in `cleanup`, so each test writes its photos into its own
    // folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Optional so the fake desktop exists only during a test; `cleanup` resets it before the
    // folder is removed.
    std::optional<testsupport::ScopedFakeDesktop> m_desktop;

    // Every queued print window is taken to be a `WindowVexa`.
    WindowVexa& job(int i) { return static_cast<WindowVexa&>(*globalsData::wind_instance[size_t(i)]); }
    int queued() const { return int(globalsData::wind_instance.size()); }

    // Ticks the queue timer once the current engine has finished, until the queue is through.
    void driveQueue()
    {
        // `gCurrentProcess` is -1 on an empty queue. Each pass waits up to 30 s for the current
        // engine to stop, ticks once, and requires the tick to move on by exactly one job. The
        // loop ends at the last index because a tick there does not advance.
        while (globalsData::gCurrentProcess >= 0 && globalsData::gCurrentProcess < queued() - 1) {
            const int current = globalsData::gCurrentProcess;
            QTRY_COMPARE_WITH_TIMEOUT(job(current).engineState(), PrintJob::kNotRunning, 30000);
            intake::ThreadInspector_Action();
            QCOMPARE(globalsData::gCurrentProcess, current + 1);
        }
        // The last job is never ticked past, only waited for.
        if (queued() > 0)
            QTRY_COMPARE_WITH_TIMEOUT(job(queued() - 1).engineState(), PrintJob::kNotRunning, 30000);
        // Lets signals queued by the finished engines reach their windows before the test inspects
        // them.
        QCoreApplication::processEvents();
    }

    QStringList shownLog() { return (*m_desktop)->log(); }
    static QString beep() { return QStringLiteral("beep"); }
    static QString message(const QString& text) { return QStringLiteral("message: ") + text; }

private slots:
    void initTestCase()
    {
        // The build tree's print pictures when it has made them, else stand-ins.
        testsupport::installPrintPictures(QStringLiteral(KELVARA_BINARY_DIR "/Kelvara"));
        myFileTypes::_Initialize();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_desktop.emplace();
        // State from a previous test is cleared first, so the defaults below start from a clean
        // module state.
        resetModuleState();
        testsupport::restorePrintPictures();
        globals::applySettingDefaults();
        globals::gFlash = false;
        globals::gSoundEffect = false;
        // A fixed seed makes anything that depends on the random source repeat from run to run.
        globals::g_random = std::make_unique<platform::Random>(5);
    }

    void cleanup()
    {
        resetModuleState();
        m_desktop.reset();
        m_dir.reset();
    }

    void twelveDroppedPhotos()
    {
        QStringList paths;
        for (int i = 0; i < 12; ++i)
            paths << writePhoto(m_dir->path(), QStringLiteral("p%1.jpg").arg(i), uint32_t(i));
        // Starting from the default counter of 10, only ten of the twelve photos become visible
        // prints; the last two are refused with a beep and a message each.
        intake::dropFiles(paths);
        QCOMPARE(queued(), 12);
        QCOMPARE(globalsData::gCurrentProcess, 0);
        // While the first engine works, a tick changes nothing.
        if (job(0).engineState() != PrintJob::kNotRunning) {
            intake::ThreadInspector_Action();
            QCOMPARE(globalsData::gCurrentProcess, 0);
        }
        driveQueue();
        for (int i = 0; i < 10; ++i) {
            QVERIFY2(job(i).isVisible(), qPrintable(QString::number(i)));
            QCOMPARE(job(i).vexaThread->prepared().VignetteZorvik.count(), 401);
        }
        for (int i = 10; i < 12; ++i) {
            QVERIFY(!job(i).isVisible());
            QVERIFY(job(i).vexaThread->prepared().VignetteZorvik.isEmpty());
        }
        const QString empty = message(QStringLiteral("Cartridge empty ! Please quit and relaunch the software ;)"));
        // Exactly one beep and one message for each of the two refused photos, in that order.
        QCOMPARE(shownLog(), (QStringList{beep(), empty, beep(), empty}));
        QCOMPARE(globalsData::gTotalDevelopment, 0);
        QCOMPARE(globalsData::gTotalProcess, 0);
        // The end of the queue: nothing more happens.
        intake::ThreadInspector_Action();
        QCOMPARE(globalsData::gCurrentProcess, 11);
    }

    void sixConvertJpeg()
    {
        const QString path = writePhoto(m_dir->path(), QStringLiteral("c.jpg"), 1);
        for (int i = 0; i < 6; ++i) {
            (*m_desktop)->chooserAnswers.push_back(path);
            globals::OpenFile();
            // Each convert is driven through before the next answer is queued, so jobs never
            // overlap.
            driveQueue();
        }
        // Six converts give five print windows: the sixth is refused with one beep and the
        // cartridge-empty message, and the counter ends at -1.
        QCOMPARE(queued(), 5);
        QCOMPARE(globalsData::gTotalDevelopment, -1);
        QCOMPARE(shownLog().filter(QStringLiteral("message")), QStringList{message(globalsData::cartridgeEmpty())});
        QCOMPARE(shownLog().last(), message(globalsData::cartridgeEmpty()));
        QCOMPARE((*m_desktop)->count(Shown::Beep), 1);
        // The first thing shown is the chooser, and it offers the JPEG filter alone.
        const Shown& chooser = (*m_desktop)->shown.front();
        QCOMPARE(chooser.kind, Shown::OpenFile);
        QCOMPARE(chooser.chooser.nameFilters, QStringList{myFileTypes::ImageJpeg().dialogFilter()});
    }

    void convertCancelledChangesNothing()
    {
        // With no answer queued the chooser returns nothing, so no window is made and the counter
        // keeps its default of 10.
        globals::OpenFile(); // no answer queued: cancelled
        QCOMPARE(queued(), 0);
        QCOMPARE(globalsData::gTotalDevelopment, 10);
    }

    void photoCartridgePhoto()
    {
        const QString first = writePhoto(m_dir->path(), QStringLiteral("a.jpg"), 1);
        const QString cartridge = writeFile(m_dir->path(), QStringLiteral("refill.bxki"), "cartridge");
        const QString last = writePhoto(m_dir->path(), QStringLiteral("b.jpg"), 2);
        // The cartridge is not queued as a print: it resets the counter to 0 with a beep and
        // "Reload !". The photo after it is queued but refused once the engine checks the counter.
        intake::dropFiles({first, cartridge, last});
        QCOMPARE(queued(), 2);
        QCOMPARE(shownLog().mid(0, 2), (QStringList{beep(), message(QStringLiteral("Reload !"))}));
        driveQueue();
        // The first print had already started when the cartridge came, so it still finishes.
        QVERIFY(job(0).isVisible()); // already started: it goes on
        QVERIFY(!job(1).isVisible());
        QCOMPARE(shownLog().mid(2), (QStringList{beep(), message(globalsData::cartridgeEmpty())}));
        QCOMPARE(globalsData::gTotalDevelopment, -1);
    }

    void cartridgeBeforeAnyPrint()
    {
        // An empty cartridge file is enough: it is recognised by extension, not content.
        const QString cartridge = writeFile(m_dir->path(), QStringLiteral("refill.bxki"), "");
        intake::dropFiles({cartridge});
        QCOMPARE(queued(), 0);
        QCOMPARE(globalsData::gTotalDevelopment, 0);
        intake::dropFiles({writePhoto(m_dir->path(), QStringLiteral("a.jpg"), 3)});
        QCOMPARE(queued(), 1);
        driveQueue();
        // At 0 the first print still goes through and lowers the counter to -1. The next opened
        // photo is then refused without a new window.
        QVERIFY(job(0).isVisible()); // the first print has no counter test
        QCOMPARE(globalsData::gTotalDevelopment, -1);
        intake::openDocument(platform::FolderItem(writePhoto(m_dir->path(), QStringLiteral("b.jpg"), 4)));
        QCOMPARE(queued(), 1);
        QCOMPARE(shownLog().mid(2), (QStringList{beep(), message(globalsData::cartridgeEmpty())}));
    }

    void cartridgeType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cartridge");
        QTest::newRow("bxki") << "refill.bxki" << true;
        QTest::newRow("BXKI") << "REFILL.BXKI" << true;
        QTest::newRow("Bxki") << "refill.Bxki" << true;
        QTest::newRow("jpeg") << "photo.jpg" << false;
        QTest::newRow("no extension") << "bxki" << false;
    }

    void cartridgeType()
    {
        QFETCH(QString, name);
        QFETCH(bool, cartridge);
        const QString path = writeFile(m_dir->path(), name, "x");
        // Recognition is by extension only, in any letter case; a file named just "bxki" has no
        // dot and is no cartridge. A non-cartridge leaves the counter at 10 and shows nothing.
        QCOMPARE(globals::reloadCartridge(platform::FolderItem(path)), cartridge);
        QCOMPARE(globalsData::gTotalDevelopment, cartridge ? 0 : 10);
        QCOMPARE(shownLog(), cartridge ? (QStringList{beep(), message(QStringLiteral("Reload !"))}) : QStringList());
    }

    void openedCartridgeBecomesAPrint()
    {
        const QString cartridge = writeFile(m_dir->path(), QStringLiteral("refill.bxki"), "not a picture");
        // Opened as a document, a cartridge file is queued as a print instead of reloading. The
        // engine then rejects its content as a picture, the counter stays at 10 and the window
        // stays hidden.
        intake::openDocument(platform::FolderItem(cartridge));
        QCOMPARE(queued(), 1);
        driveQueue();
        QCOMPARE(shownLog(), (QStringList{beep(), message(QStringLiteral("Picture file invalid !"))}));
        QCOMPARE(globalsData::gTotalDevelopment, 10);
        QVERIFY(!job(0).isVisible());
    }

    void openDocumentAtZeroIsAccepted()
    {
        globalsData::gTotalDevelopment = 0;
        intake::openDocument(platform::FolderItem(writePhoto(m_dir->path(), QStringLiteral("a.jpg"), 3)));
        QCOMPARE(queued(), 1);
        // An empty folder item is ignored without a message; the photo before it was accepted at
        // counter 0.
        intake::openDocument(platform::FolderItem());
        QCOMPARE(queued(), 1);
        QCOMPARE(shownLog(), QStringList());
    }

    void clipboard_data()
    {
        QTest::addColumn<int>("counter");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("counterAfterIntake");
        QTest::addColumn<int>("windows");
        QTest::newRow("at 10") << 10 << true << 9 << 1;
        // At 0 the clipboard intake only lowers the counter to -1: no window and no message.
        QTest::newRow("at 0: lowered to -1 silently") << 0 << true << -1 << 0;
        QTest::newRow("no picture") << 10 << false << 10 << 0;
    }

    void clipboard()
    {
        QFETCH(int, counter);
        QFETCH(bool, picture);
        QFETCH(int, counterAfterIntake);
        QFETCH(int, windows);
        QClipboard* board = QGuiApplication::clipboard();
        if (picture) {
            QImage image(300, 200, QImage::Format_RGB32);
            image.fill(QColor(30, 120, 200));
            board->setImage(image);
        } else {
            board->clear();
        }
        globalsData::gTotalDevelopment = counter;
        globals::createFromClipboard();
        QCOMPARE(globalsData::gTotalDevelopment, counterAfterIntake);
        QCOMPARE(queued(), windows);
        QCOMPARE(shownLog(), QStringList());
        if (windows) {
            driveQueue();
            QCOMPARE(job(0).windowTitle(), QStringLiteral("Clipboard"));
            // Printing the queued clipboard job lowers the counter once more, for example from 9
            // to 8.
            QCOMPARE(globalsData::gTotalDevelopment, counterAfterIntake - 1);
        }
    }

    void dropPassesOverItemsWithoutAFile()
    {
        const QString folder = m_dir->filePath(QStringLiteral("album"));
        QVERIFY(QDir().mkpath(folder));
        // The empty path is skipped. The folder is queued, fails as a picture, and leaves the
        // counter at 10.
        intake::dropFiles({QString(), folder});
        QCOMPARE(queued(), 1);
        driveQueue();
        QCOMPARE(shownLog(), (QStringList{beep(), message(QStringLiteral("Picture file invalid !"))}));
        QCOMPARE(globalsData::gTotalDevelopment, 10);
    }

    void emptyQueueTickDoesNothing()
    {
        intake::ThreadInspector_Action();
        // On an empty queue a tick leaves the index at -1 and shows nothing.
        QCOMPARE(globalsData::gCurrentProcess, -1);
        QCOMPARE(shownLog(), QStringList());
    }

    void quitWhilePreparing()
    {
        intake::dropFiles({writePhoto(m_dir->path(), QStringLiteral("a.jpg"), 8)});
        resetModuleState(); // stops the engine and releases the queue, whatever it was doing
        QCOMPARE(queued(), 0);
        // Events left by the stopped engine run here, before `cleanup` resets the state again.
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestIntake)
#include "test_intake.moc"
