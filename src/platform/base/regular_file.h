#pragma once
// Reading a file that must be a regular one. Whatever else may stand at its path is never
// waited on: opening a FIFO for reading blocks until a writer comes (before any event loop can
// run, at start-up), and a device such as /dev/zero never ends.

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// What stands at `path`, its symbolic links followed, when that is not a regular file ("a FIFO,
// not a regular file"); an empty text for a regular file and when nothing is there.
QString notRegularFile(const QString& path);

// The whole content of the regular file at `path`, its symbolic links followed. For anything
// else, or when it cannot be read: nothing, and the reason in `error`.
std::optional<QByteArray> readRegularFile(const QString& path, QString& error);

} // namespace platform
