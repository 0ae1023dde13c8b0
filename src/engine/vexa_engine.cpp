#include "engine/vexa_engine.h"

#include "common/resources/resources.h"
#include "common/routines/routines.h"
#include "common/state/state.h"
#include "engine/composition.h"
#include "engine/data_package.h"
#include "engine/engine_log.h"
#include "engine/print_composer.h"
#include "engine/resizer.h"
#include "engine/window_vexa.h"
#include "metadata/exif_read.h"
#include "platform/base/text.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/plain_text.h"
#include "platform/picture/memory_tuning.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

platform::Random& randomSource()
{
    if (!globals::g_random)
        globals::g_random = std::make_unique<platform::Random>();
    return *globals::g_random;
}

// Before the application object exists there is no other thread yet.
[[maybe_unused]] bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// The members the window and the composition read are the GUI thread's; debug builds stop where
// one is used from another thread.
void assertGuiThread([[maybe_unused]] const char* where)
{
    Q_ASSERT_X(onGuiThread(), where, "used off the GUI thread");
}

} // namespace

vexaEngine::vexaEngine(const platform::FolderItem& file, WindowVexa* window, const platform::Picture& pic)
    : f(file), wind(window)
{
    m_work.gOriginal = pic;
}

vexaEngine::~vexaEngine()
{
    stop();
}

const vexaEngine::Prepared& vexaEngine::prepared() const
{
    assertGuiThread("vexaEngine::prepared");
    return m_prepared;
}

void vexaEngine::releaseDevelopment()
{
    assertGuiThread("vexaEngine::releaseDevelopment");
    // The process keeps freed picture memory for the next print; what a developed print lets go
    // of would stay with it for good, as prints are left on the desktop.
    {
        const platform::FreedMemoryGivenBack givenBack;
        m_prepared.VignetteZorvik.releaseFramesBeforeLast();
        if (!m_prepared.windowPhoto.isNull())
            m_prepared.gOriginal = {};
    }
    // Packing takes a fifth of a second: the worker does it, its preparing long over.
    if (m_prepared.windowPhoto.isNull() || !m_prepared.packedWindowPhoto.isEmpty() || m_packing || stopping())
        return;
    m_packing = true;
    if (m_worker.joinable())
        m_worker.join();
    m_worker = std::thread([this, photo = m_prepared.windowPhoto]() mutable { packWindowPhoto(std::move(photo)); });
}

void vexaEngine::packWindowPhoto(QImage photo)
{
    QByteArray packed;
    {
        const platform::FreedMemoryGivenBack givenBack; // the encoder's buffers
        packed = compose::packWindowPhoto(photo);
        photo = QImage();
    }
    if (packed.isEmpty())
        return; // the photo stays as it is
    // The step returns without the event loop: it may take the packed copy from here.
    onGui([this, &packed] {
        const platform::FreedMemoryGivenBack givenBack;
        m_prepared.packedWindowPhoto = std::move(packed);
        m_prepared.windowPhoto = QImage();
    });
}

void vexaEngine::Run()
{
    assertGuiThread("vexaEngine::Run");
    if (m_started)
        return;
    m_started = true;
    m_running.store(true, std::memory_order_release);
    m_worker = std::thread([this] { Event_Run(); });
}

void vexaEngine::stop()
{
    assertGuiThread("vexaEngine::stop");
    m_gui.close();
    if (m_worker.joinable())
        m_worker.join();
    m_running.store(false, std::memory_order_release);
    releaseProcessCount(); // a step dropped by the stop cannot give it back any more
}

void vexaEngine::releaseProcessCount()
{
    if (m_countedInProcess.exchange(false, std::memory_order_acq_rel))
        globalsData::gTotalProcess = globalsData::gTotalProcess - 1;
}

void vexaEngine::showMessage(bool beepFirst, const QString& text)
{
    onGui([beepFirst, text] {
        if (beepFirst)
            platform::desktop().beep();
        platform::desktop().messageBox(text);
    });
}

int vexaEngine::tiltFor(int T, int k)
{
    return platform::truncToInt(k - T / 2.0);
}

