/*
 * Supports the settings tests. settingsSnapshot writes each global setting as a name=value string,
 * with booleans as true or false and the destination folder as its absolute path, so that
 * comparing two lists prints the settings that differ. PrivateConfig points XDG_CONFIG_HOME into a
 * new temporary folder and checks that the platform's preferences folder resolves there.
 */
#include "helper_settings.h"

#include "common/state/state.h"
#include "platform/desktop/special_folders.h"

namespace settingstest {

QStringList settingsSnapshot()
{
    using namespace globals;
    auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    return {
        QStringLiteral("gDefaultSaveState=") + b(gDefaultSaveState),
        QStringLiteral("gSavePath=") + gSavePath,
        QStringLiteral("gDefaultSavefolder=") + gDefaultSavefolder.absolutePath(),
        QStringLiteral("gAutoRotation=") + b(gAutoRotation),
        QStringLiteral("gNoisePaper=") + b(gNoisePaper),
        QStringLiteral("gNoisePhoto=") + b(gNoisePhoto),
        QStringLiteral("gAlertWindowSmall=") + b(gAlertWindowSmall),
        QStringLiteral("gThumbRotation=") + QString::number(gThumbRotation),
        QStringLiteral("gAutoOpen=") + b(gAutoOpen),
        QStringLiteral("gSoundEffect=") + b(gSoundEffect),
        QStringLiteral("gVignettingValue=") + QString::number(gVignettingValue),
        QStringLiteral("gwindPos=") + gwindPos,
        QStringLiteral("gBlur=") + b(gBlur),
        QStringLiteral("gFlash=") + b(gFlash),
    };
}

// m_home is declared before m_config, so the temporary folder already exists when its path is used
// here.
PrivateConfig::PrivateConfig() : m_config(m_home.filePath(QStringLiteral("config")))
{
    qputenv("XDG_CONFIG_HOME", m_config.toLocal8Bit());
}

bool PrivateConfig::isValid() const
{
    // This fails if the temporary folder could not be made, or if the preferences folder was
    // resolved from another XDG_CONFIG_HOME.
    return m_home.isValid() && platform::preferencesFolder().absolutePath() == m_config;
}

} // namespace settingstest
