/*
 * Chooses where a print goes and writes it there. destinationFolder picks the folder from the
 * settings, findDestination walks counters until printFileName gives a name with no file, and
 * saveUnderFreeName writes the bytes. A searched name is created exclusively, so a name taken
 * between the search and the write is reported back, and the caller's next function supplies the
 * following candidate.
 */
#include "engine/print_destination.h"

#include "common/routines/routines.h"
#include "common/state/state.h"
#include "engine/print_naming.h"
#include "platform/base/file_writing.h"
#include "platform/desktop/desktop.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace compose {

std::optional<platform::FolderItem> destinationFolder(const platform::FolderItem& f)
{
    // With "Save with the file" on and a source file, the source's current parent folder is used;
    // a null parent falls through to the default folder.
    if (globals::gDefaultSaveState && !f.isNull()) {
        // Paths stay as the system gives them; the file is looked up again as it is now.
        const platform::FolderItem folder = platform::getFolderItem(f.absolutePath()).parent();
        if (!folder.isNull())
            return folder;
    }
    const platform::FolderItem& folder = globals::gDefaultSavefolder;
    if (folder.isNull()) {
        platform::desktop().beep();
        platform::desktop().messageBox(QStringLiteral("Error : nil destination folder #id232"));
        return std::nullopt;
    }
    if (!folder.exists()) {
        platform::desktop().beep();
        platform::desktop().messageBox(QStringLiteral("Error : destination folder missing !"));
        return std::nullopt;
    }
    return folder;
}

std::optional<Destination> findDestination(const QString& gFichier, const platform::FolderItem& f, int from)
{
    Destination d;
    d.stem = globals::extractFilename(gFichier);
    // The folder is fetched again for each counter, so a folder that disappears mid-search ends
    // the search with its message shown; a negative from starts at 0.
    for (int n = std::max(from, 0); n < std::numeric_limits<int>::max(); ++n) {
        const auto folder = destinationFolder(f);
        if (!folder)
            return std::nullopt;
        d.counter = n;
        d.file = folder->child(printFileName(d.stem, n));
        if (d.file.isNull())
            return std::nullopt;
        if (!d.file.exists())
            return d;
    }
    return std::nullopt;
}

namespace {

enum class WriteResult { Written, Taken, Failed };

WriteResult writeFile(const Destination& destination, const QByteArray& bytes, QString& error)
{
    const QString path = destination.file.absolutePath();
    QString reason;
    if (!destination.searched) {
        reason = platform::replaceFile(path, bytes);
    } else {
        QFile out(path);
        // NewOnly refuses an existing path, so a file that appeared since the search is never
        // overwritten. A dangling symlink fails the exists test but still holds the name, hence
        // the second check.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                return WriteResult::Taken;
            reason = out.errorString();
        } else {
            reason = platform::writeAll(out, bytes);
            out.close();
            if (reason.isEmpty() && out.error() != QFileDevice::NoError)
                reason = out.errorString();
            if (!reason.isEmpty())
                out.remove(); // ours alone: it was created just now
        }
    }
    if (reason.isEmpty())
        return WriteResult::Written;
    error = platform::cannotWrite(path, reason);
    return WriteResult::Failed;
}

} // namespace

SaveOutcome saveUnderFreeName(const QByteArray& bytes, Destination destination,
                              const std::function<std::optional<Destination>(int from)>& next)
{
    SaveOutcome outcome;
    for (;;) {
        switch (writeFile(destination, bytes, outcome.error)) {
        case WriteResult::Written:
            outcome.written = destination;
            return outcome;
        case WriteResult::Failed:
            return outcome;
        case WriteResult::Taken:
            break;
        }
        // Retries from the next counter. With no next, or no free name returned, the outcome has
        // neither a written file nor an error.
        std::optional<Destination> following = next ? next(destination.counter + 1) : std::nullopt;
        if (!following)
            return outcome;
        destination = *following;
    }
}

} // namespace compose
