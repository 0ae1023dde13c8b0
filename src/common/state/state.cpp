/*
 * Defines the module state's single storage object, the settings' start-up defaults, the shell
 * hooks, and wrappers that call a hook only when the shell has installed one.
 */
#include "common/state/state.h"

#include "metadata/exif_info.h"
#include "platform/desktop/special_folders.h"

ModuleStateStorage moduleStateStorage;

namespace globals {
void applySettingDefaults()
{
    gDefaultSaveState = false;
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
    // Without an installed hook the request does nothing.
    if (shellHooks::requestQuit)
        shellHooks::requestQuit();
}
} // namespace globals

namespace globalsData {
void startWait(bool on)
{
    if (shellHooks::startWait)
        shellHooks::startWait(on);
}
} // namespace globalsData

namespace shellHooks {
std::function<void(bool)> startWait;
std::function<QRect()> mainWindowBounds;
std::function<void()> requestQuit;
std::function<void()> showMainWindow;
} // namespace shellHooks

void releasePrintQueue()
{
    // Each engine is stopped, which waits for it, before clear destroys the jobs and their
    // windows.
    for (auto& job : globalsData::wind_instance)
        if (job)
            job->stopEngine();
    globalsData::wind_instance.clear();
}

void resetModuleState()
{
    // The queue goes first: the fresh ModuleState replaces the vector, and no engine may still be
    // running by then.
    releasePrintQueue();
    moduleState() = ModuleState{};
    // Per thread: each engine's went with its worker.
    EXIFInfo::Info.reset();
}
