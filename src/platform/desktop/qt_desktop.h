#pragma once
// The desktop services on Qt: QMessageBox, QFileDialog, QApplication::beep, the sound player,
// QDesktopServices and the freedesktop file-manager interface on the session bus.

#include "platform/desktop/desktop.h"
#include "platform/desktop/sound_player.h"

namespace platform {

class QtDesktop final : public Desktop {
public:
    QtDesktop();
    ~QtDesktop() override;

    void messageBox(const QString& text) override;
    DialogButton showMessageDialog(const MessageDialog& dialog) override;
    std::optional<QString> chooseOpenFile(const FileDialog& dialog) override;
    std::optional<QString> chooseSaveFile(const FileDialog& dialog) override;
    std::optional<QString> chooseFolder(const FileDialog& dialog) override;
    void beep() override;
    void playSound(const Sound& sound) override;
    void openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    RevealResult revealInFileManager(const QString& path) override;

private:
    SoundPlayer m_sounds;
};

} // namespace platform
