#pragma once
// What the settings tests share: every setting in one list, for comparisons that print what
// differs.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace settingstest {

// Every setting as "name=value", the destination folder's path among them.
QStringList settingsSnapshot();

// A preferences folder of the test's own: XDG_CONFIG_HOME points into a temporary folder for as
// long as this lives (make it before the first use of the Preferences folder).
class PrivateConfig {
public:
    PrivateConfig();
    bool isValid() const;
    // The Preferences folder (not created).
    const QString& path() const { return m_config; }

private:
    QTemporaryDir m_home;
    QString m_config;
};

} // namespace settingstest
