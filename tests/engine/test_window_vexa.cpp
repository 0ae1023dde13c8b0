// The print window: playback to the final save, shaking, the double-release save dialog, the
// context menu and its commands, the file-manager reveal, and what a developed print keeps, on
// real prepared prints.

#include "helper_engine.h"

#include "common/state/state.h"
#include "engine/composition.h"
#include "engine/print_composer.h"
#include "engine/print_geometry.h"
#include "engine/vexa_engine.h"
#include "engine/window_vexa.h"
#include "fake_desktop.h"
#include "platform/base/clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

using testsupport::Shown;

// Each slot gets a fresh photo folder and fake desktop from init() and shares one tick source that
// returns m_now, so a test can set the clock before an event and decide how far apart two releases
// are.
class TestWindowVexa : public QObject {
    Q_OBJECT

private:
    // Lives for the whole run: the print assets are installed into it once in initTestCase and are
    // reused by every slot.
    QTemporaryDir m_assets;
    // Replaced in init() and dropped in cleanup(), so each slot starts with an empty folder and
    // its first saved print is named photo-vexa.jpg again.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Built in init() and reset in cleanup() before the folder goes, so each slot counts only its
    // own dialogs, reveals and messages.
    std::optional<testsupport::ScopedFakeDesktop> m_desktop;
    // The tick value the windows read through setTickSource; releaseAt and shake write it before a
    // mouse event, so its starting value only needs to lie before the ticks the tests set.
    int64_t m_now = 100000;

    // A prepared print of a photo in the test's folder; its own timer parked so the test ticks.
    std::unique_ptr<WindowVexa> preparedWindow()
    {
        // The photo is always photo.jpg in the slot's folder, so its prints come out as
        // photo-vexa.jpg, photo-vexa01.jpg and so on, all caught by the savedPrints filter.
        const QString path = enginetest::writeJpeg(m_dir->path(), QStringLiteral("photo.jpg"),
                                                   enginetest::noiseImage(QSize(1300, 1300), 21));
        auto window = std::make_unique<WindowVexa>(platform::FolderItem(path), platform::Picture());
        // A window whose engine did not finish, or that is not shown, gives null; callers QVERIFY
        // it, so the slot fails instead of dereferencing a half-made window.
        if (!enginetest::waitForEngine(*window->vexaThread) || !window->isVisible())
            return nullptr;
        // A very long period keeps the timer from ever ticking on its own; playback then moves
        // only when a test calls timer_tempo_Action.
        window->timer_tempo.setPeriod(100000000);
        return window;
    }

    QStringList savedPrints() const
    {
        // Sorted by name, so "photo-vexa.jpg" comes before "photo-vexa01.jpg" in the expected
        // lists.
        return QDir(m_dir->path()).entryList({QStringLiteral("*-vexa*.jpg")}, QDir::Files, QDir::Name);
    }

    // Only reveal requests, in the order the fake desktop recorded them; dialogs and messages
    // shown in between are skipped.
    QStringList reveals()
    {
        QStringList paths;
        for (const Shown& shown : (*m_desktop)->shown)
            if (shown.kind == Shown::Reveal)
                paths << shown.text;
        return paths;
    }

