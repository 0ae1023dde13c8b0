/*
 * Implements the Qt desktop services and the process-wide accessor for them. desktop() builds a
 * QtDesktop on first use unless another implementation was put in with installDesktop, which swaps
 * in a replacement and hands back the previous one. Message boxes show their texts as plain text
 * and run modally. File choosers turn a cancelled dialog into nullopt. Opening and revealing files
 * log their failures to lcDesktop.
 */
#include "platform/desktop/qt_desktop.h"

#include "platform/base/run_instance.h"
#include "platform/desktop/desktop_log.h"
#include "platform/desktop/sound.h"
#include "platform/desktop/window_stack.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

// Not destroyed by the exit handlers: the services own the sound player, a thread with its
// streams, which must not outlive Qt (see RunInstance). The application releases them before
// QApplication goes.
RunInstance<Desktop>& installed()
{
    static RunInstance<Desktop> services;
    return services;
}

QMessageBox::Icon iconFor(int icon)
{
    // Any other value, including 0 and negatives, gives the information icon.
    switch (icon) {
    case 1:
        return QMessageBox::Warning;
    case 2:
        return QMessageBox::Critical;
    default:
        return QMessageBox::Information;
    }
}

// A box's texts are shown as written. A message may hold a path, a file name, the system's words
// or a server's reply; left to guess, Qt would show one that looks like markup as markup, with
// links that open and pictures that are read. The program's own messages hold no markup.
void showTextsPlain(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
    // The explanation's label has no setting of its own on the box.
    if (auto* explanation = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        explanation->setTextFormat(Qt::PlainText);
}

} // namespace

Desktop& desktop()
{
    RunInstance<Desktop>& services = installed();
    // When nothing is installed, the first call builds the default, so the slot is filled before a
    // reference is returned.
    if (!services.get())
        return services.set(std::make_unique<QtDesktop>());
    return *services.get();
}

std::unique_ptr<Desktop> installDesktop(std::unique_ptr<Desktop> services)
{
    // The current services are taken out even when services is null. So installDesktop(nullptr)
    // empties the slot, and the next desktop() builds a fresh QtDesktop.
    std::unique_ptr<Desktop> previous = installed().take();
    if (services)
        installed().set(std::move(services));
    return previous;
}

QtDesktop::QtDesktop() = default;
QtDesktop::~QtDesktop() = default;

void QtDesktop::messageBox(const QString& text)
{
    QMessageBox box;
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(text);
    showTextsPlain(box);
    box.setStandardButtons(QMessageBox::Ok);
    const KeepOnTop keep(&box);
    box.exec();
}

DialogButton QtDesktop::showMessageDialog(const MessageDialog& dialog)
{
    // With a parent window the box is modal to that window only. Without one, exec() makes it
    // application-modal.
    QMessageBox box(dialog.within);
    box.setIcon(iconFor(dialog.icon));
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(dialog.message);
    box.setInformativeText(dialog.explanation);
    showTextsPlain(box);
    if (dialog.within)
        box.setWindowModality(Qt::WindowModal);
    QAbstractButton* action = nullptr;
    QAbstractButton* cancel = nullptr;
    QAbstractButton* alternate = nullptr;
    // QMessageBox lays buttons out by their role, not by the order they are added in.
    if (dialog.alternateVisible)
        alternate = box.addButton(dialog.alternateCaption, QMessageBox::DestructiveRole);
    if (dialog.cancelVisible) {
        // An empty caption gives Qt's standard Cancel button with its own text. A caption gives a
        // custom button with RejectRole.
        cancel = dialog.cancelCaption.isEmpty() ? box.addButton(QMessageBox::Cancel)
                                                : box.addButton(dialog.cancelCaption, QMessageBox::RejectRole);
        // Escape clicks this button, so dismissing the box by keyboard reports Cancel.
        box.setEscapeButton(cancel);
    }
    if (dialog.actionVisible) {
        action = dialog.actionCaption.isEmpty() ? box.addButton(QMessageBox::Ok)
                                                : box.addButton(dialog.actionCaption, QMessageBox::AcceptRole);
        // action is held as a QAbstractButton, so it is cast back to make it the default that
        // Return presses.
        box.setDefaultButton(qobject_cast<QPushButton*>(action));
    }
    const KeepOnTop keep(&box);
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked && clicked == action)
        return DialogButton::Action;
    if (clicked && clicked == cancel)
        return DialogButton::Cancel;
    if (clicked && clicked == alternate)
        return DialogButton::Alternate;
    // No known button was clicked, for example when the box was closed from its title bar. That
    // counts as Cancel when a cancel button exists, and None otherwise.
    return cancel ? DialogButton::Cancel : DialogButton::None;
}

