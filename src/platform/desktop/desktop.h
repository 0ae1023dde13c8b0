#pragma once
// The desktop services every subsystem reaches through one seam: modal message boxes and
// dialogs, file and folder choosers, the beep, sounds, the browser, the user's default
// application and the file manager. The application installs the Qt implementation; tests
// install a recording fake that answers from a script.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QWidget;

namespace platform {

struct Sound;

enum class DialogButton { Action, Cancel, Alternate, None };

// A modal message dialog with up to three buttons. An empty caption means the platform's own.
struct MessageDialog {
    int icon = 0; // 0 note, 1 caution, 2 stop
    QString message;
    QString explanation;
    QString actionCaption = QStringLiteral("OK");
    bool actionVisible = true;
    QString cancelCaption;
    bool cancelVisible = false;
    QString alternateCaption;
    bool alternateVisible = false;
    QWidget* within = nullptr; // shown modal within this window when set
};

// Open, save and folder choosers.
struct FileDialog {
    QString title;
    QString prompt;
    QString actionCaption;
    QString initialDirectory;
    QString suggestedName;
    QStringList nameFilters; // e.g. "JPEG image (*.jpg *.jpeg *.jpe *.jfif)"
};

enum class RevealResult {
    NoFileManager, // no file manager answers on the session bus: nothing to say
    Failed,        // it answered but could not show the file
    Shown,
};

class Desktop {
public:
    virtual ~Desktop() = default;

    virtual void messageBox(const QString& text) = 0;
    virtual DialogButton showMessageDialog(const MessageDialog& dialog) = 0;
    virtual std::optional<QString> chooseOpenFile(const FileDialog& dialog) = 0;
    virtual std::optional<QString> chooseSaveFile(const FileDialog& dialog) = 0;
    virtual std::optional<QString> chooseFolder(const FileDialog& dialog) = 0;
    virtual void beep() = 0;
    // Plays a sound at its volume (0 to 100) and returns at once; silence where there is no sound
    // server, or when its file does not decode.
    virtual void playSound(const Sound& sound) = 0;
    virtual void openUrl(const QUrl& url) = 0;
    // Opens a file with the user's default application. False when nothing could open it.
    virtual bool openFile(const QString& path) = 0;
    virtual RevealResult revealInFileManager(const QString& path) = 0;
};

// The installed services; the Qt implementation unless something else was installed.
Desktop& desktop();
// Installs other services (tests); returns the previous ones. Passing nullptr restores Qt's.
std::unique_ptr<Desktop> installDesktop(std::unique_ptr<Desktop> services);

} // namespace platform
