#pragma once
// Where a print is saved: beside its source file ("Save with the file") or in the destination
// folder, under the first name that no file has yet.

#include "platform/desktop/folder_item.h"

#include <QString>

#include <QByteArray>

#include <functional>
#include <optional>

namespace compose {

struct Destination {
    platform::FolderItem file;
    QString stem;         // the source's name without its extension
    int counter = 0;      // the counter in file's name (0: none)
    bool searched = true; // false when the user chose the file in the save dialog
};

// The folder prints go to now, by the settings. Beeps and shows why when there is none, and
// returns nothing. A clipboard print (f null) with "Save with the file" has no source folder and
// goes to the destination folder instead.
std::optional<platform::FolderItem> destinationFolder(const platform::FolderItem& f);

// The first name, from counter `from` on, under which no file exists; the folder is asked for
// again on every name tried. Nothing when no folder can be had (the message has been shown).
std::optional<Destination> findDestination(const QString& gFichier, const platform::FolderItem& f, int from = 0);

struct SaveOutcome {
    std::optional<Destination> written; // the file written, when one was
    QString error;                      // why the write failed: "Cannot write <path>: <system's reason>"
};

// Writes a print's bytes. A searched name is created exclusively: when a file took it since the
// search, the next free name is asked of `next` (from the following counter) and tried in turn,
// so no file is ever replaced. A file the user picked in the save dialog, which asked before
// replacing, is replaced as a whole or not at all. A failed write leaves no partial file.
SaveOutcome saveUnderFreeName(const QByteArray& bytes, Destination destination,
                              const std::function<std::optional<Destination>(int from)>& next);

} // namespace compose
