// The module state is one object and its reset covers all of it: every piece, changed through the
// name the program uses for it, shows in that one state, and after resetModuleState() the state is
// again what a fresh process holds.

#include "common/resources/resources.h"
#include "common/state/state.h"
#include "engine/data_package.h"
#include "engine/window_vexa.h"
#include "metadata/exif_info.h"
#include "platform/desktop/folder_item.h"
#include "platform/desktop/special_folders.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// What a fresh process holds: the load-time values, and no EXIF result on this thread.
bool atLoadTimeValues()
{
    // Relies on ModuleState's equality covering every member; a member left out of operator==
    // could change here without this check noticing.
    return moduleState() == ModuleState{} && !EXIFInfo::Info.has_value();
}

// A named way to move one part of the module state away from its load-time value; the name becomes
// the data row tag.
struct Piece {
    const char* name;
    std::function<void()> change; // to a value it does not have at load
};

// Built once on first call. The lambdas only touch the state when change() is invoked, so calling
// pieces() alone changes nothing.
const std::vector<Piece>& pieces()
{
    static const std::vector<Piece> all{
        {"globals::gQuitNow", [] { globals::gQuitNow = true; }},
        {"globals::dis", [] { globals::dis.append(QGuiApplication::primaryScreen()); }},
        {"globals::g_prefname", [] { globals::g_prefname = QStringLiteral("Kelvara prefs.plist"); }},
        {"globals::gDefaultSavefolder", [] { globals::gDefaultSavefolder = platform::FolderItem(QDir::tempPath()); }},
        {"globals::g_random", [] { globals::g_random = std::make_unique<platform::Random>(1); }},
        {"globals::gDefaultSaveState", [] { globals::gDefaultSaveState = true; }},
        {"globals::gSavePath", [] { globals::gSavePath = QDir::tempPath(); }},
        {"globals::gAutoRotation", [] { globals::gAutoRotation = true; }},
        {"globals::gNoisePaper", [] { globals::gNoisePaper = true; }},
        {"globals::gNoisePhoto", [] { globals::gNoisePhoto = true; }},
        {"globals::gAlertWindowSmall", [] { globals::gAlertWindowSmall = true; }},
        {"globals::gThumbRotation", [] { globals::gThumbRotation = 40; }},
        {"globals::gAutoOpen", [] { globals::gAutoOpen = true; }},
        {"globals::gSoundEffect", [] { globals::gSoundEffect = true; }},
        {"globals::gVignettingValue", [] { globals::gVignettingValue = 1; }},
        {"globals::gwindPos", [] { globals::gwindPos = QStringLiteral("120,340,256,256"); }},
        {"globals::gBlur", [] { globals::gBlur = true; }},
        {"globals::gFlash", [] { globals::gFlash = true; }},
        {"globalsData::gTotalDevelopment", [] { globalsData::gTotalDevelopment = 3; }},
        {"globalsData::wind_instance",
         [] {
             globalsData::gCurrentProcess = 0; // queued only: its engine is not started
             // Constructing the window while gCurrentProcess is 0 is what keeps its engine from
             // starting. The value is put back to -1 afterwards so that this piece changes only
             // wind_instance.
             globalsData::wind_instance.push_back(
                 std::make_unique<WindowVexa>(platform::FolderItem(), platform::Picture::filled(40, 40, Qt::red)));
             globalsData::gCurrentProcess = -1;
         }},
        {"globalsData::gCurrentProcess", [] { globalsData::gCurrentProcess = 2; }},
        {"globalsData::gTotalProcess", [] { globalsData::gTotalProcess = 1; }},
        {"globalsData::gVexaZone", [] { globalsData::gVexaZone.push_back(platform::Picture::filled(2, 2)); }},
        {"globalsData::gVexaZoneAnimation", [] { globalsData::gVexaZoneAnimation = 4; }},
        {"GlobalsOther::splash", [] { GlobalsOther::splash = true; }},
        {"datasPackager::datasDict", [] { datasPackager::init(); }},
        {"vexaGlobal::gVexaMask",
         [] { vexaGlobal::gVexaMask = platform::PngPicture{QImage(4, 4, QImage::Format_ARGB32)}; }},
        {"vexaGlobal::gVexaVignettage",
         [] { vexaGlobal::gVexaVignettage = platform::PngPicture{QImage(4, 4, QImage::Format_ARGB32)}; }},
        {"a bundle picture loaded", [] { QVERIFY(!resources::noisesNB().isNull()); }},
        {"a bundle sound tried", [] { QVERIFY(!resources::bonus2().isNull()); }},
        {"EXIFInfo::Info", [] { EXIFInfo::InitEXIFInfoDictionary(); }},
    };
    // A QVERIFY inside one of these lambdas only returns from the lambda when it fails. The
    // callers must therefore check QTest::currentTestFailed() after each change.
    return all;
}

} // namespace

