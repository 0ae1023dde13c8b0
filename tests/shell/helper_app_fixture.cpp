/*
 * Implements the shared test set-up. useTemporaryHome points the environment and the application
 * bundle at one temporary root for the whole test process. resetShell tears down the module state,
 * the shell's singletons and the resource cache, so each case starts fresh.
 */
#include "app_fixture.h"

#include "common/resources/resources.h"
#include "common/state/state.h"
#include "platform/desktop/special_folders.h"
#include "settings/wind_about.h"
#include "shell/main_window.h"
#include "shell/menu_bar.h"

#include <QDir>
#include <QStandardPaths>

namespace shelltest {

QTemporaryDir& useTemporaryHome()
{
    // Static, so the folder lives until the process exits and a second call reuses the same root;
    // each call re-creates both subfolders and re-points the variables.
    static QTemporaryDir home;
    const QString root = home.path();
    QDir(root).mkpath(QStringLiteral("config"));
    QDir(root).mkpath(QStringLiteral("Pictures"));
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_PICTURES_DIR", (root + QStringLiteral("/Pictures")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", root.toUtf8());
    platform::setApplicationBundle(platform::FolderItem(buildBundle()));
    return home;
}

QString buildBundle()
{
    return QStringLiteral(KELVARA_BINARY_DIR) + QStringLiteral("/Kelvara");
}

void resetShell()
{
    resetModuleState();
    Window1::release();
    WindAbout::release();
    MenuBar1::release();
    resources::resetResourceCache();
}

} // namespace shelltest
