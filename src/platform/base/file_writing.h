#pragma once
// Writing a file's bytes and saying why it failed in the system's own words.

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace platform {

// Writes all of `bytes` to the open file. Returns the system's reason for a failure ("No space
// left on device"), or an empty text when everything was written. Open the file Unbuffered:
// bytes left in a buffer are written at closing, where a short write goes without a reason.
QString writeAll(QFileDevice& file, const QByteArray& bytes);

// Makes `bytes` the whole content of the file at `path`, through a temporary file in the same
// folder that is renamed over it at the end: the file changes whole or not at all, and nothing
// is left behind on failure. Returns the system's reason for a failure, or an empty text.
QString replaceFile(const QString& path, const QByteArray& bytes);

// "Cannot write <path>: <reason>", how a failed write is told to the user.
QString cannotWrite(const QString& path, const QString& reason);

} // namespace platform
