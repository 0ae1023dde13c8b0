// The start-up splash shows each status text as it is set, although start-up holds the event
// loop until it ends. On a real X display (an Xvfb started here), at every status text the
// splash's label as the X server holds it is read through a connection of the test's own, as
// the screen shows it, and compared with what the label draws. The splash as the server held it
// at each text is kept as splash-<n>.png in KELVARA_TEST_TMP for a person to look at.

#include "app_fixture.h"
#include "fake_desktop.h"
#include "x_display.h"

#include "settings/wind_about.h"
#include "shell/app.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

// The window's pixels in rect, as the X server holds them now.
QImage onServer(xcb_connection_t* connection, WId window, const QRect& rect)
{
    const auto cookie = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_drawable_t(window), int16_t(rect.x()),
                                      int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height()), ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(xcb_get_image_reply(connection, cookie, nullptr),
                                                                       &std::free);
    // 24- and 32-bit windows both come as 32 bits a pixel, blue first.
    if (!reply || xcb_get_image_data_length(reply.get()) != rect.width() * rect.height() * 4)
        return {};
    return QImage(xcb_get_image_data(reply.get()), rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32)
        .copy();
}

QImage opaque(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// The window's pixels in rect once they are what the program drew. The program's own connection has
// sent them before this is asked, but the server may not have read that connection yet when this
// one's request arrives: it is asked again, the program doing nothing meanwhile, until the pixels
// match or a generous time has passed.
QImage onServerOnceSent(xcb_connection_t* connection, WId window, const QRect& rect, const QImage& drawn)
{
    const QDeadlineTimer deadline(5000);
    QImage image = onServer(connection, window, rect);
    while (opaque(image) != opaque(drawn) && !deadline.hasExpired()) {
        QThread::msleep(1);
        image = onServer(connection, window, rect);
    }
    return image;
}

} // namespace

class TestSplashOnScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { shelltest::useTemporaryHome(); }
    void cleanup() { shelltest::resetShell(); }

    void everyStatusTextReachesTheScreen()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X display could be started");
        Connection connection(xcb_connect(nullptr, nullptr), &xcb_disconnect);
        QVERIFY(!xcb_connection_has_error(connection.get()));
        const QString artifacts = qEnvironmentVariable("KELVARA_TEST_TMP", QDir::tempPath());
        QDir().mkpath(artifacts);

        testsupport::ScopedFakeDesktop desktop;
        App app;
        app.setExitOnQuit(false);
        WindAbout& splash = WindAbout::instance();
        struct Seen {
            QString text;
            QImage onScreen, drawn;
        };
        std::vector<Seen> seen;
        connect(&splash, &WindAbout::statusChanged, this, [&](const QString& text) {
            const QRect label = splash.processText->geometry();
            const QImage drawn = splash.grab(label).toImage();
            seen.push_back({text, onServerOnceSent(connection.get(), splash.winId(), label, drawn), drawn});
            onServer(connection.get(), splash.winId(), splash.rect())
                .save(QStringLiteral("%1/splash-%2.png").arg(artifacts).arg(seen.size()));
        });
        app.Event_Open();

        QStringList texts;
        for (const Seen& s : seen)
            texts << s.text;
        QCOMPARE(texts, (QStringList{"Loading...", "Verifying update...", "Loading resources...", "Loading prefs...",
                                     "End inits..."}));
        for (size_t i = 0; i < seen.size(); ++i) {
            QVERIFY2(!seen[i].onScreen.isNull(), qPrintable(seen[i].text));
            QVERIFY2(opaque(seen[i].onScreen) == opaque(seen[i].drawn),
                     qPrintable(QStringLiteral("\"%1\" is not on the screen").arg(seen[i].text)));
            if (i > 0)
                QVERIFY(seen[i].onScreen != seen[i - 1].onScreen);
        }
    }
};

int main(int argc, char** argv)
{
    testsupport::OwnXDisplay display; // before the application: Qt connects to it
    QApplication application(argc, argv);
    TestSplashOnScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_splash_on_screen.moc"
