#include "platform/base/file_writing.h"

#include <QSaveFile>

namespace platform {

QString writeAll(QFileDevice& file, const QByteArray& bytes)
{
    // A disk that fills part-way through accepts a short write without an error; only the next
    // write of the rest fails, and with the system's reason. So the rest is always asked for.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return file.errorString();
        done += qsizetype(n);
    }
    return {};
}

QString replaceFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    QString reason = writeAll(file, bytes);
    if (reason.isEmpty() && !file.commit())
        reason = file.errorString();
    // Not committed, the temporary file goes with `file`.
    return reason;
}

QString cannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + reason;
}

} // namespace platform
