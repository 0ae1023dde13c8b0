// The shared shell routines: the saved print's name stem, the transition rectangle and the
// window transition, bringing windows to the front, the flash and the donation page.

#include "app_fixture.h"
#include "common/routines/routines.h"
#include "common/state/state.h"
#include "engine/window_vexa.h"
#include "fake_desktop.h"
#include "kelvara_config.h"
#include "platform/desktop/window_effects.h"
#include "settings/wind_about.h"
#include "shell/main_window.h"
#include "shell/menu_bar.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {
// Counts flash overlays by object name. Tests compare counts before and after, because overlays
// from earlier tests may still exist.
int flashOverlays()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(platform::kFlashOverlayName))
            ++n;
    return n;
}
} // namespace

class TestRoutines : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { shelltest::useTemporaryHome(); }
    void cleanup()
    {
        // Empties the display list that doFlashEffect reads, so entries from one test do not reach
        // the next.
        globals::dis.clear();
        shelltest::resetShell();
    }

    // From the rows: only the text after the last point is removed, and only when it is 3 or 4
    // characters long, counted as characters rather than UTF-16 units. "x.gz" (2) and
    // "image.jpeg2000" (8) stay, and ".jpg" gives "". Two wide characters are four units but two
    // characters, so they stay; adding "z" makes three, so they go. A name without a point is
    // never changed.
    void extractFilename_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stem");
        QTest::newRow("4-character extension") << "photo.jpeg"
                                               << "photo";
        QTest::newRow("points in the stem") << "a.b.jpg"
                                            << "a.b";
        QTest::newRow("only the last extension") << "archive.tar.bz2"
                                                 << "archive.tar";
        QTest::newRow("upper case") << "photo.JPG"
                                    << "photo";
        QTest::newRow("2-character extension stays") << "x.gz"
                                                     << "x.gz";
        QTest::newRow("8-character extension stays") << "image.jpeg2000"
                                                     << "image.jpeg2000";
        QTest::newRow("no point") << "holiday"
                                  << "holiday";
        QTest::newRow("no point, 3 characters") << "abc"
                                                << "abc";
        QTest::newRow("no point, 4 characters") << "abcd"
                                                << "abcd";
        QTest::newRow("empty last field stays") << "photo."
                                                << "photo.";
        QTest::newRow("extension only") << ".jpg"
                                        << "";
        QTest::newRow("empty name") << ""
                                    << "";
        QTest::newRow("characters, not bytes") << QString::fromUtf8("été.été") << QString::fromUtf8("été");
        // Two characters outside the basic plane are four UTF-16 units but stay two characters.
        QTest::newRow("2 wide characters stay") << QString::fromUtf8("a.\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7")
                                                << QString::fromUtf8("a.\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7");
        QTest::newRow("3 wide characters go") << QString::fromUtf8("a.\xF0\x9F\x93\xB7\xF0\x9F\x93\xB7z") << "a";
        QTest::newRow("spaces kept") << "my photo.tiff"
                                     << "my photo";
    }

    void extractFilename()
    {
        QFETCH(QString, name);
        QFETCH(QString, stem);
        QCOMPARE(globals::extractFilename(name), stem);
    }

    // Each row gives x, y, h, w and then the expected top, left, bottom, right. For example, {10,
    // 20, 250, 300} gives top = y = 20, left = x = 10, bottom = 20 + 250 = 270 and right = 10 +
    // 300 = 310. The last row shows that the fields are 16-bit: 32767 + 1 wraps to -32768.
    void transitionRect_data()
    {
        QTest::addColumn<QList<int>>("xyhw");
        QTest::addColumn<QList<int>>("topLeftBottomRight");
        QTest::newRow("one pixel out of a centre") << QList<int>{228, 178, 1, 1} << QList<int>{178, 228, 179, 229};
        QTest::newRow("a size") << QList<int>{10, 20, 250, 300} << QList<int>{20, 10, 270, 310};
        QTest::newRow("negative position") << QList<int>{-40, -3, 1, 1} << QList<int>{-3, -40, -2, -39};
        QTest::newRow("16-bit values wrap")
            << QList<int>{32767, 32767, 1, 1} << QList<int>{32767, 32767, -32768, -32768};
    }

    void transitionRect()
    {
        QFETCH(QList<int>, xyhw);
        QFETCH(QList<int>, topLeftBottomRight);
        const globals::TransitionRect r = globals::transitionRect(xyhw[0], xyhw[1], xyhw[2], xyhw[3]);
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE((QList<int>{r.top, r.left, r.bottom, r.right}), topLeftBottomRight);
    }

    void effectWindowShowsTheWindowWhereItBelongs()
    {
        QWidget w;
        w.setGeometry(300, 200, 250, 250);
        globals::effectWindow(&w, 428, 328, 1, 1, 5, 1);
        QVERIFY(w.isVisible());
        // QTRY waits through later event-loop turns, because the window may reach its final place
        // and full opacity only after the effect has run.
        QTRY_COMPARE(w.geometry(), QRect(300, 200, 250, 250));
        QTRY_COMPARE(w.windowOpacity(), 1.0);

        // A null widget is accepted and does nothing.
        globals::effectWindow(nullptr, 0, 0, 1, 1, 5, 1); // nothing to show, nothing happens
    }

    void bringToFrontSkipsTheAboutWindow()
    {
        std::vector<std::unique_ptr<QWidget>> windows;
        // From the checks: a window titled "about" in any letter case is skipped, but the whole
        // title must match, so "About Kelvara" is still shown.
        for (const char* title : {"Kelvara", "about", "ABOUT", "holiday.jpg", "About Kelvara"}) {
            windows.push_back(std::make_unique<QWidget>());
            windows.back()->setWindowTitle(QString::fromLatin1(title));
        }
        // An unshown popup menu must stay hidden; only the program's windows are brought forward.
        QMenu menu; // a popup is no window of ours to show
        globals::BringToFrontAllWindows();
        QVERIFY(windows[0]->isVisible());
        QVERIFY(!windows[1]->isVisible());
        QVERIFY(!windows[2]->isVisible());
        QVERIFY(windows[3]->isVisible());
        QVERIFY(windows[4]->isVisible()); // only the exact title "about" is the About window
        QVERIFY(!menu.isVisible());
    }

    void bringToFrontShowsTheProgramsWindowsOnly_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("shown");
        QTest::newRow("main window") << "main window" << true;
        QTest::newRow("print window showing its print") << "print" << true;
        QTest::newRow("menu bar") << "menu bar" << false;
        QTest::newRow("print window waiting for its picture") << "waiting print" << false;
        QTest::newRow("print window closed after an abandoned save") << "closed print" << false;
        QTest::newRow("About window") << "about" << false;
    }

    void bringToFrontShowsTheProgramsWindowsOnly()
    {
        QFETCH(QString, window);
        QFETCH(bool, shown);
        testsupport::ScopedFakeDesktop desktop;
        globalsData::gCurrentProcess = 0; // a print window's engine stays waiting in the queue
        std::unique_ptr<WindowVexa> print;
        QWidget* w = nullptr;
        if (window == "main window") {
            w = &Window1::instance();
        } else if (window == "menu bar") {
            w = &MenuBar1::instance();
        } else if (window == "about") {
            w = &WindAbout::instance();
        } else {
            print = std::make_unique<WindowVexa>(platform::FolderItem(QStringLiteral("/nowhere/holiday.jpg")),
                                                 platform::Picture());
            // A print window with no shape counts as still waiting for its picture and is not
            // shown; once a shape is set, it is.
            if (window != "waiting print") // as its engine leaves it: the first frame through the card's shape
                print->setShape(platform::Picture::filled(250, 250, QColor(142, 94, 29)));
            if (window == "closed print") {
                print->show();
                // Shown and then closed, as an abandoned save leaves it; a closed print window
                // must not come back.
                print->closeWindow();
            }
            w = print.get();
        }
        // Each window starts hidden, so any visibility afterwards comes from
        // BringToFrontAllWindows alone.
        QVERIFY(!w->isVisible());
        globals::BringToFrontAllWindows();
        QCOMPARE(w->isVisible(), shown);
    }

    void flashNeedsADisplayList_data()
    {
        QTest::addColumn<int>("entries"); // the first one always missing
        QTest::newRow("empty list") << 0;
        QTest::newRow("first entry missing") << 2;
    }

    void flashNeedsADisplayList()
    {
        QFETCH(int, entries);
        // Entry 0 is always a null pointer and any later entry is the primary screen. Whether the
        // list is empty or only its first entry is missing, no new overlay may appear.
        for (int i = 0; i < entries; ++i)
            globals::dis.append(i == 0 ? QPointer<QScreen>() : QPointer<QScreen>(QGuiApplication::primaryScreen()));
        const int before = flashOverlays();
        globals::doFlashEffect();
        QCOMPARE(flashOverlays(), before);
    }

    void flashCoversEveryScreenAtOnce()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        // Here the first entry is a real screen and the second is missing; unlike a missing first
        // entry, this one is skipped without stopping the flash.
        globals::dis = {screen, QPointer<QScreen>()};
        globals::doFlashEffect();
        QWidget* overlay = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(platform::kFlashOverlayName))
                overlay = w;
        QVERIFY(overlay);
        QCOMPARE(flashOverlays(), 1); // the missing second entry is skipped
        QVERIFY(overlay->isVisible());
        // The overlay covers exactly the screen's geometry and is nearly opaque right after the
        // call.
        QCOMPARE(overlay->geometry(), screen->geometry());
        QVERIFY(overlay->windowOpacity() > 0.9); // white at once, fading later
        // Closed so it does not add to the overlay count of later tests.
        overlay->close();
    }

    void donationPage()
    {
        // The expected address is built from the configured host and button id, so a change in
        // either setting is followed.
        const QUrl expected(QStringLiteral("https://%1/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=%2")
                                .arg(QString::fromUtf8(kelvara::config::DonationHost),
                                     QString::fromUtf8(kelvara::config::DonationButtonId)));
        QCOMPARE(globals::donationUrl(), expected);
        testsupport::ScopedFakeDesktop fake;
        globals::goPaypal();
        QCOMPARE(fake->count(testsupport::Shown::Url), 1);
        // goPaypal opens one address through the desktop, and the fake records it as text.
        QCOMPARE(QUrl(fake->shown.back().text), expected);
    }
};

QTEST_MAIN(TestRoutines)
#include "test_routines.moc"
