#pragma once
// The desktop services on Qt: QMessageBox, QFileDialog, QApplication::beep, Qt Multimedia,
// QDesktopServices and the freedesktop file-manager interface on the session bus.

#include "platform/desktop/desktop.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QMediaPlayer;
class QAudioOutput;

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
    void playSound(const QString& path, int volume) override;
    void openUrl(const QUrl& url) override;
    bool openFile(const QString& path) override;
    RevealResult revealInFileManager(const QString& path) override;

private:
    QObject m_owner; // parent of the sound players
};

} // namespace platform
