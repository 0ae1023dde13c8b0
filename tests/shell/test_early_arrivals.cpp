// What comes while start-up still runs. Start-up runs the event loop before it has ended (while it
// waits for the splash to be on screen, and in its message boxes), so photos and the session's
// end can arrive in the middle of it:
//  - photos given at launch, opened before the splash is exposed, handed over by a later launch
//    or dropped during a start-up message wait for the end of start-up, then are printed in the
//    order they came, with the data package's frame and the settings of the preference file;
//  - a photo that comes while another's message is up waits for it to be answered, and the
//    session's end then takes the photos still waiting with it;
//  - SIGTERM or SIGHUP during a start-up message ends that message and the program at once, and
//    leaves the preference file alone when start-up had not read it yet.
// The last frame of each print is kept as print-<n>.png in KELVARA_TEST_TMP for a person to see.

#include "app_fixture.h"
#include "fake_desktop.h"

#include "common/filetypes/file_types.h"
#include "common/state/state.h"
#include "engine/vexa_engine.h"
#include "engine/window_vexa.h"
#include "platform/desktop/special_folders.h"
#include "platform/desktop/termination_signals.h"
#include "settings/preferences.h"
#include "settings/wind_about.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/single_instance.h"

#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QEventLoop>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <functional>

using testsupport::Shown;

namespace {

const QString kMissingDestination =
    QStringLiteral("Your destination folder is missing. Default Pictures folder will be used...");
const QString kPictureTooSmall = QStringLiteral("Be careful : picture too small. Final resolution will not be optimal. "
                                                "Width and height must be bigger than 1260 pixels. Good luck !");

// A 600 x 400 JPEG stored on its side with EXIF Orientation 6: bright left half, dark right
// half, so that upright it is bright at the top and dark at the bottom.
QString writeSidewaysPhoto(const QString& folder, const QString& name)
{
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x20, 0x20));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            image.setPixel(x, y, qRgb(0xf0, 0xf0, 0xf0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    // APP1 "Exif" after the SOI: a big-endian TIFF header, IFD0 with Orientation (SHORT) = 6 alone.
    jpeg.insert(2, QByteArray::fromHex("ffe10022457869660000"
                                       "4d4d002a00000008"
                                       "0001011200030000000100060000"
                                       "00000000"));
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
        return {};
    return path;
}

// Runs a callback when an object receives an event of one type.
class OnEvent : public QObject {
public:
    OnEvent(QObject* watched, QEvent::Type type, std::function<void()> run) : m_type(type), m_run(std::move(run))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type && m_run)
            m_run();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_run;
};

// The user's preference file as a previous run left it, from settings changed from the defaults.
void leavePreferenceFile(const std::function<void()>& change)
{
    globals::g_prefname = QStringLiteral("Kelvara prefs.plist");
    globals::applySettingDefaults();
    globals::gSoundEffect = false;
    change();
    preferences::CreatePref();
    shelltest::resetShell();
}

