#pragma once
// How photos come in and wait for their print: opening a document, dropping files on the main
// window, "Convert JPEG File...", "Create from clipboard", the cartridge file that empties the
// film counter, and the queue timer that starts one print engine at a time.

#include "platform/desktop/folder_item.h"

#include <QStringList>

namespace globals {

// "Convert JPEG File...": the open dialog; a chosen photo costs a shot at once.
void OpenFile();
// "Create from clipboard": the clipboard's picture; costs a shot at once, refused silently.
void createFromClipboard();
// A cartridge file ("bxki", letter case ignored) says "Reload !" and empties the film counter.
bool reloadCartridge(const platform::FolderItem& file);

} // namespace globals

namespace intake {

// The desktop asks to open a file.
void openDocument(const platform::FolderItem& file);
// Files dropped on the main window (which the caller has shown), in drop order.
void dropFiles(const QStringList& paths);
// The queue timer's tick: starts (or skips for lack of shots) the next print.
void ThreadInspector_Action();

} // namespace intake