void vexaEngine::Event_Run()
{
    if (!f.isNull() || !m_work.gOriginal.isNull())
        init();
    else
        showMessage(false, QStringLiteral("Error #18 : no path"));
    // Ended before the print was shown: the progress count goes back to what it was, and what
    // the worker made is not kept (after a print the last step has taken all of it already).
    if (m_countedInProcess.load(std::memory_order_acquire))
        onGui([this] { releaseProcessCount(); });
    m_work = Prepared();
    m_running.store(false, std::memory_order_release);
}

void vexaEngine::init()
{
    if (!f.isNull()) {
        m_work.gFichier = f.name();
        if (m_work.gOriginal.isNull())
            m_work.gOriginal = frames::decodePhoto(f.absolutePath());
    } else {
        m_work.gFichier = QStringLiteral("Clipboard");
    }
    // A sliver the enlargement would blow up beyond any memory is refused like an unreadable file.
    if (m_work.gOriginal.isNull() || !frames::enlargementIsSane(m_work.gOriginal.size())) {
        // The decoders have logged why they refused a photo they could not read.
        const QString reason = m_work.gOriginal.isNull() ? QStringLiteral("unreadable")
                                                         : QStringLiteral("%1 x %2 pixels, too narrow to enlarge")
                                                               .arg(m_work.gOriginal.width())
                                                               .arg(m_work.gOriginal.height());
        qCDebug(lcEngine, "picture refused: %s: %s", qUtf8Printable(f.isNull() ? m_work.gFichier : f.absolutePath()),
                qUtf8Printable(reason));
        m_work.gOriginal = {};
        showMessage(true, QStringLiteral("Picture file invalid !"));
        return;
    }

    int degree = 0;
    QSize window;
    bool autoRotation = false;
    platform::PngPicture frameArt;
    platform::PngPicture vignettingArt;
    const bool ok = onGui([this, &degree, &window, &autoRotation, &frameArt, &vignettingArt] {
        if (globals::gFlash)
            globals::doFlashEffect();
        const int T = globals::gThumbRotation;
        degree = tiltFor(T, randomSource().InRange(0, T));
        window = wind ? wind->size() : QSize(250, 250);
        globalsData::gTotalProcess = globalsData::gTotalProcess + 1;
        m_countedInProcess.store(true, std::memory_order_release);
        globalsData::startWait(true);
        // Read here, where the orientation stage begins.
        autoRotation = globals::gAutoRotation;
        // The worker works on its own shares of the print pictures, never on the module's.
        frameArt = vexaGlobal::gVexaMask;
        vignettingArt = vexaGlobal::gVexaVignettage;
    });
    if (!ok)
        return;
    m_work.degree = degree;
    m_work.windWidth = window.width();
    m_work.windHeight = window.height();
    m_autoRotation = autoRotation;
    m_frameArt = std::move(frameArt);
    m_vignettingArt = std::move(vignettingArt);
    createAnimation(f);
}

