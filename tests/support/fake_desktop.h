#pragma once
// A recording stand-in for the desktop services: remembers every message, dialog, beep, sound,
// address, opened file and reveal, and answers dialogs and choosers from queued answers.

#include "platform/desktop/desktop.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace testsupport {

struct Shown {
    enum Kind { Message, Dialog, OpenFile, SaveFile, Folder, Beep, Sound, Url, Open, Reveal } kind;
    QString text;                   // message text, dialog message, sound path, address, file
    platform::MessageDialog dialog; // for Dialog
    platform::FileDialog chooser;   // for the choosers
    int volume = 0;
};

class FakeDesktop final : public platform::Desktop {
public:
    std::vector<Shown> shown;
    std::deque<platform::DialogButton> dialogAnswers;  // default: Action
    std::deque<std::optional<QString>> chooserAnswers; // default: cancelled
    platform::RevealResult revealAnswer = platform::RevealResult::Shown;
    bool openFileAnswer = true;
    // Called after each recorded item (for example to close a window while a dialog is up).
    std::function<void(const Shown&)> onShown;

    void messageBox(const QString& text) override;
    platform::DialogButton showMessageDialog(const platform::MessageDialog& dialog) override;
    std::optional<QString> chooseOpenFile(const platform::FileDialog& dialog) override;
    std::optional<QString> chooseSaveFile(const platform::FileDialog& dialog) override;
    std::optional<QString> chooseFolder(const platform::FileDialog& dialog) override;
    void beep() override;
    void playSound(const platform::Sound& sound) override;
    void openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    platform::RevealResult revealInFileManager(const QString& path) override;

    // The texts of all message boxes, in order.
    QStringList messages() const;
    int count(Shown::Kind kind) const;
    // Every item as one line ("beep", "message: ...", "dialog: ..."), for order checks.
    QStringList log() const;
};

// Installs a fresh fake for the lifetime of this object and restores the previous services.
class ScopedFakeDesktop {
public:
    ScopedFakeDesktop();
    ~ScopedFakeDesktop();
    FakeDesktop& operator*() { return *m_fake; }
    FakeDesktop* operator->() { return m_fake; }

private:
    FakeDesktop* m_fake;
    std::unique_ptr<platform::Desktop> m_previous;
};

} // namespace testsupport
