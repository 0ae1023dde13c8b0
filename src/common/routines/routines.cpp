#include "common/routines/routines.h"

#include "common/state/state.h"
#include "kelvara_config.h"
#include "platform/base/text.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/shaped_window.h"
#include "platform/desktop/window_effects.h"
#include "platform/desktop/window_stack.h"

#include <QApplication>
#include <QStringList>
#include <QUrlQuery>
#include <QWidget>

namespace globals {

namespace {
// Length in characters (code points), not UTF-16 units.
qsizetype characterCount(const QString& text)
{
    qsizetype n = 0;
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        if (it->isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate())
            ++it;
        ++n;
    }
    return n;
}

constexpr int kFlashTicks = 200; // sixtieths of a second
constexpr std::chrono::milliseconds kFlashTime(kFlashTicks * 1000 / 60);
} // namespace

QString extractFilename(const QString& name)
{
    const QStringList fields = name.split(QLatin1Char('.'));
    const qsizetype extension = characterCount(fields.last());
    if (extension < 3 || extension > 4)
        return name;
    const qsizetype n = std::max<qsizetype>(fields.size(), 2);
    return fields.mid(0, n - 1).join(QLatin1Char('.'));
}

TransitionRect transitionRect(int x, int y, int height, int width)
{
    TransitionRect r;
    r.top = qint16(y);
    r.left = qint16(x);
    r.bottom = qint16(r.top + height);
    r.right = qint16(r.left + width);
    return r;
}

void effectWindow(QWidget* w, int x, int y, int height, int width, int effect, int action)
{
    Q_UNUSED(effect);
    Q_UNUSED(action);
    const TransitionRect r = transitionRect(x, y, height, width);
    platform::growAndFadeIn(w, QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
}

void doFlashEffect()
{
    if (dis.isEmpty() || dis.first().isNull())
        return;
    platform::flashScreens(dis, kFlashTime);
}

void BringToFrontAllWindows()
{
    // Asked again on every pass: showing a window may create or close others.
    for (int i = 0; i < QApplication::topLevelWidgets().size(); ++i) {
        QWidget* w = QApplication::topLevelWidgets().at(i);
        if (!platform::isProgramWindow(w))
            continue;
        if (platform::sameText(w->windowTitle(), QStringLiteral("about")))
            continue;
        // A print window without its picture yet (waiting in the queue, or refused) has nothing
        // to show: shown, it would only be an invisible square taking the clicks meant for what
        // lies below. A closed window (a print whose save was abandoned) is gone for the user.
        if (const auto* shaped = qobject_cast<const platform::ShapedWindow*>(w);
            shaped && (!shaped->hasShape() || shaped->isClosed()))
            continue;
        w->show();
        w->raise();
        w->activateWindow();
    }
}

QUrl donationUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromUtf8(kelvara::config::DonationHost));
    url.setPath(QStringLiteral("/cgi-bin/webscr"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("cmd"), QStringLiteral("_s-xclick"));
    query.addQueryItem(QStringLiteral("hosted_button_id"), QString::fromUtf8(kelvara::config::DonationButtonId));
    url.setQuery(query);
    return url;
}

void goPaypal()
{
    platform::desktop().openUrl(donationUrl());
}

} // namespace globals
