#include "shell/app.h"

#include "common/filetypes/file_types.h"
#include "common/routines/routines.h"
#include "common/state/state.h"
#include "common/strings/strings.h"
#include "kelvara_config.h"
#include "metadata/enable_info.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/on_screen.h"
#include "platform/desktop/qt_platform_choice.h"
#include "platform/desktop/termination_signals.h"
#include "settings/preferences.h"
#include "settings/wind_about.h"
#include "settings/wind_prefs.h"
#include "shell/intake.h"
#include "shell/main_window.h"
#include "shell/menu_bar.h"
#include "shell/single_instance.h"
#include "shell/startup.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <vector>

namespace {
App* g_app = nullptr;
} // namespace

App::App()
{
    g_app = this;
    // The menu bar is built with the application object; the handlers are installed right after.
    MenuBar1::instance();
    _ApplicationAddMenuHandlers();
    shellHooks::requestQuit = [this] { quit(0); };
    shellHooks::startWait = [](bool on) { globalsData::startWaitOnMainWindow(on); };
    shellHooks::showMainWindow = [] {
        Window1& w = Window1::instance();
        w.show();
        w.raise();
    };
    shellHooks::mainWindowBounds = []() -> QRect {
        if (!Window1::exists())
            return {};
        const Window1& w = Window1::instance();
        return QRect(w.x(), w.y(), w.width(), w.height());
    };
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &App::Event_EnableMenuItems);
}

App::~App()
{
    // The windows go before QApplication, and the engines stop before their print windows.
    releasePrintQueue();
    Window1::release();
    WindAbout::release();
    MenuBar1::release();
    shellHooks::requestQuit = nullptr;
    shellHooks::startWait = nullptr;
    shellHooks::showMainWindow = nullptr;
    shellHooks::mainWindowBounds = nullptr;
    if (g_app == this)
        g_app = nullptr;
}

App* App::instance()
{
    return g_app;
}

