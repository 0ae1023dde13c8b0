#include "engine/vexa_engine.h"

#include "engine/composition.h"
#include "engine/data_package.h"
#include "engine/engine_log.h"
#include "engine/resizer.h"
#include "engine/window_vexa.h"
#include "metadata/exif_read.h"
#include "platform/desktop/desktop.h"
#include "platform/base/text.h"
#include "shell/resources/resources.h"
#include "shell/routines/routines.h"
#include "shell/state/state.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <condition_variable>

namespace {

platform::Random& randomSource()
{
    if (!globals::g_random)
        globals::g_random = std::make_unique<platform::Random>();
    return *globals::g_random;
}

} // namespace

// One step handed to the GUI thread. The GUI side runs it unless the engine gave up waiting.
struct vexaEngine::Handoff {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool cancelled = false;
};

vexaEngine::vexaEngine(const platform::FolderItem& file, WindowVexa* window, const platform::Picture& pic)
    : f(file), gOriginal(pic), wind(window), steps(400)
{
}

vexaEngine::~vexaEngine()
{
    stop();
}

void vexaEngine::Run()
{
    if (m_started)
        return;
    m_started = true;
    m_running.store(true, std::memory_order_release);
    m_worker = std::thread([this] { Event_Run(); });
}

void vexaEngine::stop()
{
    {
        std::lock_guard guard(m_handoffLock);
        m_stop.store(true, std::memory_order_release);
        if (m_pending) {
            std::lock_guard pendingGuard(m_pending->lock);
            m_pending->cancelled = true;
            m_pending->changed.notify_all();
        }
    }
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

bool vexaEngine::onGui(std::function<void()> step)
{
    auto handoff = std::make_shared<Handoff>();
    {
        // Under the same lock as stop(): either this sees the stop, or stop() sees this step.
        std::lock_guard guard(m_handoffLock);
        if (stopping())
            return false;
        m_pending = handoff;
    }
    QObject* context = QCoreApplication::instance();
    if (!context)
        return false;
    QMetaObject::invokeMethod(
        context,
        [handoff, step = std::move(step)] {
            {
                std::lock_guard guard(handoff->lock);
                if (handoff->cancelled)
                    return;
            }
            step();
            std::lock_guard guard(handoff->lock);
            handoff->done = true;
            handoff->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock wait(handoff->lock);
    handoff->changed.wait(wait, [&] { return handoff->done || handoff->cancelled; });
    const bool ran = handoff->done && !handoff->cancelled;
    wait.unlock();
    std::lock_guard guard(m_handoffLock);
    m_pending.reset();
    return ran && !stopping();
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
    if (!f.isNull() || !gOriginal.isNull())
        init();
    else
        showMessage(false, QStringLiteral("Error #18 : no path"));
    // Ended before the print was shown: the progress count goes back to what it was.
    if (m_countedInProcess.load(std::memory_order_acquire))
        onGui([this] { releaseProcessCount(); });
    m_running.store(false, std::memory_order_release);
}

void vexaEngine::init()
{
    if (!f.isNull()) {
        gFichier = f.name();
        if (gOriginal.isNull())
            gOriginal = frames::decodePhoto(f.absolutePath());
    } else {
        gFichier = QStringLiteral("Clipboard");
    }
    // A sliver the enlargement would blow up beyond any memory is refused like an unreadable file.
    if (gOriginal.isNull() || !frames::enlargementIsSane(gOriginal.size())) {
        // The decoders have logged why they refused a photo they could not read.
        const QString reason = gOriginal.isNull() ? QStringLiteral("unreadable")
                                                  : QStringLiteral("%1 x %2 pixels, too narrow to enlarge")
                                                        .arg(gOriginal.width())
                                                        .arg(gOriginal.height());
        qCDebug(lcEngine, "picture refused: %s: %s", qUtf8Printable(f.isNull() ? gFichier : f.absolutePath()),
                qUtf8Printable(reason));
        gOriginal = {};
        showMessage(true, QStringLiteral("Picture file invalid !"));
        return;
    }

    bool autoRotation = false;
    platform::PngPicture frameArt;
    platform::PngPicture vignettingArt;
    const bool ok = onGui([this, &autoRotation, &frameArt, &vignettingArt] {
        if (globals::gFlash)
            globals::doFlashEffect();
        const int T = globals::gThumbRotation;
        degree = tiltFor(T, randomSource().InRange(0, T));
        windWidth = wind ? wind->width() : 250;
        windHeight = wind ? wind->height() : 250;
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
    gOriginal = frames::orientUpright(std::move(gOriginal), orientation);
    if (stopping())
        return;

    // Stage 2: enlargement of a photo smaller than the print.
    if (const std::optional<QSize> size = frames::enlargedSize(gOriginal.size())) {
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
        gOriginal = platform::ScaleMBS(gOriginal, size->width(), size->height(), true);
        if (gOriginal.isNull()) {
            qCWarning(lcEngine, "picture refused: %s: out of memory enlarging it to %d x %d pixels",
                      qUtf8Printable(gFichier), size->width(), size->height());
            showMessage(true, QStringLiteral("Picture file invalid !"));
            return;
        }
    }

    // Stage 3: the pieces all frames share.
    const platform::Picture thumbnail = globals::globalResizePicture2(
        gOriginal, frames::kThumbWidth, frames::kThumbHeight, Qt::black, false, false, true, true, 0, Qt::black);
    frames::FramePieces pieces;
    pieces.frameThumb = frames::cardSizedWithMask(m_frameArt);
    const platform::Picture vignetteThumb = frames::cardSizedWithMask(m_vignettingArt);
    m_frameArt = {};
    m_vignettingArt = {};
    if (stopping())
        return;
    platform::Picture mark;
    if (!onGui([this, &thumbnail, &mark] {
            analyseColor(thumbnail);
            mark = resources::croixmask();
        }))
        return;
    pieces.tintedPhoto = platform::ChangeContrastMBS(thumbnail, colorR, colorG, colorB);
    pieces.invertedVignette = vignetteThumb.isNull() ? platform::Picture() : platform::InvertMBS(vignetteThumb);
    pieces.markShape = mark;
    pieces.degree = degree;
    pieces.window = QSize(windWidth, windHeight);
    pieces.steps = steps;
    VignetteZorvikMask = frames::makeShapeMask(degree, pieces.window);

    // Stage 4: the frames, made when shown.
    VignetteZorvik = frames::FrameSet(std::move(pieces));
    if (stopping())
        return;

    // Stage 5: the window.
    onGui([this, file] {
        if (!wind)
            return;
        wind->resize(VignetteZorvikMask.width(), VignetteZorvikMask.height());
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
        wind->setWindowTitle(file.isNull() ? QStringLiteral("Clipboard") : file.name());
        wind->timer_tempo.setMode(platform::Timer::ModeMultiple);
        wind->timer_tempo.setPeriod(500);
        releaseProcessCount();
        globalsData::gTotalDevelopment = globalsData::gTotalDevelopment - 1;
    });
}

void vexaEngine::analyseColor(const platform::Picture&)
{
    struct Tint {
        double r, g, b;
    };
    static constexpr Tint kTints[] = {
        {-0.2, 0.0, 0.4}, {-0.2, 0.6, 0.4},  {0.4, 0.0, 0.6},  {-0.2, 0.6, -0.4},
        {-0.2, 0.2, 0.4}, {-0.4, 0.7, -0.1}, {0.5, -0.2, 0.4},
    };
    const Tint& tint = kTints[std::clamp(randomSource().InRange(0, 6), 0, 6)];
    colorR = tint.r;
    colorG = tint.g;
    colorB = tint.b;
}

void vexaEngine::createVexa(const platform::FolderItem& file, double level)
{
    if (!wind)
        return;
    compose::PreparedPrint print;
    print.gOriginal = gOriginal;
    print.gFichier = gFichier;
    print.colorR = colorR;
    print.colorG = colorG;
    print.colorB = colorB;
    print.steps = steps;
    compose::createVexa(print, file, level, *wind);
}
