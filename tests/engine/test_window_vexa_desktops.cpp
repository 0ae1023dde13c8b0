// A print window lies on every virtual desktop: on a real X display (an Xvfb started here) its
// _NET_WM_DESKTOP property says "all desktops" (0xFFFFFFFF) once it is shown.

#include "common/state/state.h"
#include "engine/window_vexa.h"
#include "fake_desktop.h"
#include "x_display.h"

#include <QApplication>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

std::optional<uint32_t> desktopOf(QWidget& window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const QByteArray name("_NET_WM_DESKTOP");
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto cookie =
        xcb_get_property(connection, 0, xcb_window_t(window.winId()), atom->atom, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

} // namespace

class TestWindowVexaDesktops : public QObject {
    Q_OBJECT

private slots:
    void onEveryDesktop_data()
    {
        QTest::addColumn<bool>("clipboard");
        QTest::newRow("file print") << false;
        QTest::newRow("clipboard print") << true;
    }

    void onEveryDesktop()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X display could be started");
        QFETCH(bool, clipboard);
        testsupport::ScopedFakeDesktop desktop;
        resetModuleState();
        globalsData::gCurrentProcess = 0; // the engine stays waiting: only the window is looked at
        const platform::Picture picture = platform::Picture::filled(40, 40, Qt::red);
        WindowVexa window(clipboard ? platform::FolderItem() : platform::FolderItem(QStringLiteral("/nowhere.jpg")),
                          clipboard ? picture : platform::Picture());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(desktopOf(window), std::optional<uint32_t>(0xFFFFFFFFu));
        resetModuleState();
    }
};

int main(int argc, char** argv)
{
    // A display of our own, so the window's X properties can be read back.
    const testsupport::OwnXDisplay display;
    QApplication app(argc, argv);
    TestWindowVexaDesktops test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_vexa_desktops.moc"
