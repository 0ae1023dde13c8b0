#include "shell/state/routines.h"

#include "kelvara_config.h"
#include "platform/desktop.h"
#include "platform/shaped_window.h"
#include "platform/text.h"
#include "platform/window_stack.h"
#include "shell/state/state.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QPalette>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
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

constexpr int kTransitionMs = 300;
constexpr int kFlashTicks = 200; // sixtieths of a second
constexpr int kFlashMs = kFlashTicks * 1000 / 60;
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
    if (!w)
        return;
    const TransitionRect r = transitionRect(x, y, height, width);
    const QRect from(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    const QRect to = w->geometry();
    const QString platformName = QGuiApplication::platformName();
    // Wayland clients may not place their windows, so there only the fade runs.
    const bool canMove = !platformName.startsWith(QLatin1String("wayland"));
    if (!to.isValid() || platformName == QLatin1String("minimal")) {
        w->show();
        return;
    }

    auto* group = new QParallelAnimationGroup(w);
    if (canMove && from.isValid()) {
        auto* grow = new QPropertyAnimation(w, "geometry", group);
        grow->setDuration(kTransitionMs);
        grow->setStartValue(from);
        grow->setEndValue(to);
        grow->setEasingCurve(QEasingCurve::OutCubic);
        w->setGeometry(from);
    }
    auto* fade = new QPropertyAnimation(w, "windowOpacity", group);
    fade->setDuration(kTransitionMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    w->setWindowOpacity(0.0);
    // Whatever the window system made of the steps, the window ends where and as it should.
    QObject::connect(group, &QAbstractAnimation::finished, w, [w, to] {
        w->setGeometry(to);
        w->setWindowOpacity(1.0);
    });
    w->show();
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void doFlashEffect()
{
    if (dis.isEmpty() || dis.first().isNull())
        return;
    // All overlays are created first so every screen turns white at the same moment.
    QList<QWidget*> overlays;
    for (const QPointer<QScreen>& screen : std::as_const(dis)) {
        if (screen.isNull())
            continue;
        auto* overlay = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                 Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                                                 Qt::X11BypassWindowManagerHint);
        overlay->setObjectName(QString::fromLatin1(kFlashOverlayName));
        overlay->setAttribute(Qt::WA_DeleteOnClose);
        overlay->setAttribute(Qt::WA_ShowWithoutActivating);
        QPalette white = overlay->palette();
        white.setColor(QPalette::Window, Qt::white);
        overlay->setPalette(white);
        overlay->setAutoFillBackground(true);
        overlay->setScreen(screen);
        overlay->setGeometry(screen->geometry());
        overlays.append(overlay);
    }
    for (QWidget* overlay : std::as_const(overlays)) {
        overlay->setWindowOpacity(1.0);
        overlay->show();
        auto* fade = new QPropertyAnimation(overlay, "windowOpacity", overlay);
        fade->setDuration(kFlashMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setEasingCurve(QEasingCurve::InQuad);
        QObject::connect(fade, &QAbstractAnimation::finished, overlay, &QWidget::close);
        fade->start();
    }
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
