#pragma once
// The data package "datas" that lies beside the application bundle, and the two print pictures
// decoded from it at start-up.
//
// File format (big-endian, no padding, bytes after the last entry ignored):
//   "DTCC"  4 bytes magic
//   count   signed 32-bit; 0 or less means no entries
//   entries, each:
//     value length  unsigned 64-bit; only its low 32 bits count, read as a signed 32-bit number
//     key length    signed 8-bit
//     key           the entry name as Base64 text
//     value         the entry's bytes
//
// The reader never reads past the end of the file: a package that ends inside an entry keeps the
// complete entries before it and stops there (it is still a readable package). An entry with a
// negative key or value length ends the reading the same way.

#include "common/state/state.h"
#include "platform/base/text.h"
#include "platform/picture/picture.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace datasPackager {

// Entry name -> entry bytes; names ignore letter case like every dictionary of the program.
using Dictionary = platform::CaseInsensitiveMap<QByteArray>;

// Nothing until init() first runs. Part of the module state.
inline constinit std::optional<Dictionary>& datasDict = moduleStateStorage.state.dataPackage.datasDict;

// A new, empty dictionary.
void init();
// Reads the package into datasDict (calling init first). True when the file was found, opened
// and began with the magic, whatever its entries were.
bool extractFiles();
// Empties datasDict, keeping it.
void clean();

// The package file as the program looks for it: "datas" beside the application bundle, or the
// relative path "datas" when the bundle's name contains "debug".
QString packagePath();

// One package entry as the writer takes it: a name and its bytes.
using Entry = std::pair<QString, QByteArray>;
// The package bytes for these entries, in order; nothing when an entry cannot be written (a name
// whose Base64 form exceeds 127 characters, a value of 2 GiB or more).
std::optional<QByteArray> encodePackage(const std::vector<Entry>& entries);
// Writes a package file; false when the file could not be written completely.
bool writePackage(const QString& path, const std::vector<Entry>& entries);

// Parses package bytes held in memory, with the reader's rules (the fuzzer drives this).
// Nothing when the magic is wrong.
std::optional<Dictionary> parsePackage(const QByteArray& bytes);

} // namespace datasPackager

namespace vexaGlobal {

extern const QString fichierVexa;       // "model-04.png", the print frame
extern const QString fichierVignettage; // "vignettage-01.png", the vignetting picture

// Part of the module state.
inline constinit platform::PngPicture& gVexaMask = moduleStateStorage.state.dataPackage.gVexaMask;
inline constinit platform::PngPicture& gVexaVignettage = moduleStateStorage.state.dataPackage.gVexaVignettage;

// Loads the two pictures from the package once at start-up. An unreadable package sets the
// quit-without-asking flag, says so and asks to quit, then goes on with the empty package.
void prepareVexaEngine();

// The data package's part of the module state back to its load-time values: no dictionary, no
// pictures (tests).
void reset();

} // namespace vexaGlobal