// Checks that every part of the module state is reached through the name the program uses, and
// that resetModuleState() brings all of it back to load-time values.
class TestModuleState : public QObject {
    Q_OBJECT

    QTemporaryDir m_bundleParent;

private slots:
    // The load-time check must come first, before setting the application bundle or anything else
    // that could load resources.
    void initTestCase()
    {
        // Nothing has run yet: this is a fresh process.
        QVERIFY(atLoadTimeValues());

        // A bundle with one picture and one sound, so the resources room has something to load.
        QVERIFY(m_bundleParent.isValid());
        // The resource loader looks for files under <bundle>/Resources, here noisesNB.jpg (an 8×8
        // gray JPEG) and bonus-2.mp3 (a ten-byte file).
        const QString bundle = m_bundleParent.filePath(QStringLiteral("Kelvara"));
        QVERIFY(QDir().mkpath(bundle + QStringLiteral("/Resources")));
        QImage noise(8, 8, QImage::Format_RGB32);
        noise.fill(Qt::gray);
        QVERIFY(noise.save(bundle + QStringLiteral("/Resources/noisesNB.jpg"), "JPEG"));
        QFile sound(bundle + QStringLiteral("/Resources/bonus-2.mp3"));
        QVERIFY(sound.open(QIODevice::WriteOnly));
        QCOMPARE(sound.write(QByteArray("ID3\x03\x00\x00\x00\x00\x00\x00", 10)), 10);
        sound.close();
        // Points the resource functions at the temporary bundle; cleanupTestCase clears this again
        // with an empty FolderItem.
        platform::setApplicationBundle(platform::FolderItem(bundle));
    }

    // The reset runs before the bundle is cleared, so nothing is left holding resources from the
    // temporary directory when it is removed.
    void cleanupTestCase()
    {
        resetModuleState();
        platform::setApplicationBundle({});
    }

    // Qt calls cleanup() after every data row as well, so each row starts from load-time values
    // even if the previous row failed midway.
    void cleanup() { resetModuleState(); }

    void eachPieceIsResetByName_data()
    {
        QTest::addColumn<int>("piece");
        // The column holds the index as int; the row tag is the piece's name, so failures name the
        // piece.
        for (size_t i = 0; i < pieces().size(); ++i)
            QTest::newRow(pieces()[i].name) << int(i);
    }

    void eachPieceIsResetByName()
    {
        QFETCH(int, piece);
        // A failure here means an earlier row or test left state behind; it says nothing about
        // this piece.
        QVERIFY(atLoadTimeValues());
        pieces()[size_t(piece)].change();
        // A failed QVERIFY inside change() has already been recorded; returning here avoids a
        // second, misleading failure.
        if (QTest::currentTestFailed())
            return;
        // If the change does not show, that name writes to something outside the module state that
        // resetModuleState() covers.
        QVERIFY2(!atLoadTimeValues(), "the name does not reach the module state");
        resetModuleState();
        QVERIFY(atLoadTimeValues());
    }

    // All changes are applied together before a single reset, so the reset must undo them however
    // they combine.
    void everyPieceAtOnce()
    {
        for (const Piece& piece : pieces()) {
            piece.change();
            if (QTest::currentTestFailed())
                return;
        }
        resetModuleState();
        QVERIFY(atLoadTimeValues());
    }
};

QTEST_MAIN(TestModuleState)
#include "test_module_state.moc"
