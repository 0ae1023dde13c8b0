/*
 * Implements the path reference by asking QFileInfo and QDir afresh on each call, so each answer
 * reflects the disk at that moment. The empty path is the null reference, and it makes each query
 * false or null.
 */
#include "platform/desktop/folder_item.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

FolderItem::FolderItem(const QString& absolutePath) : m_path(absolutePath)
{
}

QString FolderItem::name() const
{
    return QFileInfo(m_path).fileName();
}

bool FolderItem::exists() const
{
    return !isNull() && QFileInfo::exists(m_path);
}

bool FolderItem::isFolder() const
{
    return !isNull() && QFileInfo(m_path).isDir();
}

bool FolderItem::isWriteable() const
{
    if (isNull())
        return false;
    const QFileInfo info(m_path);
    if (info.exists())
        return info.isWritable();
    // A path not there yet counts as writeable when its folder exists and can be written into.
    const QFileInfo folder(info.absolutePath());
    return folder.isDir() && folder.isWritable();
}

FolderItem FolderItem::parent() const
{
    if (isNull())
        return {};
    const QString up = QFileInfo(m_path).absolutePath();
    // At the root, the absolute path of "/" is "/" itself, so the parent is the null reference.
    return up == m_path ? FolderItem{} : FolderItem(up);
}

FolderItem FolderItem::child(const QString& name) const
{
    if (isNull() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    return FolderItem(QDir(m_path).filePath(name));
}

bool FolderItem::remove() const
{
    if (isNull())
        return false;
    // A folder is removed with all of its contents.
    return isFolder() ? QDir(m_path).removeRecursively() : QFile::remove(m_path);
}

FolderItem getFolderItem(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return {};
    return FolderItem(QFileInfo(path).absoluteFilePath());
}

} // namespace platform