    QByteArray fileBytes(const QString& name) const
    {
        QFile file(QDir(m_dir->path()).filePath(name));
        // A file that cannot be opened reads as an empty array, which is why the test checks the
        // first save is non-empty before comparing a second save against it.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Sets the clock first, so the window records this release at exactly the given tick.
    void releaseAt(WindowVexa& window, int64_t ticks)
    {
        m_now = ticks;
        // A press and release at one point, with no move, is a click rather than a drag.
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(60, 60));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(60, 60));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_assets.isValid());
        enginetest::installPrintAssets(m_assets.filePath(QStringLiteral("bundle")));
        // The lambda captures this, so the source is cleared in cleanupTestCase before the test
        // object goes away.
        platform::setTickSource([this] { return m_now; });
    }

    void cleanupTestCase() { platform::setTickSource({}); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_desktop.emplace();
        enginetest::resetForTest(7);
        globals::gThumbRotation = 0;
        globals::gDefaultSaveState = true; // prints are saved beside their photo
    }

    void cleanup()
    {
        // Module state is reset before the fake desktop and the folder are dropped, the reverse of
        // the order in which init() set them up.
        resetModuleState();
        m_desktop.reset();
        m_dir.reset();
    }

    void playbackSavesOnceAtTheLastLevel()
    {
        auto window = preparedWindow();
        QVERIFY(window);
        QCOMPARE(window->numero_de_vexa, 0);
        // Ticks 1 to 399 take the level from 0 to 399 one step at a time, and none of them saves.
        for (int tick = 1; tick < 400; ++tick)
            window->timer_tempo_Action();
        QCOMPARE(window->numero_de_vexa, 399);
        QCOMPARE(savedPrints(), QStringList());
        // Still repeating at 399: playback ends only on the tick that reaches 400, which also
        // turns the timer off and saves.
        QCOMPARE(window->timer_tempo.mode(), int(platform::Timer::ModeMultiple));
        window->timer_tempo_Action();
        QCOMPARE(window->numero_de_vexa, 400);
        QCOMPARE(window->timer_tempo.mode(), int(platform::Timer::ModeOff));
        QCOMPARE(savedPrints(), QStringList{QStringLiteral("photo-vexa.jpg")});
        QCOMPARE(window->fSAVE.name(), QStringLiteral("photo-vexa.jpg"));
        // The final save lets go of every frame but the last, which stays on show.
        QVERIFY(window->vexaThread->prepared().VignetteZorvik[0].isNull());
        QVERIFY(!window->vexaThread->prepared().VignetteZorvik[400].isNull());
        // ORing in 0xFF000000 sets alpha to full on both sides, so only the colour of the shown
        // pixel is compared with frame 400.
        QCOMPARE(window->shapeImage().pixel(75, 77) | 0xFF000000u,
                 window->vexaThread->prepared().VignetteZorvik[400].image.pixel(75, 77) | 0xFF000000u);
    }

    void shake_data()
    {
        QTest::addColumn<int>("startLevel");
        QTest::addColumn<int>("grabX");
        QTest::addColumn<QList<int>>("dragX");
        QTest::addColumn<int>("expectedLevel");
        // Each row: start level, grab x, the x of each move at y 40, and the level expected after
        // the moves.
        QTest::newRow("slow drag near the grab point") << 10 << 50 << QList<int>{55, 60, 65, 70} << 10;
        // These two rows differ only in the grab point: at x 210, one small move raises the level
        // by one; at x 199, it does not.
        QTest::newRow("new window grabbed at 200 or more") << 10 << 210 << QList<int>{215} << 11;
        QTest::newRow("new window grabbed below 200") << 10 << 199 << QList<int>{195} << 10;
        // Moves 350, 100, 340 and 90 from a grab at 100 swing the window back and forth and take
        // the level from 10 to 14; the shorter swings in the next row give only 12.
        QTest::newRow("fast shake") << 10 << 100 << QList<int>{350, 100, 340, 90} << 14;
        QTest::newRow("short swing does not count") << 10 << 100 << QList<int>{350, 200, 450} << 12;
        // Shaking from 399 stops at 400, the last frame.
        QTest::newRow("never above 400") << 399 << 100 << QList<int>{350, 100, 350, 100} << 400;
    }

    void shake()
    {
        QFETCH(int, startLevel);
        QFETCH(int, grabX);
        QFETCH(QList<int>, dragX);
        QFETCH(int, expectedLevel);
        auto window = preparedWindow();
        QVERIFY(window);
        // The level is set directly; no playback has run.
        window->numero_de_vexa = startLevel;
        const QPoint origin = window->pos();
        QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(grabX, 40));
        QCOMPARE(window->cursor().shape(), Qt::ClosedHandCursor);
        int moved = 0;
        for (int x : dragX) {
            QTest::mouseMove(window.get(), QPoint(x, 40));
            // The window follows the pointer, so each move shifts it by the move's distance from
            // the grab point. For the fast shake: 250 + 0 + 240 - 10 = 480 pixels in all.
            moved += x - grabX;
        }
        QCOMPARE(window->numero_de_vexa, expectedLevel);
        // The window follows the pointer.
        QCOMPARE(window->pos(), origin + QPoint(moved, 0));
        if (expectedLevel != startLevel) // the shaken level shows
            QCOMPARE(window->shapeImage().pixel(75, 77) | 0xFF000000u,
                     window->vexaThread->prepared().VignetteZorvik[expectedLevel].image.pixel(75, 77) | 0xFF000000u);
        m_now += 100;
        // Releasing after a drag only gives back the open hand; no dialog and no file follow.
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(dragX.last(), 40));
        QCOMPARE(window->cursor().shape(), Qt::OpenHandCursor);
        QCOMPARE(savedPrints(), QStringList());
    }

    void doubleRelease()
    {
        auto window = preparedWindow();
        QVERIFY(window);
        window->numero_de_vexa = 150;
        releaseAt(*window, 1000);
        // A single release opens no dialog.
        QCOMPARE((*m_desktop)->count(Shown::Dialog), 0);

        // 20 ticks later: the save dialog, within the window; cancelled, nothing is saved.
        (*m_desktop)->dialogAnswers.push_back(platform::DialogButton::Cancel);
        releaseAt(*window, 1020);
        QCOMPARE((*m_desktop)->count(Shown::Dialog), 1);
        const platform::MessageDialog& dialog = (*m_desktop)->shown.back().dialog;
        QCOMPARE(dialog.icon, 1);
        QCOMPARE(dialog.message, QStringLiteral("Do you want to develop the current kelvara ?"));
        QCOMPARE(dialog.explanation, QStringLiteral("If you don't want to save a file, click abort button. "));
        QCOMPARE(dialog.actionCaption, QStringLiteral("Save"));
        QVERIFY(dialog.cancelVisible);
        QVERIFY(dialog.cancelCaption.isEmpty());
        QCOMPARE(dialog.within, window.get());
        QCOMPARE(savedPrints(), QStringList());
        // The dialog's release is not recorded: the time of the first release of the pair stays.
        QCOMPARE(window->lastClickTicks, 1000);

        // 21 ticks after the recorded release: no dialog, a new pair begins.
        releaseAt(*window, 1021);
        QCOMPARE((*m_desktop)->count(Shown::Dialog), 1);
        QCOMPARE(window->lastClickTicks, 1021);

        // "Save": a print of the current stage; the playback goes on.
        releaseAt(*window, 1031);
        QCOMPARE((*m_desktop)->count(Shown::Dialog), 2);
        QCOMPARE(savedPrints(), QStringList{QStringLiteral("photo-vexa.jpg")});
        QCOMPARE(window->timer_tempo.mode(), int(platform::Timer::ModeMultiple));
        QCOMPARE(window->numero_de_vexa, 150);
        QVERIFY(!window->vexaThread->prepared().VignetteZorvik[0].isNull()); // a sample keeps every frame

        // Once developed, a double release does nothing.
        window->numero_de_vexa = 400;
        // At level 400 two releases 5 ticks apart open no dialog.
        releaseAt(*window, 2000);
        releaseAt(*window, 2005);
        QCOMPARE((*m_desktop)->count(Shown::Dialog), 2);
    }

    void contextMenu_data()
    {
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<int>("level");
        QTest::addColumn<Qt::KeyboardModifiers>("keys");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("enabled");
        const Qt::KeyboardModifiers none;
        // "Develop now" shows only when Control and Shift are held together; either key alone
        // gives the same menu as no key.
        const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
        const QString develop = QStringLiteral("Develop now");
        const QString sample = QStringLiteral("I want a sample now !");
        const QString finder = QStringLiteral("Show me the file in finder");
        // While developing the menu offers a sample; once at level 400 it offers the reveal in its
        // place.
        QTest::newRow("developing, no keys") << false << 10 << none << QStringList{sample} << QList<bool>{true};
        QTest::newRow("developing, Command+Shift")
            << false << 10 << both << QStringList{develop, sample} << QList<bool>{true, true};
        QTest::newRow("developed, no keys") << false << 400 << none << QStringList{finder} << QList<bool>{true};
        QTest::newRow("developed, Command+Shift")
            << false << 400 << both << QStringList{develop, finder} << QList<bool>{true, true};
        QTest::newRow("Command alone") << false << 10 << Qt::KeyboardModifiers(Qt::ControlModifier)
                                       << QStringList{sample} << QList<bool>{true};
        QTest::newRow("Shift alone") << false << 10 << Qt::KeyboardModifiers(Qt::ShiftModifier) << QStringList{sample}
                                     << QList<bool>{true};
        // A window without a file keeps its items but disables the sample and the reveal; "Develop
        // now" stays enabled.
        QTest::newRow("clipboard, developing") << true << 10 << none << QStringList{sample} << QList<bool>{false};
        QTest::newRow("clipboard, Command+Shift")
            << true << 10 << both << QStringList{develop, sample} << QList<bool>{true, false};
        QTest::newRow("clipboard, developed") << true << 400 << none << QStringList{finder} << QList<bool>{false};
    }

    void contextMenu()
    {
        QFETCH(bool, clipboard);
        QFETCH(int, level);
        QFETCH(Qt::KeyboardModifiers, keys);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, enabled);
        globalsData::gCurrentProcess = 0; // the engine is not needed here
        // An empty folder item gives a window on a picture that has no file, here a 40 x 40 noise
        // image.
        WindowVexa window{clipboard ? platform::FolderItem() : platform::FolderItem(m_dir->filePath("a.jpg")),
                          platform::Picture(enginetest::noiseImage(QSize(40, 40), 1))};
        window.numero_de_vexa = level;
        QStringList shownTexts;
        QList<bool> shownEnabled;
        for (const WindowVexa::MenuItem& item : window.Event_ConstructContextualMenu(keys)) {
            shownTexts << item.text;
            shownEnabled << item.enabled;
        }
        QCOMPARE(shownTexts, texts);
        QCOMPARE(shownEnabled, enabled);
        if (keys == Qt::KeyboardModifiers()) // no key is held in the offscreen session
            QCOMPARE(window.menuItems(), texts);
    }

    void developNowAtLevel37()
    {
        auto window = preparedWindow();
        QVERIFY(window);
        window->numero_de_vexa = 37;
        window->contextualMenuAction(QStringLiteral("DEVELOP")); // tags ignore letter case
        QCOMPARE(window->timer_tempo.mode(), int(platform::Timer::ModeOff));
        QCOMPARE(window->numero_de_vexa, 400);
        QCOMPARE(window->shapeImage().pixel(75, 77) | 0xFF000000u,
                 window->vexaThread->prepared().VignetteZorvik[400].image.pixel(75, 77) | 0xFF000000u);
        QCOMPARE(savedPrints(), QStringList{QStringLiteral("photo-vexa.jpg")});
        // Developing reveals the file it just saved.
        QCOMPARE(reveals(), QStringList{window->fSAVE.absolutePath()});

        // Again after development: a further file, and that one is revealed.
        window->contextualMenuAction(QStringLiteral("develop"));
        // A second development does not overwrite: it numbers the next file 01.
        QCOMPARE(savedPrints(), (QStringList{QStringLiteral("photo-vexa.jpg"), QStringLiteral("photo-vexa01.jpg")}));
        QCOMPARE(reveals().last(), m_dir->filePath(QStringLiteral("photo-vexa01.jpg")));
    }

    void developedPrintKeepsWhatItShowsAndPrints()
    {
        // Without stripes a print at the full level has no random part: each one is the same.
        globals::gNoisePaper = false;
        globals::gNoisePhoto = false;
        auto window = preparedWindow();
        QVERIFY(window);
        const vexaEngine::Prepared& print = window->vexaThread->prepared();
        // Copies of the photo and its tint are taken before developing, since development nulls
        // gOriginal in the prepared print.
        compose::PreparedPrint working;
        working.gOriginal = print.gOriginal;
        working.gFichier = print.gFichier;
        working.colorR = print.colorR;
        working.colorG = print.colorG;
        working.colorB = print.colorB;
        const QImage lastFrame = print.VignetteZorvik[400].image;
        // The bytes the frame set holds before release, compared below against the single last
        // frame that remains.
        const qint64 developingFrames = print.VignetteZorvik.heldBytes();
        window->contextualMenuAction(QStringLiteral("develop"));
        QCOMPARE(savedPrints(), QStringList{QStringLiteral("photo-vexa.jpg")});

        // The working photo, and what only the other frames were made of, are gone; what a later
        // print reads of the photo stays, in 24 bits, and is soon packed without loss in its place.
        QVERIFY(print.gOriginal.isNull());
        QVERIFY(print.VignetteZorvik[399].isNull());
        QCOMPARE(print.VignetteZorvik.heldBytes(), lastFrame.sizeInBytes());
        QVERIFY(developingFrames > 3 * lastFrame.sizeInBytes());
        // The window photo is packed away from the test's thread, so the test waits up to 20
        // seconds for the packed bytes to appear.
        QTRY_VERIFY_WITH_TIMEOUT(!print.packedWindowPhoto.isEmpty(), 20000);
        QVERIFY(print.windowPhoto.isNull());
        const QImage kept = compose::unpackWindowPhoto(print.packedWindowPhoto);
        QCOMPARE(kept.size(), QSize(printGeometry::kPhotoWidth, printGeometry::kPhotoHeight));
        QCOMPARE(kept.depth(), 24);
        // The unpacked photo equals one made fresh from the copy taken before development, so the
        // packing lost nothing.
        QCOMPARE(kept, compose::windowPhotoOf(working.gOriginal));
        // Packed, the photo takes fewer bytes than the unpacked 24-bit image.
        QVERIFY(print.packedWindowPhoto.size() < kept.sizeInBytes());

        // The same last frame shows through the same shape, also when shaken up to it again.
        QCOMPARE(print.VignetteZorvik[400].image, lastFrame);
        const QImage shown = window->shapeImage();
        // The shape is cleared so the comparison below only passes if the shake draws it again.
        window->clearShape();
        // A grab at x 210 followed by a small move raises the level by one, as in the shake rows;
        // from 400 it stays at 400 and shows the same shape.
        QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(210, 40));
        QTest::mouseMove(window.get(), QPoint(215, 40));
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(215, 40));
        QCOMPARE(window->shapeImage(), shown);

        // What the menu still offers works: the reveal, and "Develop now" again, which saves the
        // same print once more.
        window->contextualMenuAction(QStringLiteral("finder"));
        QCOMPARE(reveals().last(), m_dir->filePath(QStringLiteral("photo-vexa.jpg")));
        window->contextualMenuAction(QStringLiteral("develop"));
        QCOMPARE(savedPrints(), (QStringList{QStringLiteral("photo-vexa.jpg"), QStringLiteral("photo-vexa01.jpg")}));
        QCOMPARE(reveals().last(), m_dir->filePath(QStringLiteral("photo-vexa01.jpg")));
        QCOMPARE(window->shapeImage(), shown);
        const QByteArray saved = fileBytes(QStringLiteral("photo-vexa.jpg"));
        QVERIFY(!saved.isEmpty());
        // Two developments of the same print give identical files, which needs the noise switches
        // to be off.
        QCOMPARE(fileBytes(QStringLiteral("photo-vexa01.jpg")), saved);
        // The photo unpacked for that print is not kept.
        QVERIFY(print.windowPhoto.isNull());
        QVERIFY(!print.packedWindowPhoto.isEmpty());

        // And it is the print the working photo itself gives.
        compose::createVexa(working, window->f, 400, *window);
        QCOMPARE(window->fSAVE.name(), QStringLiteral("photo-vexa02.jpg"));
        QCOMPARE(fileBytes(window->fSAVE.name()), saved);
    }

    void sampleNow()
    {
        auto window = preparedWindow();
        QVERIFY(window);
        window->numero_de_vexa = 150;
        // A sample at level 150 saves a print and reveals it, while playback keeps running and
        // keeps every frame.
        window->contextualMenuAction(QStringLiteral("instant"));
        QCOMPARE(savedPrints(), QStringList{QStringLiteral("photo-vexa.jpg")});
        QCOMPARE(window->timer_tempo.mode(), int(platform::Timer::ModeMultiple));
        QVERIFY(!window->vexaThread->prepared().VignetteZorvik[0].isNull());
        QCOMPARE(reveals().size(), 1);

        // At the last level no sample is made, but the reveal still runs.
        window->numero_de_vexa = 400;
        // Tags ignore letter case, so "Instant" is the same command as "instant".
        window->contextualMenuAction(QStringLiteral("Instant"));
        QCOMPARE(savedPrints().size(), 1);
        QCOMPARE(reveals().size(), 2);
    }

    void reveal_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        // Only a failed reveal shows a message; a desktop with no file manager stays silent.
        QTest::newRow("shown") << int(platform::RevealResult::Shown) << QStringList();
        QTest::newRow("no file manager") << int(platform::RevealResult::NoFileManager) << QStringList();
        QTest::newRow("failed") << int(platform::RevealResult::Failed)
                                << QStringList{QStringLiteral("Problem to show file on finder")};
    }

    void reveal()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        globalsData::gCurrentProcess = 0;
        WindowVexa window{platform::FolderItem(m_dir->filePath("a.jpg")), platform::Picture()};
        // fSAVE is set by hand, so the reveal has a path even though no print was saved.
        window.fSAVE = platform::FolderItem(m_dir->filePath(QStringLiteral("a-vexa.jpg")));
        (*m_desktop)->revealAnswer = platform::RevealResult(answer);
        window.contextualMenuAction(QStringLiteral("finder"));
        QCOMPARE(reveals(), QStringList{window.fSAVE.absolutePath()});
        QCOMPARE((*m_desktop)->messages(), messages);
        QCOMPARE(savedPrints(), QStringList());
    }

    void onlyTheFirstWindowStartsItsEngine()
    {
        // Both windows open the same photo; only the first gets a running engine.
        const QString path = enginetest::writeJpeg(m_dir->path(), QStringLiteral("one.jpg"),
                                                   enginetest::noiseImage(QSize(1300, 1300), 3));
        WindowVexa first{platform::FolderItem(path), platform::Picture()};
        QCOMPARE(globalsData::gCurrentProcess, 0);
        WindowVexa second{platform::FolderItem(path), platform::Picture()};
        QVERIFY(enginetest::waitForEngine(*first.vexaThread));
        QVERIFY(first.isVisible());
        // The second window stays hidden, has no engine running and holds no frames.
        QCOMPARE(second.engineState(), PrintJob::kNotRunning);
        QVERIFY(!second.isVisible());
        QVERIFY(second.vexaThread->prepared().VignetteZorvik.isEmpty());
    }

    void pointerEnterAndLeave()
    {
        globalsData::gCurrentProcess = 0;
        WindowVexa window{platform::FolderItem(m_dir->filePath("a.jpg")), platform::Picture()};
        // Leaving gives the arrow and entering the open hand, before any press.
        window.Event_MouseExit();
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
        window.Event_MouseEnter();
        QCOMPARE(window.cursor().shape(), Qt::OpenHandCursor);
        QVERIFY(!window.Event_MouseDown(5, 5, true)); // a contextual click is not a drag
    }
};

QTEST_MAIN(TestWindowVexa)
#include "test_window_vexa.moc"