void App::_ApplicationAddMenuHandlers()
{
    const auto handle = [this](const char* name, bool (App::*handler)()) {
        if (QAction* item = MenuBar1::instance().item(QString::fromUtf8(name)))
            connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    handle("FichierAboutVexaMachine", &App::_FichierAboutVexaMachine_Action);
    handle("FichierConvertJPEGfile", &App::_FichierConvertJPEGfile_Action);
    handle("FenêtreToutafficheraupremierplan", &App::_FenêtreToutafficheraupremierplan_Action);
    handle("helpmenu_donate", &App::_helpmenu_donate_Action);
    handle("helpmenu_gotoweb", &App::_helpmenu_gotoweb_Action);
    handle("helpmenu_joinflickr", &App::_helpmenu_joinflickr_Action);
    handle("FichierPreferences", &App::_FichierPreferences_Action);
    handle("Fichiermenu_createfromclipboard", &App::_Fichiermenu_createfromclipboard_Action);
    if (QAction* quitItem = MenuBar1::instance().item(QStringLiteral("FileQuit")))
        connect(quitItem, &QAction::triggered, this, [this] { quit(0); });
    for (QMenu* menu : MenuBar1::instance().menus())
        connect(menu, &QMenu::aboutToShow, this, &App::Event_EnableMenuItems);
}

void App::Event_Open()
{
    m_starting = true;
    globals::gQuitNow = true;
    WindAbout& splash = WindAbout::instance();
    splash.Timer1.setMode(platform::Timer::ModeOff);
    splash.changeWindowMask();
    // Start-up holds the event loop until it ends: unless the splash is on screen before its
    // first status text, only the last text would ever show.
    platform::showOnScreen(&splash, std::chrono::seconds(2));
    if (!m_cutShort) {
        splash.setStatus(QStringLiteral("Loading..."));
        m_preferencesRead = globalsData::INITALL([this] { return m_cutShort; });
    }
    m_starting = false;
    // A quit asked for during start-up: no event loop runs yet, so there is none to end. The
    // photos that waited go with the program.
    if (m_quit) {
        m_arrivals.clear();
        close();
        return;
    }
    // Start-up has ended: the data package, the settings and the random source are in force.
    m_started = true;
    takeArrivals();
}

void App::Event_EnableMenuItems()
{
    for (QAction* item : {FichierAboutVexaMachine(), FichierConvertJPEGfile(), FenêtreToutafficheraupremierplan(),
                          helpmenu_donate(), helpmenu_gotoweb(), helpmenu_joinflickr()})
        if (item)
            item->setEnabled(true);
    const QMimeData* data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
    if (QAction* clip = Fichiermenu_createfromclipboard())
        clip->setEnabled(data && data->hasImage());
}

bool App::Event_CancelClose()
{
    if (globals::gQuitNow)
        return false;
    if (Window1::exists())
        Window1::instance().setCursor(Qt::ArrowCursor);
    platform::MessageDialog dialog;
    dialog.icon = 1;
    dialog.actionVisible = true;
    dialog.actionCaption = globalsData::yes();
    dialog.cancelVisible = true;
    dialog.cancelCaption.clear();
    dialog.alternateVisible = false;
    dialog.alternateCaption = globalsData::dontsave();
    dialog.message = globalsData::doyouquit();
    dialog.explanation = globalsData::currentprocessaborted();
    return platform::desktop().showMessageDialog(dialog) == platform::DialogButton::Cancel;
}

void App::Event_OpenDocument(const platform::FolderItem& item)
{
    whenStarted([item] { intake::openDocument(item); });
}

void App::openDocuments(const QStringList& paths)
{
    for (const QString& path : paths)
        Event_OpenDocument(platform::getFolderItem(path));
}

void App::openDocumentsFrom(SingleInstance& instance)
{
    connect(&instance, &SingleInstance::documentsReceived, this, &App::openDocuments);
}

void App::whenStarted(std::function<void()> takeIn)
{
    m_arrivals.push_back(std::move(takeIn));
    if (m_started)
        takeArrivals();
}

void App::takeArrivals()
{
    // An intake may run the event loop (its message box), where more photos arrive: they queue
    // behind the ones still waiting, and this loop takes them in turn.
    if (m_takingArrivals)
        return;
    m_takingArrivals = true;
    const auto done = qScopeGuard([this] { m_takingArrivals = false; });
    while (!m_arrivals.empty() && !m_quit) {
        const std::function<void()> takeIn = std::move(m_arrivals.front());
        m_arrivals.pop_front();
        takeIn();
    }
}

void App::Event_Close()
{
    // A start-up cut short before it read the preference file holds defaults, or less: the
    // user's file stays as it is.
    if (!m_cutShort || m_preferencesRead)
        preferences::CreatePref();
    globals::dis.clear();
}

bool App::quit(int exitCode)
{
    if (m_quit)
        return true;
    const bool cancelled = Event_CancelClose();
    // A forced quit may have ended the program while the question was up: it closed already.
    if (m_quit)
        return true;
    if (cancelled)
        return false;
    m_quit = true;
    m_exitCode = exitCode;
    // During start-up Event_Open closes at its end: ending the event loop now would end every
    // later message box of start-up at once.
    if (m_starting)
        return true;
    close();
    if (m_exitOnQuit)
        QCoreApplication::exit(exitCode);
    return true;
}

void App::endSession()
{
    globals::gQuitNow = true;
    if (!m_starting) {
        quit(0);
        return;
    }
    // Start-up closes when its sequence has returned, which it does at its next step.
    m_cutShort = true;
    if (!m_quit) {
        m_quit = true;
        m_exitCode = 0;
    }
    // Ending the event loop ends the message box start-up shows now, and makes any box it would
    // still show end at once.
    if (m_exitOnQuit)
        QCoreApplication::exit(0);
}

void App::endSessionOn(platform::TerminationSignals& sessionEnd)
{
    connect(&sessionEnd, &platform::TerminationSignals::received, this, &App::endSession);
}

void App::close()
{
    Event_Close();
    emit quitting(m_exitCode);
}

bool App::_FichierAboutVexaMachine_Action()
{
    WindAbout& about = WindAbout::instance();
    about.show();
    about.raise();
    return true;
}

bool App::_FichierConvertJPEGfile_Action()
{
    globals::OpenFile();
    return true;
}

bool App::_FenêtreToutafficheraupremierplan_Action()
{
    globals::BringToFrontAllWindows();
    return true;
}

bool App::_helpmenu_donate_Action()
{
    globals::goPaypal();
    return true;
}

bool App::_helpmenu_gotoweb_Action()
{
    platform::desktop().openUrl(QUrl(QString::fromUtf8(kelvara::config::SiteRoot)));
    return true;
}

bool App::_helpmenu_joinflickr_Action()
{
    platform::desktop().openUrl(QUrl(QString::fromUtf8(kelvara::config::FlickrGroupUrl)));
    return true;
}

bool App::_FichierPreferences_Action()
{
    WindPrefs::instance()->ShowModal();
    return true;
}

bool App::_Fichiermenu_createfromclipboard_Action()
{
    globals::createFromClipboard();
    return true;
}

int App::exec(int argc, char* argv[])
{
    // On a Wayland desktop, XWayland; Qt reads the choice as its "-platform" option.
    const std::optional<QByteArray> choice =
        platform::chooseQtPlatform(platform::currentQtPlatformEnvironment(argc, argv));
    QByteArray platformOption("-platform"), platformName = choice.value_or(QByteArray());
    std::vector<char*> arguments(argv, argv + argc);
    if (choice)
        arguments.insert(arguments.begin() + std::min<std::ptrdiff_t>(1, argc),
                         {platformOption.data(), platformName.data()});
    int argumentCount = int(arguments.size());
    arguments.push_back(nullptr);
    QApplication application(argumentCount, arguments.data());
    // The name, not a display name: Qt would append a display name to every window title, and
    // a print window's title is its file's name alone.
    QApplication::setApplicationName(QStringLiteral("Kelvara"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(kelvara::config::MajorVersion)
                                            .arg(kelvara::config::MinorVersion)
                                            .arg(kelvara::config::BugVersion));
    QApplication::setDesktopFileName(QStringLiteral("kelvara"));
    QApplication::setQuitOnLastWindowClosed(false);

    QStringList documents;
    for (const QString& arg : application.arguments().mid(1))
        if (!arg.startsWith(QLatin1Char('-')))
            documents << QFileInfo(arg).absoluteFilePath();

    // A second launch hands its photos to the running program and ends.
    SingleInstance instance;
    if (instance.forwardToRunning(documents))
        return 0;

    myFileTypes::_Initialize();
    // The metadata reader's last guess at a file's kind is its registered type.
    EnableInfo::setMacFileTypeLookup(&myFileTypes::macTypeOf);
    // A session that ends (logout, a closed terminal or remote session) closes as a Quit that
    // needs no question: preferences written, engines stopped.
    platform::TerminationSignals sessionEnd;
    int exitCode = 0;
    {
        App app;
        app.endSessionOn(sessionEnd);
        QObject::connect(&app, &App::quitting, &app, [&exitCode](int code) { exitCode = code; });
        // The photos given at launch came first; those that later launches hand over during
        // start-up follow them.
        app.openDocuments(documents);
        app.openDocumentsFrom(instance);
        instance.listen();
        app.Event_Open();
        if (!app.hasQuit())
            application.exec();
    }
    // The desktop services own the sound players: they go while the application still exists.
    platform::installDesktop(nullptr);
    return exitCode;
}
