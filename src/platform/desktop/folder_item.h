#pragma once
// A file or folder reference by absolute path, as the program hands files around. A default
// constructed item is the empty reference ("nil").

#include <QString>

namespace platform {

class FolderItem {
public:
    FolderItem() = default;
    explicit FolderItem(const QString& absolutePath);

    bool isNull() const { return m_path.isEmpty(); }
    explicit operator bool() const { return !isNull(); }

    QString absolutePath() const { return m_path; }
    QString name() const;
    bool exists() const;
    bool isFolder() const;
    // True when a file there could be created or written.
    bool isWriteable() const;
    FolderItem parent() const;
    FolderItem child(const QString& name) const;
    bool remove() const;

    friend bool operator==(const FolderItem& a, const FolderItem& b) { return a.m_path == b.m_path; }

private:
    QString m_path;
};

// GetFolderItem(path): an absolute path taken as it stands; a relative path resolves against the
// working folder. The empty reference when the text cannot name a file.
FolderItem getFolderItem(const QString& path);

} // namespace platform
