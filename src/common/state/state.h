#pragma once
// The module state the whole program shares: the quit-without-asking flag, the thirteen
// settings, the destination folder, the film counter, the print queue, the active-engine count,
// the progress pictures, the display list, the random source, the data package with its two print
// pictures, and the bundle's pictures and sounds loaded so far.
//
// All of it is one ModuleState, whose member initialisers are the load-time values. The program
// reaches each part by its own name (globals::gBlur, globalsData::wind_instance, ...), a reference
// bound into that one object, so a reset is one assignment of a fresh ModuleState and a part added
// later is reset with the rest. Touched only on the GUI thread (print engines hand their updates
// to it), except the loaded resources, which the resources room guards with its own lock.

#include "platform/base/random.h"
#include "platform/base/text.h"
#include "platform/desktop/folder_item.h"
#include "platform/desktop/sound.h"
#include "platform/picture/picture.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One queued print: the print window with its engine. The queue starts engines through this.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    static constexpr int kNotRunning = 4;
    // The engine's thread state: kNotRunning before it runs and after its work has ended.
    virtual int engineState() const = 0;
    virtual void runEngine() = 0;
    // Asks a running engine to stop at its next step and waits for it (used at quit).
    virtual void stopEngine() = 0;
};

struct ModuleState {
    // globals
    bool gQuitNow = false;
    QList<QPointer<QScreen>> dis;
    QString g_prefname;
    platform::FolderItem gDefaultSavefolder;
    std::unique_ptr<platform::Random> g_random;

    // globals: the settings mirrored by the preference file. Start-up gives them their defaults
    // (globals::applySettingDefaults), which differ from these.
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

    // globalsData
    int gTotalDevelopment = 10;
    std::vector<std::unique_ptr<PrintJob>> wind_instance;
    int gCurrentProcess = -1;
    int gTotalProcess = 0;
    std::vector<platform::Picture> gVexaZone;
    int gVexaZoneAnimation = 0;

    // GlobalsOther
    bool splash = false;

    // The data package's dictionary and the two print pictures read from it; the engine names
    // them (datasPackager::datasDict, vexaGlobal::gVexaMask, vexaGlobal::gVexaVignettage).
    struct DataPackage {
        std::optional<platform::CaseInsensitiveMap<QByteArray>> datasDict; // nothing until first read
        platform::PngPicture gVexaMask;
        platform::PngPicture gVexaVignettage;
        bool operator==(const DataPackage&) const = default;
    } dataPackage;

    // The bundle's pictures and sounds as the resources room has loaded them, by file name.
    struct LoadedResources {
        QHash<QString, platform::Picture> pictures; // the ones that loaded: a failed one is tried again
        QHash<QString, platform::Sound> sounds;     // every one tried, a null sound where none was found
        bool operator==(const LoadedResources&) const = default;
    } loadedResources;

    bool operator==(const ModuleState&) const = default;
};

// The one instance, built at load. Never destroyed (a union leaves its member alone): a process
// ended by exit() (the X server gone) must not destroy print windows after Qt's own thread data.
// The application object empties the print queue before QApplication goes.
union ModuleStateStorage {
    ModuleStateStorage() : state() {}
    ~ModuleStateStorage() {}
    ModuleState state;
};
extern ModuleStateStorage moduleStateStorage;

inline ModuleState& moduleState()
{
    return moduleStateStorage.state;
}

namespace globals {
inline constinit bool& gQuitNow = moduleStateStorage.state.gQuitNow;
inline constinit QList<QPointer<QScreen>>& dis = moduleStateStorage.state.dis;
inline constinit QString& g_prefname = moduleStateStorage.state.g_prefname;
inline constinit platform::FolderItem& gDefaultSavefolder = moduleStateStorage.state.gDefaultSavefolder;
inline constinit std::unique_ptr<platform::Random>& g_random = moduleStateStorage.state.g_random;

inline constinit bool& gDefaultSaveState = moduleStateStorage.state.gDefaultSaveState;
inline constinit QString& gSavePath = moduleStateStorage.state.gSavePath;
inline constinit bool& gAutoRotation = moduleStateStorage.state.gAutoRotation;
inline constinit bool& gNoisePaper = moduleStateStorage.state.gNoisePaper;
inline constinit bool& gNoisePhoto = moduleStateStorage.state.gNoisePhoto;
inline constinit bool& gAlertWindowSmall = moduleStateStorage.state.gAlertWindowSmall;
inline constinit int& gThumbRotation = moduleStateStorage.state.gThumbRotation;
inline constinit bool& gAutoOpen = moduleStateStorage.state.gAutoOpen;
inline constinit bool& gSoundEffect = moduleStateStorage.state.gSoundEffect;
inline constinit int& gVignettingValue = moduleStateStorage.state.gVignettingValue;
inline constinit QString& gwindPos = moduleStateStorage.state.gwindPos;
inline constinit bool& gBlur = moduleStateStorage.state.gBlur;
inline constinit bool& gFlash = moduleStateStorage.state.gFlash;

// The settings' defaults, in the order start-up assigns them; gSavePath becomes the Pictures
// folder's path (empty when there is none).
void applySettingDefaults();

// Asks the application to quit (through its quit question unless gQuitNow is set).
void requestQuit();
} // namespace globals

namespace globalsData {
inline constinit int& gTotalDevelopment = moduleStateStorage.state.gTotalDevelopment;
inline constinit std::vector<std::unique_ptr<PrintJob>>& wind_instance = moduleStateStorage.state.wind_instance;
inline constinit int& gCurrentProcess = moduleStateStorage.state.gCurrentProcess;
inline constinit int& gTotalProcess = moduleStateStorage.state.gTotalProcess;
inline constinit std::vector<platform::Picture>& gVexaZone = moduleStateStorage.state.gVexaZone;
inline constinit int& gVexaZoneAnimation = moduleStateStorage.state.gVexaZoneAnimation;

// Switches the main window's progress animation on or off.
void startWait(bool on);
} // namespace globalsData

namespace GlobalsOther {
inline constinit bool& splash = moduleStateStorage.state.splash;
} // namespace GlobalsOther

// What the shell installs so lower layers can reach the main window and the application
// without depending on them. Not module state: the application object installs them for its
// lifetime and removes them when it goes, and a reset leaves them alone.
namespace shellHooks {
extern std::function<void(bool)> startWait;
extern std::function<QRect()> mainWindowBounds;
extern std::function<void()> requestQuit;
extern std::function<void()> showMainWindow;
} // namespace shellHooks

// Stops running engines and releases the print queue with its windows.
void releasePrintQueue();

// releasePrintQueue(), then the whole module state back to its load-time values, and the EXIF
// reader's last result on this thread forgotten (tests start each case from here). No print
// engine outside the queue may be at work.
void resetModuleState();
