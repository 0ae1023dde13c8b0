#pragma once
// The version check against the maker's web host. Posted once at start-up; when the reply
// names a newer version, a dialog offers to open the maker's site. The request object owns
// itself: nothing refers to it after posting, and it frees itself once the reply is handled
// or the request has failed.

#include "platform/desktop/http_client.h"

#include "kelvara_config.h"

#include <QPointer>
#include <QString>
#include <QUrl>

// The running version as the check compares it; the build's own unless a test says otherwise.
struct VersionFields {
    int MajorVersion = kelvara::config::MajorVersion;
    int MinorVersion = kelvara::config::MinorVersion;
    int BugVersion = kelvara::config::BugVersion;
    int NonReleaseVersion = kelvara::config::NonReleaseVersion;
};

class internetSoftVersion : public platform::HTTPSocket {
    Q_OBJECT

public:
    explicit internetSoftVersion(QObject* parent = nullptr);
    explicit internetSoftVersion(const VersionFields& version, QObject* parent = nullptr);

    // Opened by the dialog's "Update" button.
    QString redirectURL;

    void Event_PageReceived(const QString& url, int httpStatus, const platform::InternetHeaders& headers,
                            const QString& content);

    // The start-up sequence's step: posts the check and lets it run on its own. The pointer
    // becomes null once the object has freed itself.
    static QPointer<internetSoftVersion> startCheck(const QString& redirectURL);
    // "http://" + web host (+ port when not 80) + "/checkVersion.php?platform=OSX&softname=KELVARA".
    static QUrl versionQueryAddress();

    // The digit strings compared: the running version's fields joined, and the reply's version
    // with its dots removed and a "0" appended when three characters or fewer remain.
    static QString ownNumber(const VersionFields& version);
    static QString remoteNumber(const QString& field0);

private:
    VersionFields m_version;
};
