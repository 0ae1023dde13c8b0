#include "platform/desktop/window_effects.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QPalette>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

constexpr int kTransitionMs = 300;

// Of the platforms Qt runs on under Linux only X11's sets a window's opacity; every other one
// prints that it cannot on the terminal, at each step of a fade. Qt offers no capability to ask,
// so the platform's name tells.
bool platformSetsOpacity()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

void growAndFadeIn(QWidget* w, const QRect& from)
{
    if (!w)
        return;
    const QRect to = w->geometry();
    const QString platformName = QGuiApplication::platformName();
    // Wayland clients may not place their windows, so there the window cannot grow.
    const bool grow = from.isValid() && !platformName.startsWith(QLatin1String("wayland"));
    const bool fade = platformSetsOpacity();
    if (!to.isValid() || platformName == QLatin1String("minimal") || (!grow && !fade)) {
        w->show();
        return;
    }

    auto* group = new QParallelAnimationGroup(w);
    if (grow) {
        auto* growth = new QPropertyAnimation(w, "geometry", group);
        growth->setDuration(kTransitionMs);
        growth->setStartValue(from);
        growth->setEndValue(to);
        growth->setEasingCurve(QEasingCurve::OutCubic);
        w->setGeometry(from);
    }
    if (fade) {
        auto* fading = new QPropertyAnimation(w, "windowOpacity", group);
        fading->setDuration(kTransitionMs);
        fading->setStartValue(0.0);
        fading->setEndValue(1.0);
        w->setWindowOpacity(0.0);
    }
    // Whatever the window system made of the steps, the window ends where and as it should.
    QObject::connect(group, &QAbstractAnimation::finished, w, [w, to, fade] {
        w->setGeometry(to);
        if (fade)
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
    const bool fade = platformSetsOpacity();
    for (QWidget* overlay : std::as_const(overlays)) {
        if (!fade) {
            // The overlay stays white for the flash's time.
            overlay->show();
            QTimer::singleShot(duration, overlay, &QWidget::close);
            continue;
        }
        overlay->setWindowOpacity(1.0);
        overlay->show();
        auto* fading = new QPropertyAnimation(overlay, "windowOpacity", overlay);
        fading->setDuration(int(duration.count()));
        fading->setStartValue(1.0);
        fading->setEndValue(0.0);
        fading->setEasingCurve(QEasingCurve::InQuad);
        QObject::connect(fading, &QAbstractAnimation::finished, overlay, &QWidget::close);
        fading->start();
    }
}

} // namespace platform
