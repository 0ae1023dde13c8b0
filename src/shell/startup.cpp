#include "shell/startup.h"

#include "common/resources/resources.h"
#include "common/state/state.h"
#include "engine/data_package.h"
#include "kelvara_config.h"
#include "platform/base/text.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/special_folders.h"
#include "platform/desktop/window_manager_hints.h"
#include "settings/preferences.h"
#include "settings/update_check.h"
#include "settings/wind_about.h"
#include "shell/main_window.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

void status(const QString& text)
{
    WindAbout::instance().setStatus(text);
}

// The Pictures folder as the destination of last resort; created when the home has none yet.
platform::FolderItem picturesFolderCreated()
{
    const platform::FolderItem pictures = platform::picturesFolder();
    if (!pictures.isNull() && !pictures.exists())
        QDir().mkpath(pictures.absolutePath());
    return pictures;
}

void fatalNoPictures()
{
    platform::desktop().messageBox(QStringLiteral("X-Files problem... !\nAre you sure that your computer is not ill ?\n"
                                                  "Default System Pictures folder can be resolved. Sorry. I quit now. "
                                                  "Bye bye."));
    globals::requestQuit();
}

// Settles the destination folder from gSavePath. False when the program must quit.
bool settleDestination()
{
    // The stored text is an absolute path; anything else cannot name the folder.
    const platform::FolderItem saved =
        QDir::isAbsolutePath(globals::gSavePath) ? platform::getFolderItem(globals::gSavePath) : platform::FolderItem{};
    if (!saved.isNull() && saved.exists()) {
        globals::gDefaultSavefolder = saved;
        return true;
    }
    if (saved.isNull())
        platform::desktop().messageBox(
            QStringLiteral("Your destination folder is missing. Default Pictures folder will be used..."));
    const platform::FolderItem pictures = picturesFolderCreated();
    if (pictures.isNull()) {
        fatalNoPictures();
        return false;
    }
    globals::gDefaultSavefolder = pictures;
    globals::gSavePath = pictures.absolutePath();
    return true;
}

void placeMainWindow()
{
    if (globals::gwindPos.isEmpty())
        return;
    const QStringList fields = globals::gwindPos.split(QLatin1Char(','));
    const auto field = [&fields](int i) { return i < fields.size() ? fields[i] : QString(); };
    // Four empty fields are how the preference file keeps a place never set (the window was
    // never dragged or clicked): like an empty text, it leaves the window where its layout puts it.
    if (fields.size() == 4 && std::all_of(fields.begin(), fields.end(), [](const QString& f) { return f.isEmpty(); }))
        return;
    const QPoint saved(platform::truncToInt(platform::val(field(0))), platform::truncToInt(platform::val(field(1))));
    Window1& w = Window1::instance();
    // A position that no screen shows any more (a display unplugged, a damaged file) would leave
    // the one window of the program out of reach: it keeps its first-launch place then.
    // In 64 bits: a saved field may be near the ends of the 32-bit range.
    const qint64 left = saved.x(), top = saved.y();
    const qint64 right = left + w.width(), bottom = top + w.height();
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool seen = std::any_of(screens.begin(), screens.end(), [&](const QScreen* s) {
        const QRect g = s->geometry();
        return left < qint64(g.x()) + g.width() && right > g.x() && top < qint64(g.y()) + g.height() && bottom > g.y();
    });
    if (!screens.isEmpty() && !seen)
        return;
    w.move(saved.x(), w.y());
    w.move(w.x(), saved.y());
}

} // namespace

bool globalsData::INITALL(const std::function<bool()>& cutShort)
{
    const auto stop = [&cutShort] { return cutShort && cutShort(); };

    status(QStringLiteral("Verifying update..."));
    internetSoftVersion::startCheck(QString::fromUtf8(kelvara::config::SiteRoot));

    status(QStringLiteral("Loading resources..."));
    vexaGlobal::prepareVexaEngine();
    if (stop())
        return false;

    globals::g_prefname = QStringLiteral("Kelvara prefs.plist");
    status(QStringLiteral("Loading prefs..."));

    if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) {
        platform::desktop().messageBox(QStringLiteral("Clean preference datas done !"));
        if (stop())
            return false;
        preferences::DeletePref();
    }

    globals::applySettingDefaults();
    if (globals::gSavePath.isEmpty()) {
        fatalNoPictures();
        return false;
    }
    globals::g_random = std::make_unique<platform::Random>();
    preferences::ReadPref();
    // From here on the settings in force are the user's.
    if (stop() || !settleDestination() || stop())
        return true;

    status(QStringLiteral("End inits..."));
    gVexaZone = {resources::vexaZonemessage(), resources::vexaZone00(), resources::vexaZone01(),
                 resources::vexaZone02(),      resources::vexaZone03(), resources::vexaZone04(),
                 resources::vexaZone05(),      resources::vexaZone06(), resources::vexaZone07()};

    globals::gQuitNow = false;
    WindAbout::instance().Timer1.setMode(platform::Timer::ModeSingle);

    platform::holdWindowManagerStates(&Window1::instance(), platform::WindowManagerState::OnAllDesktops);
    placeMainWindow();

    // Every screen can take a flash overlay on Qt, so the display list is always filled.
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        globals::dis.append(screen);
    return true;
}
