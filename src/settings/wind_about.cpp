/*
 * Builds the one splash and About window of a run and keeps it for later use. instance() creates
 * it on first use: the constructor places the window and its labels, then Event_Open gives it its
 * shape and, while GlobalsOther::splash is still false, starts Timer1 once. When that timer fires,
 * Timer1_Action shows the main window, sets splash to true and hides this window. Later showings
 * are the About window, which has no timer and is hidden only by a click. setStatus shows start-up
 * progress in processText.
 */
#include "settings/wind_about.h"

#include "common/resources/resources.h"
#include "common/routines/routines.h"
#include "common/state/state.h"
#include "common/strings/strings.h"
#include "kelvara_config.h"
#include "platform/base/run_instance.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/layout_targets.h"
#include "platform/desktop/window_manager_hints.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace {

// The single WindAbout of the run: instance() fills it, and exists() checks it without creating
// anything.
constinit platform::RunInstance<WindAbout> implicitInstance;

QFont labelFont(int pointSize)
{
    // "Geneva" is not on Linux desktops; the font family falls back to the desktop's sans serif.
    QFont font(QStringLiteral("Geneva"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    return font;
}

void placeLabel(QLabel* label, const QString& name, const QRect& geometry, QColor colour)
{
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(labelFont(10));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    // Clicks pass through the labels to the window, so a click on a label also reaches
    // mousePressEvent and hides the window.
    label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

} // namespace

WindAbout& WindAbout::instance()
{
    // Only the first call builds the window and runs Event_Open, so the shape and the timer are
    // set up once per instance.
    if (WindAbout* w = implicitInstance.get())
        return *w;
    WindAbout& w = implicitInstance.set(std::unique_ptr<WindAbout>(new WindAbout));
    w.Event_Open();
    return w;
}

bool WindAbout::exists()
{
    return implicitInstance.get() != nullptr;
}

void WindAbout::release()
{
    implicitInstance.release();
}

WindAbout::WindAbout() : platform::ShapedWindow(nullptr, Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("WindAbout"));
    // Neither the splash nor the About window it becomes later is a window of its own for the
    // user: a click sends it away, and the main window stands for the program in the taskbar.
    platform::holdWindowManagerStates(this, platform::kOutOfTaskbarAndPager);
    Layout();
    _CreateControls0();
    // _CreateControls0 left the timer off, so connecting it here fires nothing until Event_Open
    // sets its mode.
    connect(&Timer1, &platform::Timer::action, this, &WindAbout::Timer1_Action);
}

platform::layout::WindowLayout WindAbout::windowLayout()
{
    using namespace platform::layout;
    return {.placement = Placement::MainScreen,
            .width = 700,
            .height = 250,
            .frame = Frame::ModalDialog,
            .title = QStringLiteral("about"), // bringing every window to front leaves this one out
            .visible = false,
            .closeButton = false,
            .resizeable = false,
            .liveResize = false,
            .maximizeButton = false,
            .minimizeButton = false};
}

void WindAbout::Layout()
{
    // Backdrop: the splash picture (set before the list), painted through the shape.
    platform::layout::apply(this, windowLayout());
    // Placed centred on the main screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void WindAbout::_CreateControls0()
{
    platform::layout::apply(&Timer1, platform::layout::TimerLayout{.mode = platform::Timer::ModeOff, .period = 3000});

    StaticText2 = new QLabel(QStringLiteral("Label:"), this);
    placeLabel(StaticText2, QStringLiteral("StaticText2"), QRect(244, 148, 399, 22), Qt::white);
    StaticText2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Replaces the "Label:" placeholder with the version line at once.
    StaticText2_Open();

    BevelButton1 = new QPushButton(globalsData::donate(), this);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->setGeometry(259, 109, 197, 21);
    BevelButton1->setFocusPolicy(Qt::NoFocus);
    BevelButton1->setCursor(Qt::PointingHandCursor);
    connect(BevelButton1, &QPushButton::clicked, this, &WindAbout::BevelButton1_Action);

    processText = new QLabel(this);
    placeLabel(processText, QStringLiteral("processText"), QRect(460, 109, 167, 22), QColor(79, 79, 79));
}

void WindAbout::Event_Open()
{
    changeWindowMask();
    Timer1.setMode(GlobalsOther::splash ? platform::Timer::ModeOff : platform::Timer::ModeSingle);
}

void WindAbout::StaticText2_Open()
{
    StaticText2->setText(versionLine(buildVersion()));
}

WindAbout::Version WindAbout::buildVersion()
{
    using namespace kelvara::config;
    return {QString::fromUtf8(PackageInfo), MajorVersion, MinorVersion, BugVersion, StageCode, NonReleaseVersion,
            QString::fromUtf8(LongVersion)};
}

QString WindAbout::versionLine(const Version& v)
{
    QString stage;
    // A stage is added only for a nonzero NonReleaseVersion with StageCode 2 or 1. For example
    // "P", 2, 1, 0, stage 2, release 3, "L" gives "P  v2.1.0 beta r3 - L".
    if (v.NonReleaseVersion != 0) {
        if (v.StageCode == 2)
            stage = QStringLiteral(" beta r") + QString::number(v.NonReleaseVersion);
        else if (v.StageCode == 1)
            stage = QStringLiteral(" alpha r") + QString::number(v.NonReleaseVersion);
    }
    return v.PackageInfo + QStringLiteral("  v") + QString::number(v.MajorVersion) + QLatin1Char('.') +
           QString::number(v.MinorVersion) + QLatin1Char('.') + QString::number(v.BugVersion) + stage +
           QStringLiteral(" - ") + v.LongVersion;
}

void WindAbout::changeWindowMask()
{
    platform::Picture picture = resources::splashScreen1();
    const platform::Picture mask = resources::splashScreenmask();
    // Without transparency the program is asked to quit, and the window gets no shape.
    if (!makeTransparent()) {
        platform::desktop().messageBox(QStringLiteral("Requires Mac OS X!"));
        globals::gQuitNow = true;
        globals::requestQuit();
        return;
    }
    // A missing splash picture shows the window unshaped rather than ending the program.
    if (picture.isNull()) {
        // Same size as the window layout, so the whole window stays visible.
        picture = platform::Picture::filled(700, 250, QColor(40, 36, 32));
    } else if (!mask.isNull()) {
        picture.drawIntoMask(mask, 0, 0);
    }
    setShape(picture);
}

void WindAbout::setStatus(const QString& text)
{
    processText->setText(text);
    // repaint draws at once rather than through the event loop, so the status shows even while
    // start-up work keeps the thread busy.
    processText->repaint();
    emit statusChanged(text);
}

void WindAbout::mousePressEvent(QMouseEvent* event)
{
    // The window is only hidden, not destroyed, so exists() stays true and instance() returns this
    // same window.
    hide();
    event->accept();
}

void WindAbout::Timer1_Action()
{
    // Only the first firing, while splash is still false, calls the main window hook, and only if
    // it is set. Setting splash afterwards keeps Event_Open from starting the timer again.
    if (!GlobalsOther::splash && shellHooks::showMainWindow)
        shellHooks::showMainWindow();
    GlobalsOther::splash = true;
    hide();
    processText->clear();
}

void WindAbout::BevelButton1_Action()
{
    globals::goPaypal();
}
