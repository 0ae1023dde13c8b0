#include "settings/update_check.h"

#include "platform/base/text.h"
#include "platform/desktop/desktop.h"
#include "settings/settings_log.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {
constexpr auto softVersionSeparator = "/***/";
constexpr auto versionQueryPath = "/checkVersion.php?platform=OSX&softname=KELVARA";
constexpr int defaultHttpPort = 80;
// Versions are a handful of characters; past this many, the reply is not one.
constexpr qsizetype shownVersionLength = 40;

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x85:   // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

// The reply's version as the dialog shows it. Anyone on the way to the host can answer for it,
// so the dialog stays small whatever the reply holds (with its buttons on the screen): a text
// longer than 40 characters, or one with a line break, is shown up to its 39th character or its
// first line break, whichever comes first, then "…". A character as seen is never cut in two.
QString shownVersion(const QString& field0)
{
    const auto lineBreak = std::find_if(field0.cbegin(), field0.cend(), isLineBreak);
    qsizetype end = lineBreak - field0.cbegin();
    if (end == field0.size() && end <= shownVersionLength)
        return field0;
    end = std::min(end, shownVersionLength - 1);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, field0);
    characters.setPosition(end);
    if (!characters.isAtBoundary())
        end = std::max<qsizetype>(characters.toPreviousBoundary(), 0);
    return field0.left(end) + QChar(0x2026);
}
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
    dialog.message = QStringLiteral("A new version is available (v.") + shownVersion(field0) +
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
