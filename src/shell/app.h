#pragma once
// The application object: carries the menu bar, receives the application's events (Open,
// EnableMenuItems, CancelClose, OpenDocument, Close) and answers the eight menu commands. It owns
// the windows kept for the run (print windows, main window, About window, menu bar): they go with
// it, before QApplication.
//
// Start-up runs the event loop before it has ended (while it waits for the splash to be on screen,
// and in its message boxes), yet a photo taken in then would be printed without the data package,
// the settings and the random source that start-up has still to load. Photos that arrive before
// start-up has ended (opened, handed over by another launch, dropped) wait, and are taken in, in
// the order they came, as soon as the start-up sequence has returned.

#include "platform/desktop/folder_item.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>

class SingleInstance;
namespace platform {
class TerminationSignals;
} // namespace platform

class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;

    // The one instance while it exists.
    static App* instance();

    // Builds the application object over a running QApplication and runs the program.
    static int exec(int argc, char* argv[]);

    // Events. An opened document waits for the end of start-up (whenStarted).
    void Event_Open();
    void Event_EnableMenuItems();
    bool Event_CancelClose();
    void Event_OpenDocument(const platform::FolderItem& item);
    void Event_Close();

    // Opens files by path, in order: those given at launch, or handed over by a later launch.
    void openDocuments(const QStringList& paths);
    // From now on, documents that later launches hand over to this program are opened here.
    void openDocumentsFrom(SingleInstance& instance);
    // Takes an arriving photo in now when start-up has ended, else once it has, after the ones
    // that came before it.
    void whenStarted(std::function<void()> takeIn);

    // Menu handlers; each answers true (handled).
    bool _FichierAboutVexaMachine_Action();
    bool _FichierConvertJPEGfile_Action();
    bool _FenêtreToutafficheraupremierplan_Action();
    bool _helpmenu_donate_Action();
    bool _helpmenu_gotoweb_Action();
    bool _helpmenu_joinflickr_Action();
    bool _FichierPreferences_Action();
    bool _Fichiermenu_createfromclipboard_Action();

    // A quit request (the Quit item, its shortcut, or the program itself): the quit question
    // unless gQuitNow is set, then the Close event and the end of the event loop. A quit asked
    // for during the Open event closes when that event has run to its end, so start-up's own
    // messages all show first. True when the program is quitting.
    bool quit(int exitCode = 0);
    // The session ends (SIGTERM, SIGHUP): a quit that needs no question, at once. During start-up
    // it does not wait for start-up's messages: the one on screen ends now, and start-up leaves
    // the rest undone. Settings that start-up had not read from the preference file yet are not
    // written over it.
    void endSession();
    // From now on, the session's end signals end the program (endSession).
    void endSessionOn(platform::TerminationSignals& sessionEnd);
    // Whether quit() ends the event loop (tests turn it off to watch quits).
    void setExitOnQuit(bool exitOnQuit) { m_exitOnQuit = exitOnQuit; }
    bool hasQuit() const { return m_quit; }

signals:
    void quitting(int exitCode);

private:
    void _ApplicationAddMenuHandlers();
    void close();
    void takeArrivals();

    bool m_exitOnQuit = true;
    bool m_starting = false;
    bool m_started = false;         // the start-up sequence has returned
    bool m_cutShort = false;        // the session ended while start-up ran
    bool m_preferencesRead = false; // start-up read the preference file
    bool m_takingArrivals = false;
    std::deque<std::function<void()>> m_arrivals; // photos waiting for the end of start-up
    bool m_quit = false;
    int m_exitCode = 0;
};