QString preferencePath()
{
    return platform::preferencesFolder().child(QStringLiteral("Kelvara prefs.plist")).absolutePath();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double meanGrey(const QImage& image, const QRect& rect)
{
    double sum = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (double(rect.width()) * rect.height());
}

// Qt refuses to run event loops once the application was asked to quit, until its own loop has
// run: the next case needs them again.
void runTheApplicationLoopOnce()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace

class TestEarlyArrivals : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_photos;

    static WindowVexa& print(size_t i) { return static_cast<WindowVexa&>(*globalsData::wind_instance[i]); }

private slots:
    void initTestCase()
    {
        shelltest::useTemporaryHome();
        myFileTypes::_Initialize();
        QVERIFY(m_photos.isValid());
    }
    void cleanup()
    {
        QFile::remove(preferencePath());
        platform::setApplicationBundle(platform::FolderItem(shelltest::buildBundle()));
        shelltest::resetShell();
    }

    void photosWaitForTheEndOfStartup()
    {
        // Settings that change the print: a warning for small photos (off by default, and before
        // any setting is read), no tilt (the default tilts). The destination that cannot be
        // resolved makes start-up show a message.
        leavePreferenceFile([] {
            globals::gAlertWindowSmall = true;
            globals::gThumbRotation = 0;
            globals::gSavePath = QStringLiteral("relative/path");
        });
        const QStringList names{"launch.jpg", "opened.jpg", "forwarded.jpg", "dropped.jpg"};
        QStringList photos;
        for (const QString& name : names) {
            photos << writeSidewaysPhoto(m_photos.path(), name);
            QVERIFY(!photos.last().isEmpty());
        }

        testsupport::ScopedFakeDesktop desktop;
        App app;
        app.setExitOnQuit(false);
        SingleInstance running;
        app.openDocumentsFrom(running);
        running.listen();
        QStringList takenInDuringStartup;
        const auto queuedNow = [&takenInDuringStartup](const QString& moment) {
            if (!globalsData::wind_instance.empty())
                takenInDuringStartup << moment;
        };

        // Given at launch.
        app.openDocuments({photos[0]});
        // Opened by the desktop when the splash is shown, before the window system exposed it.
        bool openedBeforeExposed = false;
        const OnEvent onShow(&WindAbout::instance(), QEvent::Show, [&] {
            const QWindow* handle = WindAbout::instance().windowHandle();
            openedBeforeExposed = !handle || !handle->isExposed();
            app.openDocuments({photos[1]});
            queuedNow("splash shown");
        });
        // During the start-up message: a later launch hands a photo over, then one is dropped on
        // the main window; the message is answered once the handed-over photo has come.
        desktop->onShown = [&](const Shown& shown) {
            if (shown.text != kMissingDestination)
                return;
            QEventLoop box;
            connect(&running, &SingleInstance::documentsReceived, &box, [&box] { box.exit(1); });
            QTimer::singleShot(30000, &box, [&box] { box.exit(0); });
            SingleInstance later;
            QVERIFY(later.forwardToRunning({photos[2]}));
            QVERIFY2(box.exec() == 1, "the other launch's photo never came");
            queuedNow("handed over");
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(photos[3])});
            QDropEvent drop(QPointF(128, 128), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            static_cast<QObject&>(Window1::instance()).event(&drop);
            queuedNow("dropped");
        };
        app.Event_Open();
        desktop->onShown = nullptr;

        QVERIFY(openedBeforeExposed);
        QCOMPARE(desktop->messages().first(), kMissingDestination);
        QCOMPARE(takenInDuringStartup, QStringList());
        QCOMPARE(globalsData::wind_instance.size(), size_t(names.size()));
        for (size_t i = 0; i < globalsData::wind_instance.size(); ++i)
            QCOMPARE(print(i).f.name(), names[int(i)]);

        // The queue prints them one after the other.
        const auto allPrepared = [] {
            for (const auto& job : globalsData::wind_instance)
                if (static_cast<WindowVexa&>(*job).vexaThread->prepared().VignetteZorvik.isEmpty())
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(allPrepared(), 120000);
        QCOMPARE(desktop->messages().count(kPictureTooSmall), names.size());

        const QString artifacts = qEnvironmentVariable("KELVARA_TEST_TMP", QDir::tempPath());
        QDir().mkpath(artifacts);
        for (size_t i = 0; i < globalsData::wind_instance.size(); ++i) {
            const vexaEngine::Prepared& prepared = print(i).vexaThread->prepared();
            const QString name = names[int(i)];
            QCOMPARE(prepared.degree, 0);
            // Upright: stored on its side, it comes out portrait, bright above dark.
            const QImage photo = prepared.gOriginal.image;
            QVERIFY2(photo.height() > photo.width(), qPrintable(name));
            const int w = photo.width(), h = photo.height();
            QVERIFY2(meanGrey(photo, QRect(0, 0, w, h / 2)) - meanGrey(photo, QRect(0, h / 2, w, h / 2)) > 100,
                     qPrintable(name));
            // The frame's pale paper at the card's foot, under the photo; bare, the card is black there.
            const QImage last = prepared.VignetteZorvik[print(i).vexaThread->steps].image;
            last.save(QStringLiteral("%1/print-%2.png").arg(artifacts).arg(i + 1));
            QVERIFY2(meanGrey(last, QRect(12, 150, 80, 28)) > 200, qPrintable(name));
        }
    }

    void photosDuringAnIntakeMessage_data()
    {
        QTest::addColumn<bool>("sessionEnds");
        QTest::addColumn<int>("refusals");
        // The message of the first photo runs the event loop: the photo that comes then waits for
        // it to be answered, and its own message follows, never inside it.
        QTest::newRow("a photo that comes meanwhile waits its turn") << false << 3;
        // The session ends during that message: the photos still waiting go with the program.
        QTest::newRow("the session ends meanwhile") << true << 1;
    }
    void photosDuringAnIntakeMessage()
    {
        QFETCH(bool, sessionEnds);
        QFETCH(int, refusals);
        QStringList photos;
        for (const char* name : {"first.jpg", "second.jpg", "meanwhile.jpg"}) {
            photos << writeSidewaysPhoto(m_photos.path(), name);
            QVERIFY(!photos.last().isEmpty());
        }
        testsupport::ScopedFakeDesktop desktop;
        platform::TerminationSignals sessionEnd;
        QVERIFY(sessionEnd.isActive());
        App app;
        app.endSessionOn(sessionEnd);
        app.Event_Open();
        QVERIFY(!app.hasQuit());
        // An empty cartridge: every photo is refused with a message.
        globalsData::gTotalDevelopment = -1;

        int open = 0;
        int deepest = 0;
        QStringList ended;
        desktop->onShown = [&](const Shown& shown) {
            if (shown.kind != Shown::Message)
                return;
            deepest = std::max(deepest, ++open);
            const bool first = ended.isEmpty() && open == 1 && desktop->count(Shown::Message) == 1;
            QEventLoop box;
            if (first && sessionEnds)
                ::raise(SIGTERM);
            else if (first)
                QTimer::singleShot(0, &app, [&] { app.openDocuments({photos[2]}); });
            QTimer::singleShot(first ? 200 : 0, &box, [&box] { box.exit(1); });
            box.exec();
            ended << shown.text;
            --open;
        };
        app.openDocuments({photos[0], photos[1]});
        QTRY_COMPARE(ended.size(), refusals);
        desktop->onShown = nullptr;
        if (sessionEnds)
            runTheApplicationLoopOnce();

        QCOMPARE(deepest, 1);
        QCOMPARE(desktop->count(Shown::Message), refusals);
        QCOMPARE(app.hasQuit(), sessionEnds);
        QVERIFY(globalsData::wind_instance.empty());
    }

    void sessionEndDuringAStartupMessage_data()
    {
        QTest::addColumn<bool>("withDatas");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("message");         // the message on screen when the signal comes
        QTest::addColumn<QStringList>("endedAtOnce"); // later messages, ended without an answer
        QTest::addColumn<QString>("lastStatus");
        QTest::addColumn<bool>("preferencesWritten");
        // Before the preference file is read: it stays as it is.
        QTest::newRow("SIGTERM at the data package's message")
            << false << SIGTERM << "Error during opening datas. Please make a new installation."
            << QStringList{"ERROR : mask picture file #1 missing - 1", "ERROR : effect picture file #1 missing - 1"}
            << "Loading resources..." << false;
        // After it: written from the settings read, as any quit writes them.
        QTest::newRow("SIGHUP at the destination message")
            << true << SIGHUP << kMissingDestination << QStringList{} << "Loading prefs..." << true;
    }
    void sessionEndDuringAStartupMessage()
    {
        QFETCH(bool, withDatas);
        QFETCH(int, signalNumber);
        QFETCH(QString, message);
        QFETCH(QStringList, endedAtOnce);
        QFETCH(QString, lastStatus);
        QFETCH(bool, preferencesWritten);
        // The file as the user left it: settings of their own, in a layout of their own.
        QDir().mkpath(platform::preferencesFolder().absolutePath());
        QFile user(preferencePath());
        QVERIFY(user.open(QIODevice::WriteOnly));
        user.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><BlurEffect>no</BlurEffect>"
                   "<SavePath>relative/path</SavePath></root>\n");
        user.close();
        const QByteArray before = fileBytes(preferencePath());
        QTemporaryDir bundleParent;
        if (!withDatas) {
            QDir(bundleParent.path()).mkpath("Kelvara/Resources");
            platform::setApplicationBundle(platform::FolderItem(bundleParent.path() + "/Kelvara"));
        }

        testsupport::ScopedFakeDesktop desktop;
        platform::TerminationSignals sessionEnd;
        QVERIFY(sessionEnd.isActive());
        App app; // with its real quit, which ends the event loop
        app.endSessionOn(sessionEnd);
        QSignalSpy quitting(&app, &App::quitting);
        QStringList statuses;
        connect(&WindAbout::instance(), &WindAbout::statusChanged, this,
                [&statuses](const QString& s) { statuses << s; });
        // Each message runs a modal loop of its own, as a real box does; the user would answer
        // the first one only after a long while.
        QStringList ended;
        desktop->onShown = [&](const Shown& shown) {
            if (shown.kind != Shown::Message)
                return;
            QEventLoop box;
            if (shown.text == message) {
                ::raise(signalNumber);
                QTimer::singleShot(30000, &box, [&box] { box.exit(1); });
            } else {
                QTimer::singleShot(0, &box, [&box] { box.exit(1); });
            }
            const int how = box.exec();
            ended << shown.text + (how == 0 ? " (ended by the quit)" : how < 0 ? " (ended at once)" : " (answered)");
        };
        app.Event_Open();
        desktop->onShown = nullptr;
        runTheApplicationLoopOnce();

        QStringList expected{message + " (ended by the quit)"};
        for (const QString& later : endedAtOnce)
            expected << later + " (ended at once)";
        QCOMPARE(ended, expected);
        QVERIFY(app.hasQuit());
        QCOMPARE(quitting.count(), 1);
        QCOMPARE(quitting.first().first().toInt(), 0);
        QCOMPARE(desktop->count(Shown::Dialog), 0); // no quit question
        QCOMPARE(statuses.last(), lastStatus);      // start-up went no further
        const QByteArray after = fileBytes(preferencePath());
        if (preferencesWritten) {
            QVERIFY(after != before);
            QVERIFY(after.contains("<BlurEffect>no</BlurEffect>"));
        } else {
            QCOMPARE(after, before);
        }
    }
};

QTEST_MAIN(TestEarlyArrivals)
#include "test_early_arrivals.moc"
