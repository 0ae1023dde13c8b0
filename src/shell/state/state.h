#pragma once
// The module state the whole program shares: the quit-without-asking flag, the thirteen
// settings, the destination folder, the film counter, the print queue, the active-engine count,
// the progress pictures, the display list and the random source. Plain variables with their
// load-time values, touched only on the GUI thread (print engines hand their updates to it).

#include "platform/desktop/folder_item.h"
#include "platform/picture/picture.h"
#include "platform/base/random.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QString>

#include <functional>
#include <memory>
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

namespace globals {
extern bool gQuitNow;
extern QList<QPointer<QScreen>> dis;
extern QString g_prefname;
extern platform::FolderItem gDefaultSavefolder;
extern std::unique_ptr<platform::Random> g_random;

// The settings mirrored by the preference file.
extern bool gDefaultSaveState;
extern QString gSavePath;
extern bool gAutoRotation;
extern bool gNoisePaper;
extern bool gNoisePhoto;
extern bool gAlertWindowSmall;
extern int gThumbRotation;
extern bool gAutoOpen;
extern bool gSoundEffect;
extern int gVignettingValue;
extern QString gwindPos;
extern bool gBlur;
extern bool gFlash;

// The settings' defaults, in the order start-up assigns them; gSavePath becomes the Pictures
// folder's path (empty when there is none).
void applySettingDefaults();

// Asks the application to quit (through its quit question unless gQuitNow is set).
void requestQuit();
} // namespace globals

namespace globalsData {
extern int gTotalDevelopment;
// Never destroyed with the program's statics: a process ended by exit() (the X server gone) must
// not destroy print windows after Qt's own thread data. The application object empties it.
extern std::vector<std::unique_ptr<PrintJob>>& wind_instance;
extern int gCurrentProcess;
extern int gTotalProcess;
extern std::vector<platform::Picture> gVexaZone;
extern int gVexaZoneAnimation;

// Switches the main window's progress animation on or off.
void startWait(bool on);
} // namespace globalsData

namespace GlobalsOther {
extern bool splash;
} // namespace GlobalsOther

// What the shell installs so lower layers can reach the main window and the application
// without depending on them.
namespace shellHooks {
extern std::function<void(bool)> startWait;
extern std::function<QRect()> mainWindowBounds;
extern std::function<void()> requestQuit;
extern std::function<void()> showMainWindow;
} // namespace shellHooks

// Stops running engines and releases the print queue with its windows.
void releasePrintQueue();

// releasePrintQueue(), and every variable above back to its load-time value (tests).
void resetModuleState();
