/*
 * Defines the shared program state declared in state.h and two ways to reset it.
 * applySettingDefaults() gives the thirteen settings the values start-up uses before the
 * preference file is read. resetModuleState() returns every variable to its load-time value, which
 * for several settings differs from those defaults. requestQuit() and startWait() forward to hooks
 * the shell installs, and do nothing while a hook is empty.
 */
#include "shell/state/state.h"

#include "platform/desktop/special_folders.h"

namespace globals {
bool gQuitNow = false;
QList<QPointer<QScreen>> dis;
QString g_prefname;
platform::FolderItem gDefaultSavefolder;
std::unique_ptr<platform::Random> g_random;

bool gDefaultSaveState = false;
QString gSavePath;
bool gAutoRotation = false;
bool gNoisePaper = false;
bool gNoisePhoto = false;
bool gAlertWindowSmall = false;
int gThumbRotation = 0;
bool gAutoOpen = false;
bool gSoundEffect = false;
int gVignettingValue = 0;
QString gwindPos;
bool gBlur = false;
bool gFlash = false;

void applySettingDefaults()
{
    gDefaultSaveState = false;
    // Empty when there is no Pictures folder; start-up treats that empty path as fatal and quits.
    gSavePath = platform::picturesFolder().absolutePath();
    gwindPos.clear();
    gAlertWindowSmall = false;
    gAutoRotation = true;
    gThumbRotation = 40;
    gAutoOpen = false;
    gNoisePaper = false;
    gNoisePhoto = false;
    gSoundEffect = true;
    gBlur = true;
    gFlash = false;
    gVignettingValue = 1;
}

void requestQuit()
{
    if (shellHooks::requestQuit)
        shellHooks::requestQuit();
}
} // namespace globals

namespace globalsData {
int gTotalDevelopment = 10;
// Allocated with new and never deleted, so static destruction never runs the print windows'
// destructors; releasePrintQueue() empties it instead.
std::vector<std::unique_ptr<PrintJob>>& wind_instance = *new std::vector<std::unique_ptr<PrintJob>>;
int gCurrentProcess = -1;
int gTotalProcess = 0;
std::vector<platform::Picture> gVexaZone;
int gVexaZoneAnimation = 0;

void startWait(bool on)
{
    if (shellHooks::startWait)
        shellHooks::startWait(on);
}
} // namespace globalsData

namespace GlobalsOther {
bool splash = false;
} // namespace GlobalsOther

namespace shellHooks {
std::function<void(bool)> startWait;
std::function<QRect()> mainWindowBounds;
std::function<void()> requestQuit;
std::function<void()> showMainWindow;
} // namespace shellHooks

void releasePrintQueue()
{
    // Each engine is stopped before clear() destroys its job; null entries are skipped.
    for (auto& job : globalsData::wind_instance)
        if (job)
            job->stopEngine();
    globalsData::wind_instance.clear();
}

void resetModuleState()
{
    releasePrintQueue();

    globals::gQuitNow = false;
    globals::dis.clear();
    globals::g_prefname.clear();
    globals::gDefaultSavefolder = {};
    globals::g_random.reset();
    globals::gDefaultSaveState = false;
    globals::gSavePath.clear();
    globals::gAutoRotation = false;
    globals::gNoisePaper = false;
    globals::gNoisePhoto = false;
    globals::gAlertWindowSmall = false;
    globals::gThumbRotation = 0;
    globals::gAutoOpen = false;
    globals::gSoundEffect = false;
    globals::gVignettingValue = 0;
    globals::gwindPos.clear();
    globals::gBlur = false;
    globals::gFlash = false;

    // Back to 10, its load-time value, not to zero.
    globalsData::gTotalDevelopment = 10;
    globalsData::gCurrentProcess = -1;
    globalsData::gTotalProcess = 0;
    // Only this list of progress pictures is dropped; the resource cache keeps its own copies
    // until resetResourceCache().
    globalsData::gVexaZone.clear();
    globalsData::gVexaZoneAnimation = 0;
    GlobalsOther::splash = false;
}
