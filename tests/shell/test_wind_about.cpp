/*
 * Tests the About window. It checks how versionLine formats a Version from its stage and build
 * number, and the fixed size, title, shape, geometry, texts and timer period of the singleton
 * WindAbout. It also checks the window's double use as the launch splash and as the About box, and
 * that the donation button asks the desktop to open an address. initTestCase points the home
 * directory at a temporary place and cleanup() resets the shell after each test. Tests that cause
 * desktop actions install a ScopedFakeDesktop so the actions are recorded instead of performed.
 */
#include "app_fixture.h"
#include "fake_desktop.h"

#include "common/state/state.h"
#include "settings/wind_about.h"
#include "shell/app.h"
#include "shell/main_window.h"

#include <QMouseEvent>
#include <QTest>

class TestWindAbout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { shelltest::useTemporaryHome(); }
    void cleanup() { shelltest::resetShell(); }

    // Stage 2 adds " beta r<n>" and stage 1 adds " alpha r<n>". Stages 0 and 3 add nothing, and
    // neither does a zero build number even at beta. For example, stage 2 with build 4 gives
    // "Kelvara  v1.2.3 beta r4 - long"; every row keeps the two spaces after the name.
    void versionLine_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("nonRelease");
        QTest::addColumn<QString>("line");
        QTest::newRow("beta") << 2 << 4 << "Kelvara  v1.2.3 beta r4 - long";
        QTest::newRow("alpha") << 1 << 4 << "Kelvara  v1.2.3 alpha r4 - long";
        QTest::newRow("release code with build") << 3 << 4 << "Kelvara  v1.2.3 - long";
        QTest::newRow("stage 0 with build") << 0 << 4 << "Kelvara  v1.2.3 - long";
        QTest::newRow("beta without build") << 2 << 0 << "Kelvara  v1.2.3 - long";
    }
    void versionLine()
    {
        QFETCH(int, stage);
        QFETCH(int, nonRelease);
        QFETCH(QString, line);
        // The fields are the name, three version parts, the stage, the build number and the long
        // text that follows " - ".
        WindAbout::Version v{"Kelvara", 1, 2, 3, stage, nonRelease, "long"};
        QCOMPARE(WindAbout::versionLine(v), line);
    }

    void layoutOfTheWindow()
    {
        // Getting the instance must not show it; the isVisible check below depends on that.
        WindAbout& about = WindAbout::instance();
        QCOMPARE(about.size(), QSize(700, 250));
        QCOMPARE(about.windowTitle(), QStringLiteral("about"));
        QVERIFY(!about.isVisible());
        QVERIFY(about.hasShape());
        QCOMPARE(about.StaticText2->geometry(), QRect(244, 148, 399, 22));
        // The label must show the line built from the program's own build version, not a fixed
        // string.
        QCOMPARE(about.StaticText2->text(), WindAbout::versionLine(WindAbout::buildVersion()));
        QCOMPARE(about.BevelButton1->text(), QStringLiteral("Make a donation..."));
        QCOMPARE(about.BevelButton1->geometry(), QRect(259, 109, 197, 21));
        QCOMPARE(about.processText->geometry(), QRect(460, 109, 167, 22));
        QCOMPARE(about.Timer1.period(), 3000);
    }

    void clickHidesAndAboutAfterSplashDoesNotShowMainWindowAgain()
    {
        testsupport::ScopedFakeDesktop desktop;
        // Exit-on-quit is turned off so that anything the app does to quit cannot end the test
        // process.
        App app;
        app.setExitOnQuit(false);
        app.Event_Open();
        WindAbout& about = WindAbout::instance();
        // A click during the splash hides it; the main window still comes when the timer fires.
        QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(100, 100));
        QVERIFY(!about.isVisible());
        // Shortening the period of the already-armed timer lets QTRY_VERIFY below see the main
        // window appear without waiting the full 3000 ms.
        about.Timer1.setPeriod(10); // let the armed timer fire soon
        QTRY_VERIFY(Window1::instance().isVisible());
        Window1::instance().hide();

        // Opening About from the menu must reuse the splash window, show it without arming the
        // timer and leave the main window hidden; a click then hides it again.
        QVERIFY(app._FichierAboutVexaMachine_Action());
        QVERIFY(about.isVisible());
        QCOMPARE(&WindAbout::instance(), &about); // the same window that served as the splash
        QCOMPARE(about.Timer1.mode(), 0);
        QVERIFY(!Window1::instance().isVisible());
        QTest::mouseClick(&about, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!about.isVisible());
    }

    void donationButtonOpensTheDonationPage()
    {
        testsupport::ScopedFakeDesktop desktop;
        // The fake desktop records exactly one opened address; its text must contain the donation
        // query parameter.
        WindAbout::instance().BevelButton1->click();
        QCOMPARE(desktop->count(testsupport::Shown::Url), 1);
        QVERIFY(desktop->shown.back().text.contains("cmd=_s-xclick"));
    }
};

QTEST_MAIN(TestWindAbout)
#include "test_wind_about.moc"
