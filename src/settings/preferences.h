#pragma once
// The preference file: the thirteen settings of module globals kept between launches as a small
// XML document named globals::g_prefname in the user's Preferences folder.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

class QSaveFile;

namespace preferences {

// Writes the thirteen settings to the preference file, replacing it in one step: the document
// goes to a temporary file beside it that is renamed over the old file only once complete, so
// a failed or interrupted write leaves the previous file as it was. Shows
// "Error : Impossible to save preferences !!! (#2)" when the file cannot be written, and when
// something other than a regular file stands at its path (it is left as it is).
void CreatePref();

// Loads the preference file into the settings; writes it with the current values when there is
// none. A matched element without text shows "oups" and ends the reading (earlier elements keep
// what they assigned). A file that is not well-formed XML changes nothing, and so does one that
// cannot be read, which includes anything but a regular file (a FIFO is never opened).
void ReadPref();

// Loads a preference document already in memory into the settings, by ReadPref's rules (the
// fuzzer reads any bytes through here). `source` names the document in the log.
void readPrefFrom(const QByteArray& document, const QString& source);

// Removes the preference file, so that the next reading starts from the defaults (Shift held
// at launch). Only a regular file goes, or a symbolic link to one (the link, not its target):
// a folder, a FIFO or anything else at that path is left as it is.
void DeletePref();

// Whether the preference file keeps `text` exactly: XML 1.0 cannot hold most control characters
// (0x01 for one), nor U+FFFE and U+FFFF or a half of a surrogate pair.
bool canStore(QStringView text);

// Called with the open file just before it is committed (tests simulate a failure there, for
// example with cancelWriting()). Empty in the application.
void setBeforeCommitHook(std::function<void(QSaveFile&)> hook);

} // namespace preferences
