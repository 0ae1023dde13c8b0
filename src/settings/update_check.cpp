#include "settings/update_check.h"

#include "platform/base/text.h"
#include "platform/desktop/desktop.h"
#include "settings/settings_log.h"

#include <QCoreApplication>

namespace {
constexpr auto softVersionSeparator = "/***/";
constexpr auto versionQueryPath = "/checkVersion.php?platform=OSX&softname=KELVARA";
constexpr int defaultHttpPort = 80;
} // namespace

internetSoftVersion::internetSoftVersion(QObject* parent) : internetSoftVersion(VersionFields{}, parent)
{
}

internetSoftVersion::internetSoftVersion(const VersionFields& version, QObject* parent)
    : platform::HTTPSocket(parent), m_version(version)
{
    // Nobody holds on to the check, so it lives until its one outcome and then goes.
    connect(this, &platform::HTTPSocket::pageReceived, this,
            [this](const QString& url, int httpStatus, const platform::InternetHeaders& headers,
                   const QByteArray& content) {
                Event_PageReceived(url, httpStatus, headers, QString::fromUtf8(content));
                deleteLater();
            });
    // A failed check is not the user's concern: nothing is shown and nothing is retried.
    connect(this, &platform::HTTPSocket::error, this, [this](platform::HttpFailure, const QString& detail) {
        qCDebug(lcSettings, "update check without result: %s: %s", qUtf8Printable(url().toString()),
                qUtf8Printable(detail));
        deleteLater();
    });
}

QString internetSoftVersion::ownNumber(const VersionFields& version)
{
    return QString::number(version.MajorVersion) + QString::number(version.MinorVersion) +
           QString::number(version.BugVersion) + QString::number(version.NonReleaseVersion);
}

QString internetSoftVersion::remoteNumber(const QString& field0)
{
    QString digits = field0;
    digits.remove(u'.');
    if (digits.size() <= 3)
        digits += u'0';
    return digits;
}

void internetSoftVersion::Event_PageReceived(const QString& url, int httpStatus,
                                             const platform::InternetHeaders& headers, const QString& content)
{
    Q_UNUSED(headers);
    if (httpStatus != 200) {
        qCDebug(lcSettings, "update check without result: %s: HTTP status %d", qUtf8Printable(url), httpStatus);
        return;
    }

    const QString field0 = content.section(QLatin1String(softVersionSeparator), 0, 0);
    const double own = platform::val(ownNumber(m_version));
    const double remote = platform::val(remoteNumber(field0));
    if (!(own < remote)) {
        qCDebug(lcSettings, "update check: no newer version: %s offers \"%s\", this is %s", qUtf8Printable(url),
                qUtf8Printable(field0.left(40)), qUtf8Printable(ownNumber(m_version)));
        return;
    }

    platform::MessageDialog dialog;
    dialog.icon = 1;
    dialog.actionCaption = QStringLiteral("Update");
    dialog.actionVisible = true;
    dialog.cancelCaption = QStringLiteral("Abort");
    dialog.cancelVisible = true;
    dialog.alternateVisible = false;
    dialog.message = QStringLiteral("A new version is available (v.") + field0 +
                     QStringLiteral("). To download it, click on UPDATE");
    dialog.explanation = QStringLiteral("...or cancel by clicking 'Abort'");
    if (platform::desktop().showMessageDialog(dialog) == platform::DialogButton::Action)
        platform::desktop().openUrl(QUrl(redirectURL));
}

QUrl internetSoftVersion::versionQueryAddress()
{
    QString address = QStringLiteral("http://") + QString::fromUtf8(kelvara::config::WebHost);
    if (kelvara::config::UpdatePort != defaultHttpPort)
        address += u':' + QString::number(kelvara::config::UpdatePort);
    address += QLatin1String(versionQueryPath);
    return QUrl(address);
}

QPointer<internetSoftVersion> internetSoftVersion::startCheck(const QString& redirectURL)
{
    // Parented to the application so a check still waiting at quit goes with it.
    auto* check = new internetSoftVersion(QCoreApplication::instance());
    check->Yield = true;
    check->redirectURL = redirectURL;
    check->Post(versionQueryAddress());
    return check;
}
