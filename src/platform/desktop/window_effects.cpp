#include "platform/desktop/window_effects.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QPalette>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWidget>

namespace platform {

namespace {
constexpr int kTransitionMs = 300;
} // namespace

void growAndFadeIn(QWidget* w, const QRect& from)
{
    if (!w)
        return;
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

void flashScreens(const QList<QPointer<QScreen>>& screens, std::chrono::milliseconds duration)
{
    // All overlays are created first so every screen turns white at the same moment.
    QList<QWidget*> overlays;
    for (const QPointer<QScreen>& screen : screens) {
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
        fade->setDuration(int(duration.count()));
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->setEasingCurve(QEasingCurve::InQuad);
        QObject::connect(fade, &QAbstractAnimation::finished, overlay, &QWidget::close);
        fade->start();
    }
}

} // namespace platform
