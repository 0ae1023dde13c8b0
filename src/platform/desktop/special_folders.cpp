/*
 * Names the user's standard folders through QStandardPaths and finds the bundle from the
 * executable's folder. A bundle set by a test sits in a process-wide static that applicationBundle
 * reads first.
 */
#include "platform/desktop/special_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {
FolderItem standard(QStandardPaths::StandardLocation where)
{
    const QString path = QStandardPaths::writableLocation(where);
    // An empty path means Qt cannot name the folder: it gives a null item, not an item made from
    // an empty path.
    return path.isEmpty() ? FolderItem{} : FolderItem(QDir::cleanPath(path));
}
} // namespace

FolderItem preferencesFolder()
{
    return standard(QStandardPaths::GenericConfigLocation);
}

FolderItem picturesFolder()
{
    return standard(QStandardPaths::PicturesLocation);
}

FolderItem temporaryFolder()
{
    return standard(QStandardPaths::TempLocation);
}

namespace {
FolderItem& bundleOverride()
{
    static FolderItem bundle;
    return bundle;
}
} // namespace

void setApplicationBundle(const FolderItem& bundle)
{
    bundleOverride() = bundle;
}

FolderItem applicationBundle()
{
    if (!bundleOverride().isNull())
        return bundleOverride();
    const QString bin = QCoreApplication::applicationDirPath();
    if (bin.isEmpty())
        return {};
    // For an executable in /opt/app/bin, this gives /opt/app.
    return FolderItem(QDir::cleanPath(bin + QStringLiteral("/..")));
}

FolderItem bundleResources()
{
    const FolderItem bundle = applicationBundle();
    const FolderItem resources = bundle.child(QStringLiteral("Resources"));
    // A bundle with no Resources entry, or one that is not a folder, gives a null item.
    return resources.isFolder() ? resources : FolderItem{};
}

} // namespace platform
