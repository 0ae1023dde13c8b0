/*
 * Drives App through start-up and quit against a ScopedFakeDesktop, which records the messages,
 * dialogs and URLs shown and supplies queued dialog answers. The cases check the splash's status
 * sequence, where the main window is placed from a saved position, the fallback for the
 * destination folder, the quit on an unreadable data package, the quit question, and the menu
 * commands. initTestCase sets up the temporary home once, and cleanup resets the shell after every
 * case. Cases that need saved settings write them with CreatePref and reset the shell before
 * Event_Open, so start-up reads them back as a previous run's file.
 */
#include "app_fixture.h"
#include "fake_desktop.h"

#include "common/state/state.h"
#include "platform/desktop/special_folders.h"
#include "settings/preferences.h"
#include "settings/wind_about.h"
#include "shell/app.h"
#include "shell/main_window.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestAppStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { shelltest::useTemporaryHome(); }
    void cleanup() { shelltest::resetShell(); }

    void startupSequenceInOrder()
    {
        testsupport::ScopedFakeDesktop desktop;
        App app;
        // Keeps a quit from ending the test runner's event loop, so the assertions after it still
        // run.
        app.setExitOnQuit(false);
        QStringList statuses;
        // Connected before Event_Open so every status, including the first, is captured in order.
        connect(&WindAbout::instance(), &WindAbout::statusChanged, this,
                [&statuses](const QString& s) { statuses << s; });
        app.Event_Open();

        QCOMPARE(statuses, (QStringList{"Loading...", "Verifying update...", "Loading resources...", "Loading prefs...",
                                        "End inits..."}));
        WindAbout& splash = WindAbout::instance();
        QVERIFY(splash.isVisible());
        // The splash arms a single-shot timer of 3000 ms; the switch to the main window waits for
        // it.
        QCOMPARE(splash.Timer1.mode(), int(platform::Timer::ModeSingle));
        QCOMPARE(splash.Timer1.period(), 3000);
        QVERIFY(Window1::exists());
        QVERIFY(!Window1::instance().isVisible());
        QCOMPARE(globals::gQuitNow, false);
        QCOMPARE(int(globalsData::gVexaZone.size()), 9);
        QVERIFY(!globals::gDefaultSavefolder.isNull());
        QVERIFY(globals::g_random != nullptr);
        QVERIFY(!app.hasQuit());

        // The splash timer ends the start-up: the main window shows, the splash hides.
        splash.Timer1.setPeriod(10); // let the armed timer fire soon
        // QTRY_VERIFY spins the event loop until the condition holds or its default timeout of
        // five seconds passes, which lets the 10 ms timer fire.
        QTRY_VERIFY(Window1::instance().isVisible());
        QVERIFY(!splash.isVisible());
        QVERIFY(GlobalsOther::splash);
        QVERIFY(splash.processText->text().isEmpty());
        // After firing, the single-shot timer reports itself off, and the status text is cleared.
        QCOMPARE(splash.Timer1.mode(), int(platform::Timer::ModeOff));
    }

    void mainWindowPlacedFromSavedPosition_data()
    {
        QTest::addColumn<QString>("windPos");
        QTest::addColumn<bool>("keepsLayoutPlace");
        QTest::addColumn<QPoint>("expected");
        // Each row gives the windPos text to put in the preference file, whether the window should
        // stay where its layout put it, and the point expected otherwise.
        QTest::newRow("empty keeps the layout's place") << "" << true << QPoint();
        // The preference file's form of a place never set: the layout's place, as for no file.
        QTest::newRow("three commas") << ",,," << true << QPoint();
        // Any field with text is a place; a field without a number counts as 0.
        QTest::newRow("left only") << "120,,," << false << QPoint(120, 0);
        // Left and top are empty, so both count as 0 and the window goes to (0, 0), whatever the
        // size fields hold.
        QTest::newRow("size only") << ",,256,256" << false << QPoint(0, 0);
        QTest::newRow("no numbers") << "x,y,," << false << QPoint(0, 0);
        // Only exactly three commas marks a place never set, so two or four commas are read as a
        // place at (0, 0).
        QTest::newRow("two commas") << ",," << false << QPoint(0, 0);
        QTest::newRow("five empty fields") << ",,,," << false << QPoint(0, 0);
        QTest::newRow("saved bounds") << "120,340,256,256" << false << QPoint(120, 340);
        QTest::newRow("negative") << "-40,12,256,256" << false << QPoint(-40, 12);
        QTest::newRow("partly off screen") << "-200,-100,256,256" << false << QPoint(-200, -100);
        // A place no screen shows would lose the window: it keeps the layout's place.
        QTest::newRow("beyond every screen") << "5000,5000,256,256" << true << QPoint();
        // 2147483647 is the largest 32-bit int and 99999999999 exceeds it; like the far-negative
        // row, the expected result is the layout's place.
        QTest::newRow("ends of the range") << "2147483647,99999999999,256,256" << true << QPoint();
        QTest::newRow("far negative") << "-2147483648,-300,256,256" << true << QPoint();
    }
    void mainWindowPlacedFromSavedPosition()
    {
        QFETCH(QString, windPos);
        QFETCH(bool, keepsLayoutPlace);
        QFETCH(QPoint, expected);
        testsupport::ScopedFakeDesktop desktop;
        // Leave a preference file holding the position, as a previous run would have.
        globals::g_prefname = QStringLiteral("Kelvara prefs.plist");
        // Resets every setting to its default first, so only windPos differs from a fresh file.
        globals::applySettingDefaults();
        globals::gwindPos = windPos;
        // Writes the file named g_prefname into the preferences folder, which the next line
        // locates.
        preferences::CreatePref();
        const QString file = platform::preferencesFolder().child(globals::g_prefname).absolutePath();
        if (windPos.isEmpty()) { // a first launch: no file, so no saved position
            QVERIFY(QFile::remove(file));
        } else { // the text as a file edited by hand may hold it, not only as the program writes it
            QFile prefs(file);
            QVERIFY(prefs.open(QIODevice::ReadOnly));
            QByteArray text = prefs.readAll();
            prefs.close();
            // The tag "<windPos>" is 9 bytes, so from is the first byte after it; for
            // "<windPos>,,,</windPos>" the span from there to "</windPos>" is the three commas,
            // which the next line replaces with the row's text.
            const qsizetype from = text.indexOf("<windPos>") + 9;
            text.replace(from, text.indexOf("</windPos>") - from, windPos.toUtf8());
            QVERIFY(prefs.open(QIODevice::WriteOnly | QIODevice::Truncate));
            prefs.write(text);
        }
        // Window1::instance() creates the window here, so its position is where the layout places
        // it. The shell is then reset so Event_Open builds a new window that reads the edited
        // file.
        const QPoint layoutPlace = Window1::instance().pos();
        shelltest::resetShell();

        App app;
        app.setExitOnQuit(false);
        app.Event_Open();
        // The setting keeps the text exactly as read, even when it could not be used as a place.
        QCOMPARE(globals::gwindPos, windPos);
        QCOMPARE(Window1::instance().pos(), keepsLayoutPlace ? layoutPlace : expected);
    }

    void destinationFolder_data()
    {
        QTest::addColumn<QString>("savedPath");
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("keeps");
        // "existing" and "deleted" are turned into real paths below; any other text is saved as it
        // stands.
        QTest::newRow("existing folder stays") << "existing" << false << true;
        QTest::newRow("deleted folder: Pictures, silently") << "deleted" << false << false;
        QTest::newRow("unresolvable path: message, then Pictures") << "relative/path" << true << false;
    }
    void destinationFolder()
    {
        QFETCH(QString, savedPath);
        QFETCH(bool, message);
        QFETCH(bool, keeps);
        QTemporaryDir elsewhere;
        QString path = savedPath;
        if (savedPath == "existing")
            path = elsewhere.path();
        else if (savedPath == "deleted")
            path = elsewhere.path() + "/gone";
        globals::g_prefname = QStringLiteral("Kelvara prefs.plist");
        globals::applySettingDefaults();
        globals::gSavePath = path;
        preferences::CreatePref();
        // Reset after writing, so the App below starts from the saved file and not from the
        // globals just set.
        shelltest::resetShell();

        testsupport::ScopedFakeDesktop desktop;
        App app;
        app.setExitOnQuit(false);
        app.Event_Open();
        const QString pictures = platform::picturesFolder().absolutePath();
        // Both the setting and the resolved folder either keep the saved path or fall back to
        // Pictures.
        QCOMPARE(globals::gSavePath, keeps ? path : pictures);
        QCOMPARE(globals::gDefaultSavefolder.absolutePath(), keeps ? path : pictures);
        QCOMPARE(
            desktop->messages().contains("Your destination folder is missing. Default Pictures folder will be used..."),
            message);
        // Removes the file so the next row, or case, does not read this row's destination.
        platform::preferencesFolder().child(globals::g_prefname).remove();
    }

    void unreadableDataPackageQuitsWithoutAsking()
    {
        // The user's settings, which the quit must write back as they were read.
        globals::g_prefname = QStringLiteral("Kelvara prefs.plist");
        globals::applySettingDefaults();
        // A non-default value, so the write at quit can be told apart from a file of defaults.
        globals::gBlur = false;
        preferences::CreatePref();
        shelltest::resetShell();

        QTemporaryDir bundleParent;
        // A bundle whose Resources folder is empty, so the data package cannot be read.
        QDir(bundleParent.path()).mkpath("Kelvara/Resources");
        platform::setApplicationBundle(platform::FolderItem(bundleParent.path() + "/Kelvara"));
        testsupport::ScopedFakeDesktop desktop;
        App app; // with its real quit, which must not end the message boxes that follow
        QStringList order;
        // Each message runs a modal loop of its own, as a real box does.
        desktop->onShown = [&order](const testsupport::Shown& shown) {
            QEventLoop box;
            QTimer::singleShot(0, &box, [&box] { box.exit(1); });
            order << (box.exec() == 1 ? shown.text : shown.text + " (box ended at once)");
        };
        // Recorded into the same list, so the comparison below shows the quit came after all three
        // messages had ended normally.
        connect(&app, &App::quitting, this, [&order](int code) { order << QStringLiteral("quit %1").arg(code); });
        app.Event_Open();
        desktop->onShown = nullptr;
        // Put back before any assertion can fail, so later cases see the build tree's bundle.
        platform::setApplicationBundle(platform::FolderItem(shelltest::buildBundle()));
        QVERIFY(app.hasQuit());
        QCOMPARE(desktop->count(testsupport::Shown::Dialog), 0); // no quit question
        const QStringList messages = desktop->messages();
        QCOMPARE(messages.mid(0, 3), (QStringList{"Error during opening datas. Please make a new installation.",
                                                  "ERROR : mask picture file #1 missing - 1",
                                                  "ERROR : effect picture file #1 missing - 1"}));
        QCOMPARE(order, (QStringList{"Error during opening datas. Please make a new installation.",
                                     "ERROR : mask picture file #1 missing - 1",
                                     "ERROR : effect picture file #1 missing - 1", "quit 0"}));
        QFile written(platform::preferencesFolder().child(globals::g_prefname).absolutePath());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("<BlurEffect>no</BlurEffect>"));
        written.remove();
    }

    void quitQuestion_data()
    {
        QTest::addColumn<bool>("quitNow");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<int>("dialogs");
        // With the quit flag set, no dialog is shown even though a Cancel answer is queued.
        QTest::newRow("flag set: no dialog") << true << int(platform::DialogButton::Cancel) << true << 0;
        QTest::newRow("action button quits") << false << int(platform::DialogButton::Action) << true << 1;
        QTest::newRow("cancel keeps running") << false << int(platform::DialogButton::Cancel) << false << 1;
    }
    void quitQuestion()
    {
        QFETCH(bool, quitNow);
        QFETCH(int, answer);
        QFETCH(bool, quits);
        QFETCH(int, dialogs);
        testsupport::ScopedFakeDesktop desktop;
        App app;
        app.setExitOnQuit(false);
        globals::g_prefname = QStringLiteral("Kelvara prefs.plist");
        globals::gQuitNow = quitNow;
        desktop->dialogAnswers.push_back(platform::DialogButton(answer));
        QSignalSpy quitting(&app, &App::quitting);
        // quit() returns whether the program went on to quit; quitting is emitted only in that
        // case.
        QCOMPARE(app.quit(), quits);
        QCOMPARE(quitting.count(), quits ? 1 : 0);
        QCOMPARE(desktop->count(testsupport::Shown::Dialog), dialogs);
        if (dialogs) {
            const platform::MessageDialog& d = desktop->shown.front().dialog;
            QCOMPARE(d.icon, 1);
            QCOMPARE(d.message, QStringLiteral("Do you really want to quit ?"));
            QCOMPARE(d.explanation, QStringLiteral("If yes, current processes can be aborted."));
            QCOMPARE(d.actionCaption, QStringLiteral("Yes"));
            QVERIFY(d.actionVisible);
            QVERIFY(d.cancelVisible);
            // The cancel button is shown with an empty caption; the alternate button is hidden but
            // keeps its caption.
            QVERIFY(d.cancelCaption.isEmpty());
            QVERIFY(!d.alternateVisible);
            QCOMPARE(d.alternateCaption, QStringLiteral("Don't Save"));
        }
        // Quitting writes the preference file; a cancelled quit does not.
        const bool written = platform::preferencesFolder().child(globals::g_prefname).exists();
        if (quits)
            QVERIFY(written);
    }

    void forcedQuitDuringTheQuitQuestionClosesOnce_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("then Yes") << int(platform::DialogButton::Action);
        QTest::newRow("then Cancel") << int(platform::DialogButton::Cancel);
    }
    void forcedQuitDuringTheQuitQuestionClosesOnce()
    {
        QFETCH(int, answer);
        // A print that must end the program (its forced quit) while the user is being asked.
        testsupport::ScopedFakeDesktop desktop;
        App app;
        app.setExitOnQuit(false);
        globals::g_prefname = QStringLiteral("Kelvara prefs.plist");
        globals::gQuitNow = false;
        desktop->dialogAnswers.push_back(platform::DialogButton(answer));
        int closes = 0;
        // The hook runs once for each commit of the preference save file, so it counts the writes.
        preferences::setBeforeCommitHook([&closes](QSaveFile&) { ++closes; });
        desktop->onShown = [&app](const testsupport::Shown& shown) {
            if (shown.kind == testsupport::Shown::Dialog) {
                globals::gQuitNow = true;
                // While the question is up, the flag is set and quit is called again from inside
                // the first call.
                app.quit();
            }
        };
        QSignalSpy quitting(&app, &App::quitting);
        // The outer call reports a quit whichever answer is queued, because the inner forced quit
        // already ended the program.
        QVERIFY(app.quit());
        desktop->onShown = nullptr;
        preferences::setBeforeCommitHook({});
        QCOMPARE(quitting.count(), 1);
        // One quitting signal and one write, not one per quit call.
        QCOMPARE(closes, 1); // the Close event, and its preference write, once
    }

    void everyMenuCommandReportsHandled()
    {
        testsupport::ScopedFakeDesktop desktop;
        App app;
        app.setExitOnQuit(false);
        // Each command handler returns true for handled, even when its dialog is cancelled.
        QVERIFY(app._FichierConvertJPEGfile_Action()); // dialog cancelled by the fake
        QVERIFY(app._helpmenu_donate_Action());
        QVERIFY(app._helpmenu_gotoweb_Action());
        QVERIFY(app._helpmenu_joinflickr_Action());
        QVERIFY(app._FenêtreToutafficheraupremierplan_Action());
        const QStringList urls = [&] {
            QStringList out;
            for (const auto& s : desktop->shown)
                if (s.kind == testsupport::Shown::Url)
                    out << s.text;
            return out;
        }();
        // Only the donate, website and join commands open URLs, in that order, so index 0 is the
        // donate link and index 2 is the join link.
        QCOMPARE(urls.size(), 3);
        QVERIFY(urls[0].contains("/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id="));
        QVERIFY(urls[2].endsWith("/groups/kelvara"));
    }
};

// Generates main, which creates the application object and runs every private slot as a test; the
// moc include is needed because the class declares Q_OBJECT in a .cpp file.
QTEST_MAIN(TestAppStartup)
#include "test_app_startup.moc"
