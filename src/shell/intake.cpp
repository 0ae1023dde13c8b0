/*
 * Turns photos that are opened, chosen, pasted or dropped into print windows, and starts queued
 * prints one timer tick at a time. Every source ends in createPrint, which appends a new
 * WindowVexa to globalsData::wind_instance. The shot counter gTotalDevelopment decides: OpenFile
 * and createFromClipboard lower it before checking, openDocument only checks it, dropFiles leaves
 * it alone, and reloadCartridge sets it to 0. gCurrentProcess holds the queue index that
 * ThreadInspector_Action moves forward.
 */
#include "shell/intake.h"

#include "common/filetypes/file_types.h"
#include "common/state/state.h"
#include "common/strings/strings.h"
#include "engine/window_vexa.h"
#include "platform/base/swallowed.h"
#include "platform/base/text.h"
#include "platform/desktop/desktop.h"
#include "platform/picture/picture.h"
#include "shell/shell_log.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <memory>
#include <stdexcept>

namespace {

// A new print window, appended to the queue once its constructor (and Open event) returned.
void createPrint(const platform::FolderItem& file, const platform::Picture& picture)
{
    // The window is fully built before it enters the queue, so a constructor that throws leaves
    // the queue unchanged.
    auto window = std::make_unique<WindowVexa>(file, picture);
    globalsData::wind_instance.push_back(std::move(window));
}

// `photo` names the photo in the log.
void refuseForEmptyCartridge(const QString& photo)
{
    qCDebug(lcShell, "photo refused: %s: the cartridge is empty", qUtf8Printable(photo));
    platform::desktop().beep();
    platform::desktop().messageBox(globalsData::cartridgeEmpty());
}

platform::FolderItem itemForPath(const QString& path)
{
    // An empty path gives the default item, which callers take as "no file".
    if (path.isEmpty())
        return {};
    // A relative path is resolved against the current directory first.
    return platform::getFolderItem(QFileInfo(path).absoluteFilePath());
}

} // namespace

namespace globals {

void OpenFile()
{
    platform::FileDialog dialog;
    dialog.nameFilters = QStringList{myFileTypes::ImageJpeg().dialogFilter()};
    const std::optional<QString> chosen = platform::desktop().chooseOpenFile(dialog);
    const platform::FolderItem file = chosen ? itemForPath(*chosen) : platform::FolderItem();
    if (file.isNull())
        return;
    // The shot is spent before the check. With 1 left it drops to 0 and the print goes ahead; with
    // 0 left it drops to -1 and is refused, and each later refusal lowers it again.
    globalsData::gTotalDevelopment = globalsData::gTotalDevelopment - 1;
    if (globalsData::gTotalDevelopment >= 0)
        createPrint(file, {});
    else
        refuseForEmptyCartridge(file.absolutePath());
}

void createFromClipboard()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QImage image = clipboard ? clipboard->image() : QImage();
    if (image.isNull()) {
        qCDebug(lcShell, "clipboard print refused: no picture on the clipboard");
        return;
    }
    // The same counting as OpenFile, but a refusal here shows no message and only writes a log
    // line.
    globalsData::gTotalDevelopment = globalsData::gTotalDevelopment - 1;
    if (globalsData::gTotalDevelopment >= 0)
        createPrint({}, platform::Picture(image.convertToFormat(QImage::Format_RGB32)));
    else
        qCDebug(lcShell, "clipboard print refused: the cartridge is empty");
}

bool reloadCartridge(const platform::FolderItem& file)
{
    // Callers skip null items before they get here.
    if (file.isNull())
        throw std::invalid_argument("reloadCartridge: no file");
    if (!platform::sameText(myFileTypes::macTypeOf(file.name()), QStringLiteral("bxki")))
        return false;
    platform::desktop().beep();
    platform::desktop().messageBox(QStringLiteral("Reload !"));
    // After a reload the counter is 0, so openDocument still accepts a photo, while
    // ThreadInspector_Action needs it above 0.
    globalsData::gTotalDevelopment = 0;
    return true;
}

} // namespace globals

namespace intake {

void openDocument(const platform::FolderItem& file)
{
    if (file.isNull())
        return;
    // Only a negative counter refuses, and nothing is spent, so with 0 left the print is still
    // created.
    if (globalsData::gTotalDevelopment < 0) {
        refuseForEmptyCartridge(file.absolutePath());
        return;
    }
    createPrint(file, {});
}

void dropFiles(const QStringList& paths)
{
    // Any failure ends the drop silently; windows already queued stay queued. The engines run
    // on their own threads, so the drop needs no pause between items.
    QString current;
    try {
        for (const QString& path : paths) {
            // Kept outside the try block, so the log names the path that was being handled when
            // the failure came.
            current = path;
            const platform::FolderItem file = itemForPath(path);
            if (file.isNull())
                continue; // an item that carries no file
            // A cartridge file reloads instead of printing. Any other file becomes a print window
            // without touching the counter.
            if (!globals::reloadCartridge(file))
                createPrint(file, {});
        }
    } catch (...) {
        platform::logSwallowed(lcShell(), "drop ended", current);
    }
}

void ThreadInspector_Action()
{
    auto& queue = globalsData::wind_instance;
    // The index of the last window; -1 when the queue is empty.
    const int n = int(queue.size()) - 1;
    int& current = globalsData::gCurrentProcess;
    // The tick does nothing until gCurrentProcess points at a queued window.
    if (n < 0 || current <= -1 || current > n)
        return;
    // The queue moves only past a window whose engine reports kNotRunning; an empty slot holds it.
    if (!queue[size_t(current)] || queue[size_t(current)]->engineState() != PrintJob::kNotRunning)
        return;
    if (current + 1 > n)
        return;
    // The index advances before the shot check, so a refused print is passed over. For example,
    // with current 2 of 4 windows and no shots, current becomes 3 and the message names print 4.
    current = current + 1;
    // This needs a count strictly above 0 and does not lower it.
    if (globalsData::gTotalDevelopment > 0)
        queue[size_t(current)]->runEngine();
    else
        refuseForEmptyCartridge(QStringLiteral("print %1 of the queue").arg(current + 1));
}

} // namespace intake
