#pragma once
// The application object: carries the menu bar, receives the application's events (Open,
// EnableMenuItems, CancelClose, OpenDocument, Close) and answers the eight menu commands. It owns
// the windows kept for the run (print windows, main window, About window, menu bar): they go with
// it, before QApplication.

#include "platform/desktop/folder_item.h"

#include <QObject>
#include <QStringList>

class App : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;

    // The one instance while it exists.
    static App* instance();

    // Builds the application object over a running QApplication and runs the program.
    static int exec(int argc, char* argv[]);

    // Events.
    void Event_Open();
    void Event_EnableMenuItems();
    bool Event_CancelClose();
    void Event_OpenDocument(const platform::FolderItem& item);
    void Event_Close();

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
    // Whether quit() ends the event loop (tests turn it off to watch quits).
    void setExitOnQuit(bool exitOnQuit) { m_exitOnQuit = exitOnQuit; }
    bool hasQuit() const { return m_quit; }

signals:
    void quitting(int exitCode);

private:
    void _ApplicationAddMenuHandlers();
    void close();

    bool m_exitOnQuit = true;
    bool m_starting = false;
    bool m_quit = false;
    int m_exitCode = 0;
};