std::optional<QString> QtDesktop::chooseOpenFile(const FileDialog& dialog)
{
    // Filters are joined with ";;", the separator QFileDialog reads in a single filter string. An
    // empty path means the user cancelled.
    const QString path = QFileDialog::getOpenFileName(nullptr, dialog.title, dialog.initialDirectory,
                                                      dialog.nameFilters.join(QStringLiteral(";;")));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtDesktop::chooseSaveFile(const FileDialog& dialog)
{
    QFileDialog chooser(nullptr, dialog.title, dialog.initialDirectory);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setNameFilters(dialog.nameFilters);
    if (!dialog.prompt.isEmpty())
        chooser.setLabelText(QFileDialog::LookIn, dialog.prompt);
    if (!dialog.suggestedName.isEmpty())
        chooser.selectFile(dialog.suggestedName);
    // A dialog accepted with nothing selected is treated as cancelled. Otherwise the first
    // selected path is returned.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return std::nullopt;
    return chooser.selectedFiles().constFirst();
}

std::optional<QString> QtDesktop::chooseFolder(const FileDialog& dialog)
{
    QFileDialog chooser(nullptr, dialog.title, dialog.initialDirectory);
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly, true);
    if (!dialog.actionCaption.isEmpty())
        chooser.setLabelText(QFileDialog::Accept, dialog.actionCaption);
    if (!dialog.prompt.isEmpty())
        chooser.setLabelText(QFileDialog::LookIn, dialog.prompt);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return std::nullopt;
    return chooser.selectedFiles().constFirst();
}

void QtDesktop::beep()
{
    QApplication::beep();
}

void QtDesktop::playSound(const Sound& sound)
{
    // Decoded, connected and played on the player's thread: the caller never waits.
    m_sounds.play(sound.clip, sound.volume);
}

void QtDesktop::openUrl(const QUrl& url)
{
    if (!QDesktopServices::openUrl(url))
        qCDebug(lcDesktop, "address not opened: %s", qUtf8Printable(url.toString()));
}

bool QtDesktop::openFile(const QString& path)
{
    // The path is made a file URL, so the desktop's default application for its type opens it.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    qCDebug(lcDesktop, "file not opened: %s", qUtf8Printable(path));
    return false;
}

RevealResult QtDesktop::revealInFileManager(const QString& path)
{
    // The service name doubles as the interface name in the method call below.
    static const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCDebug(lcDesktop, "file not revealed: %s: no session bus: %s", qUtf8Printable(path),
                qUtf8Printable(bus.lastError().message()));
        return RevealResult::NoFileManager;
    }
    QDBusConnectionInterface* registry = bus.interface();
    // Either a running file manager or one the bus can start on demand counts as present. Each
    // value() call blocks until the bus answers.
    const bool present = registry && (registry->isServiceRegistered(service).value() ||
                                      registry->activatableServiceNames().value().contains(service));
    if (!present) {
        qCDebug(lcDesktop, "file not revealed: %s: no file manager on the session bus", qUtf8Printable(path));
        return RevealResult::NoFileManager;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       service, QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, here empty. The path is made absolute
    // so that a relative path still names the right file.
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    // The call waits at most 5000 ms. A timeout comes back as an error reply and so gives Failed.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return RevealResult::Shown;
    qCDebug(lcDesktop, "file not revealed: %s: %s", qUtf8Printable(path), qUtf8Printable(reply.errorMessage()));
    return RevealResult::Failed;
}

} // namespace platform