void vexaEngine::createAnimation(const platform::FolderItem& file)
{
    // Stage 1: upright.
    QString orientation;
    if (!file.isNull() && m_autoRotation)
        orientation = ExifRead::GetEXIFInfo(file.absolutePath());
    m_work.gOriginal = frames::orientUpright(std::move(m_work.gOriginal), orientation);
    if (stopping())
        return;

    // Stage 2: enlargement of a photo smaller than the print.
    if (const std::optional<QSize> size = frames::enlargedSize(m_work.gOriginal.size())) {
        const bool ok = onGui([] {
            if (globals::gAlertWindowSmall) {
                platform::desktop().beep();
                platform::desktop().messageBox(QStringLiteral(
                    "Be careful : picture too small. Final resolution will not be optimal. Width and height must be "
                    "bigger than 1260 pixels. Good luck !"));
            }
        });
        if (!ok)
            return;
        m_work.gOriginal = platform::ScaleMBS(m_work.gOriginal, size->width(), size->height(), true);
        if (m_work.gOriginal.isNull()) {
            qCWarning(lcEngine, "picture refused: %s: out of memory enlarging it to %d x %d pixels",
                      qUtf8Printable(m_work.gFichier), size->width(), size->height());
            showMessage(true, QStringLiteral("Picture file invalid !"));
            return;
        }
    }

    // Stage 3: the pieces all frames share.
    const platform::Picture thumbnail = globals::globalResizePicture2(
        m_work.gOriginal, frames::kThumbWidth, frames::kThumbHeight, Qt::black, false, false, true, true, 0, Qt::black);
    frames::FramePieces pieces;
    pieces.frameThumb = frames::cardSizedWithMask(m_frameArt);
    const platform::Picture vignetteThumb = frames::cardSizedWithMask(m_vignettingArt);
    m_frameArt = {};
    m_vignettingArt = {};
    if (stopping())
        return;
    Tint tint{};
    platform::Picture mark;
    if (!onGui([&thumbnail, &tint, &mark] {
            tint = analyseColor(thumbnail);
            mark = resources::croixmask();
        }))
        return;
    m_work.colorR = tint.r;
    m_work.colorG = tint.g;
    m_work.colorB = tint.b;
    pieces.tintedPhoto = platform::ChangeContrastMBS(thumbnail, tint.r, tint.g, tint.b);
    pieces.invertedVignette = vignetteThumb.isNull() ? platform::Picture() : platform::InvertMBS(vignetteThumb);
    pieces.markShape = mark;
    pieces.degree = m_work.degree;
    pieces.window = QSize(m_work.windWidth, m_work.windHeight);
    pieces.steps = steps;
    m_work.VignetteZorvikMask = frames::makeShapeMask(m_work.degree, pieces.window);

    // Stage 4: the frames, made when shown.
    m_work.VignetteZorvik = frames::FrameSet(std::move(pieces));
    if (stopping())
        return;

    // Stage 5: the print handed to the GUI thread, then the window.
    onGui([this, file] {
        m_prepared = std::move(m_work);
        if (!wind)
            return;
        wind->resize(m_prepared.VignetteZorvikMask.width(), m_prepared.VignetteZorvikMask.height());
        wind->changeBackground();
        if (globals::gSoundEffect) {
            platform::Sound sound = resources::sonzorvik();
            sound.volume = 60;
            sound.play();
        }
        wind->placeBesideMainWindow();
        const QRect main = shellHooks::mainWindowBounds ? shellHooks::mainWindowBounds() : QRect();
        globals::effectWindow(wind, platform::truncToInt(main.left() + main.width() / 2.0),
                              platform::truncToInt(main.top() + main.height() / 2.0), 1, 1, 5, 1);
        wind->setWindowTitle(file.isNull() ? QStringLiteral("Clipboard") : platform::plainWindowTitle(file.name()));
        wind->timer_tempo.setMode(platform::Timer::ModeMultiple);
        wind->timer_tempo.setPeriod(500);
        releaseProcessCount();
        globalsData::gTotalDevelopment = globalsData::gTotalDevelopment - 1;
    });
}

vexaEngine::Tint vexaEngine::analyseColor(const platform::Picture&)
{
    assertGuiThread("vexaEngine::analyseColor");
    static constexpr Tint kTints[] = {
        {-0.2, 0.0, 0.4}, {-0.2, 0.6, 0.4},  {0.4, 0.0, 0.6},  {-0.2, 0.6, -0.4},
        {-0.2, 0.2, 0.4}, {-0.4, 0.7, -0.1}, {0.5, -0.2, 0.4},
    };
    return kTints[std::clamp(randomSource().InRange(0, 6), 0, 6)];
}

void vexaEngine::createVexa(const platform::FolderItem& file, double level)
{
    assertGuiThread("vexaEngine::createVexa");
    if (!wind)
        return;
    // From the full level on only the window photo is read, made once here; once packed, it is
    // unpacked for this print alone.
    if (level >= steps && m_prepared.windowPhoto.isNull() && m_prepared.packedWindowPhoto.isEmpty())
        m_prepared.windowPhoto = compose::windowPhotoOf(m_prepared.gOriginal);
    compose::PreparedPrint print;
    print.windowPhoto = m_prepared.windowPhoto;
    if (level >= steps && print.windowPhoto.isNull())
        print.windowPhoto = compose::unpackWindowPhoto(m_prepared.packedWindowPhoto);
    if (print.windowPhoto.isNull())
        print.gOriginal = m_prepared.gOriginal;
    print.gFichier = m_prepared.gFichier;
    print.colorR = m_prepared.colorR;
    print.colorG = m_prepared.colorG;
    print.colorB = m_prepared.colorB;
    print.steps = steps;
    compose::createVexa(print, file, level, *wind);
}
