#include "platform/base/regular_file.h"

#include "platform/base/descriptor.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder, not a regular file");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket, not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device, not a regular file");
    return QStringLiteral("not a regular file");
}

} // namespace

QString notRegularFile(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return kindOf(st.st_mode);
}

std::optional<QByteArray> readRegularFile(const QString& path, QString& error)
{
    // Looked at before it is opened, so a FIFO is never opened at all; then opened without
    // waiting and looked at again, in case something else took the path in between.
    error = notRegularFile(path);
    if (!error.isEmpty())
        return std::nullopt;
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        error = qt_error_string(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = qt_error_string(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = kindOf(st.st_mode);
        return std::nullopt;
    }
    // Only the open had to be kept from waiting. With the flag left on, a network or user-space
    // file system may answer a read with EAGAIN instead of waiting for the data, and a partial
    // read would pass for the whole file or for an error.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = qt_error_string(errno);
        return std::nullopt;
    }
    QFile in;
    if (!in.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        error = in.errorString();
        return std::nullopt;
    }
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        error = in.errorString();
        return std::nullopt;
    }
    return bytes;
}

} // namespace platform
