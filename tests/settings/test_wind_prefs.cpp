// The Preferences window driven through its widgets: what it shows on opening, the enabling
// rule, the folder chooser, Cancel, Save and the close box, and where each control lands.

#include "settings/wind_prefs.h"

#include "common/resources/resources.h"
#include "common/state/state.h"
#include "common/strings/strings.h"
#include "fake_desktop.h"
#include "helper_settings.h"
#include "platform/desktop/special_folders.h"
#include "settings/preferences.h"
#include "shown_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using settingstest::settingsSnapshot;

namespace {

// Windows that free themselves on closing do so through deferred deletion, which otherwise waits
// for an event loop. This delivers those pending deletions now, so that a test can see a closed
// window gone and get a fresh one from WindPrefs::instance().
void deleteClosedWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each test resets the globals in init, opens the window from WindPrefs::instance(), drives it
// with clicks, keys or direct setter calls, and then checks the globals and what the fake desktop
// recorded. The fake desktop stands in for the folder chooser, beeps and messages. cleanup closes
// and deletes every Preferences window, so the next test starts from a new one.
class TestWindPrefs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set as both gSavePath and gDefaultSavefolder before every test, so it is what the label, the
    // chooser and Save fall back to.
    QString m_pictures; // the destination folder the settings start with
    // Folders the fake chooser hands back when Select is clicked.
    QString m_chosenA;
    QString m_chosenB;

    // instance() gives the window to use, a new one once the old one has closed. A window that is
    // not exposed in time only draws a warning, so tests that do not depend on it still run.
    WindPrefs* openWindow()
    {
        WindPrefs* w = WindPrefs::instance();
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
        return w;
    }
    // Clicks a button as a user would: its tab brought to the front, the click on its caption.
    static void click(WindPrefs* w, QAbstractButton* button)
    {
        // Selects the tab page holding the button, so that it is shown where a user would see it
        // before the click lands.
        for (int i = 0; i < w->TabPanel1->count(); ++i) {
            if (w->TabPanel1->widget(i)->isAncestorOf(button))
                w->TabPanel1->setCurrentIndex(i);
        }
        const bool pushButton = qobject_cast<QPushButton*>(button) != nullptr;
        // Push buttons are clicked at their centre. Check and radio buttons are clicked 8 pixels
        // from their left edge at half height, a point inside the button whatever its width.
        const QPoint at = pushButton ? button->rect().center() : QPoint(8, button->height() / 2);
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Points the configuration folder into the temporary folder, so any preference file is
        // written under m_dir/config, where later tests look for it and remove it.
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
        m_pictures = m_dir.filePath(QStringLiteral("Pictures"));
        m_chosenA = m_dir.filePath(QStringLiteral("Chosen A"));
        m_chosenB = m_dir.filePath(QStringLiteral("Chosen B"));
        // All three folders must exist: the icon lookup beeps for a missing folder, and tests
        // compare the beep log.
        for (const QString& p : {m_pictures, m_chosenA, m_chosenB})
            QVERIFY(QDir().mkpath(p));
    }

    void init()
    {
        // Every test starts from the default settings because Save in an earlier test writes
        // straight into the globals.
        globals::applySettingDefaults();
        globals::gSavePath = m_pictures;
        globals::gDefaultSavefolder = platform::FolderItem(m_pictures);
    }

    void cleanup()
    {
        // Closes every Preferences window left over, delivers its deletion, and then requires no
        // top-level widget to remain, which catches a window a test left behind.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* w = qobject_cast<WindPrefs*>(top))
                w->close();
        }
        deleteClosedWindows();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void isAFixedModalWindowWithThreeTabs()
    {
        testsupport::ScopedFakeDesktop desktop;
        WindPrefs* w = openWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("Preferences"));
        // The minimum and maximum sizes are equal, so the window cannot be resized from 411 by
        // 317.
        QCOMPARE(w->size(), QSize(411, 317));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(w->isModal());
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(w->TabPanel1->count(), 3);
        QCOMPARE(w->TabPanel1->tabText(0), globalsData::Destination_folder());
        QCOMPARE(w->TabPanel1->tabText(1), globalsData::Image());
        QCOMPARE(w->TabPanel1->tabText(2), globalsData::Post_processing());
        QCOMPARE(w->TabPanel1->currentIndex(), 0);
        // Neither Cancel nor Save is the default button; returnAndEscapePressNeitherButton relies
        // on this.
        QVERIFY(!w->PushButton2->isDefault() && !w->PushButton3->isDefault());
        QCOMPARE(w->CheckBoxBLUR->toolTip(), QStringLiteral("Add blur effect on picture"));
        QCOMPARE(w->PB_select->text(), QStringLiteral("Select..."));
    }

    void controlsSitWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QRect>("windowRect");
        // tab 0 means a control of the window itself, outside the pages; 1 to 3 name the page, one
        // above its index. Rectangles are in window coordinates.
        const struct {
            const char* name;
            int tab;
            QRect rect;
        } table[] = {
            {"TabPanel1", 0, {20, 14, 371, 239}},  {"PB_select", 1, {270, 83, 70, 18}},
            {"GroupBox1", 1, {27, 110, 357, 72}},  {"StaticText1", 1, {112, 126, 262, 45}},
            {"CheckBox2", 2, {98, 58, 283, 20}},   {"CheckBox3", 2, {98, 79, 276, 20}},
            {"savefolder1", 1, {86, 82, 172, 20}}, {"savefolder0", 1, {86, 58, 298, 20}},
            {"CheckBox4", 2, {98, 100, 231, 20}},  {"Canvas1", 1, {35, 114, 64, 64}},
            {"Slider1", 2, {100, 200, 199, 16}},   {"StaticText2", 2, {65, 171, 215, 20}},
            {"Canvas2", 2, {62, 190, 29, 31}},     {"Canvas3", 2, {307, 182, 56, 43}},
            {"GroupBox2", 3, {82, 97, 247, 69}},   {"CheckBox1", 3, {125, 128, 69, 20}},
            {"CheckBox5", 3, {219, 128, 72, 20}},  {"CheckBox6", 2, {98, 121, 204, 20}},
            {"GroupBox3", 3, {82, 169, 247, 75}},  {"Slider2", 3, {112, 219, 187, 16}},
            {"StaticText3", 3, {91, 192, 40, 20}}, {"StaticText4", 3, {271, 192, 50, 20}},
            {"CheckBox7", 2, {98, 142, 204, 20}},  {"CheckBoxBLUR", 3, {149, 68, 100, 20}},
            {"PushButton2", 0, {20, 277, 80, 20}}, {"PushButton3", 0, {278, 277, 113, 20}},
        };
        for (const auto& row : table)
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.tab << row.rect;
    }
    void controlsSitWhereTheLayoutPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(int, tab);
        QFETCH(QRect, windowRect);
        testsupport::ScopedFakeDesktop desktop;
        WindPrefs* w = openWindow();
        auto* control = w->findChild<QWidget*>(name);
        QVERIFY(control);
        // For a control on a page, that page is brought forward first, and the control must belong
        // to it and be visible there.
        if (tab > 0) {
            w->TabPanel1->setCurrentIndex(tab - 1);
            QVERIFY(w->TabPanel1->widget(tab - 1)->isAncestorOf(control));
            QVERIFY(control->isVisible());
        }
        // Maps the control's top-left corner into the window and compares position and size
        // together.
        QCOMPARE(QRect(control->mapTo(w, QPoint(0, 0)), control->size()), windowRect);
    }

    void opensWithTheSettings_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("defaults") << false;
        QTest::newRow("every setting changed") << true;
    }
    void opensWithTheSettings()
    {
        QFETCH(bool, changed);
        testsupport::ScopedFakeDesktop desktop;
        using namespace globals;
        // Flips every setting from its default. 77 lies inside Slider1's 0 to 90 range, and 0 is
        // one end of Slider2's range.
        if (changed) {
            gDefaultSaveState = true;
            gAutoRotation = false;
            gNoisePaper = gNoisePhoto = gAlertWindowSmall = gAutoOpen = gFlash = true;
            gSoundEffect = gBlur = false;
            gThumbRotation = 77;
            gVignettingValue = 0;
        }
        WindPrefs* w = openWindow();
        // savefolder[0] mirrors gDefaultSaveState, and the folder choice is enabled only when
        // savefolder[1] is selected.
        QCOMPARE(w->savefolder[0]->isChecked(), gDefaultSaveState);
        QCOMPARE(w->savefolder[1]->isChecked(), !gDefaultSaveState);
        QCOMPARE(w->PB_select->isEnabled(), !gDefaultSaveState);
        QCOMPARE(w->GroupBox1->isEnabled(), !gDefaultSaveState);
        QCOMPARE(w->StaticText1->text(), gSavePath);
        QCOMPARE(w->CheckBox3->isChecked(), gAlertWindowSmall);
        QCOMPARE(w->CheckBox4->isChecked(), gAutoRotation);
        QCOMPARE(w->CheckBox2->isChecked(), gAutoOpen);
        QCOMPARE(w->Slider1->value(), gThumbRotation);
        QCOMPARE(w->CheckBox1->isChecked(), gNoisePhoto);
        QCOMPARE(w->CheckBox5->isChecked(), gNoisePaper);
        QCOMPARE(w->CheckBox6->isChecked(), gSoundEffect);
        QCOMPARE(w->Slider2->value(), gVignettingValue);
        QCOMPARE(w->CheckBoxBLUR->isChecked(), gBlur);
        QCOMPARE(w->CheckBox7->isChecked(), gFlash);
        // The destination folder's icon, 64 pixels with its mask.
        QCOMPARE(w->Canvas1->backdrop().size(), QSize(64, 64));
        QVERIFY(w->Canvas1->backdrop().hasMask());
        // An existing folder's icon loads silently, with no beep or message.
        QVERIFY(desktop->shown.empty());
    }

    void missingDestinationShowsThePathWithoutIcon()
    {
        testsupport::ScopedFakeDesktop desktop;
        // A folder that does not exist.
        globals::gSavePath = m_dir.filePath(QStringLiteral("gone"));
        WindPrefs* w = openWindow();
        QCOMPARE(w->StaticText1->text(), globals::gSavePath);
        QVERIFY(w->Canvas1->backdrop().isNull());
        QCOMPARE(desktop->count(testsupport::Shown::Message), 0);
        // The log must hold one beep and nothing else; no message appears.
        QCOMPARE(desktop->log(), QStringList{"beep"}); // from the icon lookup
    }

    void radioButtonsEnableTheFolderChoice()
    {
        testsupport::ScopedFakeDesktop desktop;
        globals::gDefaultSaveState = true;
        WindPrefs* w = openWindow();
        QVERIFY(w->savefolder[0]->isChecked());
        QVERIFY(!w->PB_select->isEnabled());
        QVERIFY(!w->GroupBox1->isEnabled());
        // Each click flips the enabling in both directions, not only on opening.
        click(w, w->savefolder[1]);
        QVERIFY(w->savefolder[1]->isChecked() && !w->savefolder[0]->isChecked());
        QVERIFY(w->PB_select->isEnabled());
        QVERIFY(w->GroupBox1->isEnabled());
        click(w, w->savefolder[0]);
        QVERIFY(!w->PB_select->isEnabled());
        QVERIFY(!w->GroupBox1->isEnabled());
    }

    void selectAsksForAFolderAndShowsIt()
    {
        testsupport::ScopedFakeDesktop desktop;
        // The chooser answers are used one per click on Select, in order.
        desktop->chooserAnswers = {m_chosenA, m_chosenB};
        WindPrefs* w = openWindow();
        click(w, w->PB_select);
        // localPath holds the choice until Save; the label and the icon follow it at once.
        QCOMPARE(w->localPath.absolutePath(), m_chosenA);
        QCOMPARE(w->StaticText1->text(), m_chosenA);
        QCOMPARE(w->Canvas1->backdrop().size(), QSize(64, 64));
        click(w, w->PB_select); // the second dialog starts in the first choice
        QCOMPARE(w->localPath.absolutePath(), m_chosenB);

        QCOMPARE(desktop->count(testsupport::Shown::Folder), 2);
        const platform::FileDialog& first = desktop->shown[0].chooser;
        QCOMPARE(first.actionCaption, QStringLiteral("Select"));
        QCOMPARE(first.title, QStringLiteral("Select folder"));
        QCOMPARE(first.prompt, QStringLiteral("Select or create a folder for you Kelvara pictures"));
        // The first chooser opens in the current save path, and the second opens in the first
        // choice.
        QCOMPARE(first.initialDirectory, m_pictures);
        QCOMPARE(desktop->shown[1].chooser.initialDirectory, m_chosenA);
        QCOMPARE(desktop->count(testsupport::Shown::Beep), 0);
    }

    void cancelledChooserOnlyBeeps()
    {
        testsupport::ScopedFakeDesktop desktop;
        // std::nullopt stands for the chooser being cancelled.
        desktop->chooserAnswers = {m_chosenA, std::nullopt};
        WindPrefs* w = openWindow();
        click(w, w->PB_select);
        // The icon is kept after the first choice so that it can be compared after the cancelled
        // one.
        const platform::Picture icon = w->Canvas1->backdrop();
        click(w, w->PB_select);
        QCOMPARE(desktop->log().last(), QStringLiteral("beep"));
        QCOMPARE(w->localPath.absolutePath(), m_chosenA);
        QCOMPARE(w->StaticText1->text(), m_chosenA);
        // The cancelled choice leaves the path, the label and the icon as they were after the
        // first choice.
        QCOMPARE(w->Canvas1->backdrop().image, icon.image);
    }

    // What Save makes of the destination: which radio button ends selected, and whether a
    // folder was chosen on the way.
    void saveTakesTheDestination_data()
    {
        // startWithFile sets gDefaultSaveState before opening; endWithFile picks savefolder[0]
        // before Save. expectedState is gDefaultSaveState after Save, and expectChosenPath says
        // whether the saved path is m_chosenA or m_pictures.
        QTest::addColumn<bool>("startWithFile");
        QTest::addColumn<bool>("chooseFolder");
        QTest::addColumn<bool>("endWithFile");
        QTest::addColumn<bool>("expectedState");
        QTest::addColumn<bool>("expectChosenPath");
        // A folder chosen and then abandoned by going back to savefolder[0] is not saved; the path
        // stays m_pictures.
        QTest::newRow("chosen, then back to save with the file") << false << true << true << true << false;
        QTest::newRow("default folder, none chosen") << true << false << false << false << false;
        // Only a folder chosen while savefolder[1] stays selected becomes the new path and default
        // folder.
        QTest::newRow("default folder, one chosen") << true << true << false << false << true;
    }
    void saveTakesTheDestination()
    {
        QFETCH(bool, startWithFile);
        QFETCH(bool, chooseFolder);
        QFETCH(bool, endWithFile);
        QFETCH(bool, expectedState);
        QFETCH(bool, expectChosenPath);
        testsupport::ScopedFakeDesktop desktop;
        desktop->chooserAnswers = {m_chosenA};
        globals::gDefaultSaveState = startWithFile;
        WindPrefs* w = openWindow();
        // Always passes through savefolder[1] first, since Select is enabled only there.
        click(w, w->savefolder[1]);
        if (chooseFolder)
            click(w, w->PB_select);
        click(w, w->savefolder[endWithFile ? 0 : 1]);
        click(w, w->PushButton3);

        QCOMPARE(globals::gDefaultSaveState, expectedState);
        const QString expectedPath = expectChosenPath ? m_chosenA : m_pictures;
        QCOMPARE(globals::gSavePath, expectedPath);
        QCOMPARE(globals::gDefaultSavefolder.absolutePath(), expectedPath);
        // Save hides the window.
        QVERIFY(w->isHidden());
    }

    void saveCopiesEveryControlAndWritesNoFile()
    {
        testsupport::ScopedFakeDesktop desktop;
        // The file the preferences would be written to under the redirected configuration folder.
        const QString prefFile = m_dir.filePath(QStringLiteral("config/Kelvara prefs.plist"));
        WindPrefs* w = openWindow();
        w->CheckBox3->setChecked(true);
        w->CheckBox4->setChecked(false);
        w->Slider1->setValue(90);
        w->CheckBox2->setChecked(true);
        w->CheckBox1->setChecked(true);
        w->CheckBox5->setChecked(true);
        w->CheckBox6->setChecked(false);
        w->Slider2->setValue(0);
        w->CheckBoxBLUR->setChecked(false);
        w->CheckBox7->setChecked(true);
        // A marker position that Save is expected to leave untouched.
        const QString windPos = globals::gwindPos = QStringLiteral("1,2,3,4");
        click(w, w->PushButton3);

        using namespace globals;
        QVERIFY(gAlertWindowSmall && !gAutoRotation && gAutoOpen && gNoisePhoto && gNoisePaper);
        QVERIFY(!gSoundEffect && !gBlur && gFlash && !gDefaultSaveState);
        QCOMPARE(gThumbRotation, 90);
        QCOMPARE(gVignettingValue, 0);
        QCOMPARE(gwindPos, windPos);
        // Save changes only the globals; writing the file is left to something else.
        QVERIFY(!QFile::exists(prefFile));

        // Closing ended the window; reopened, a new one shows what was saved.
        const QPointer<WindPrefs> saved(w);
        deleteClosedWindows();
        QVERIFY(saved.isNull());
        // The new window reads its controls from the globals that Save wrote.
        WindPrefs* again = openWindow();
        QCOMPARE(again->Slider1->value(), 90);
        QVERIFY(!again->CheckBoxBLUR->isChecked());
        QVERIFY(again->CheckBox7->isChecked());
    }

    void cancelAndTheCloseBoxChangeNothing_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }
    void cancelAndTheCloseBoxChangeNothing()
    {
        QFETCH(bool, closeBox);
        testsupport::ScopedFakeDesktop desktop;
        desktop->chooserAnswers = {m_chosenA};
        // Every setting as text, taken before any edit, so that any change made by Cancel or the
        // close box shows as a difference.
        const QStringList before = settingsSnapshot();
        WindPrefs* w = openWindow();
        // Goes through savefolder[0] and then [1] so that Select is enabled and a folder is
        // chosen, leaving edits of every kind for the close to drop.
        click(w, w->savefolder[0]);
        click(w, w->savefolder[1]);
        click(w, w->PB_select);
        w->CheckBox7->setChecked(true);
        w->Slider1->setValue(3);
        if (closeBox)
            w->close();
        else
            click(w, w->PushButton2);
        QVERIFY(w->isHidden());
        QCOMPARE(settingsSnapshot(), before);

        // A fresh window with the old values and no chosen folder.
        WindPrefs* again = WindPrefs::instance();
        QVERIFY(again != w);
        QVERIFY(again->localPath.isNull());
        // 40 is the value after init's defaults, not the 3 set before closing.
        QCOMPARE(again->Slider1->value(), 40);
        QCOMPARE(again->StaticText1->text(), m_pictures);
        // Frees the closed window now; the fresh one is removed in cleanup.
        deleteClosedWindows();
    }

    void showModalReturnsOnceClosed()
    {
        testsupport::ScopedFakeDesktop desktop;
        QPointer<WindPrefs> w = WindPrefs::instance();
        // A zero timer fires only once the modal loop inside ShowModal is running, so the edit and
        // the Save click happen within that loop.
        QTimer::singleShot(0, w, [&] {
            w->CheckBox7->setChecked(true);
            click(w, w->PushButton3);
        });
        // Save ends the modal run with Accepted.
        QCOMPARE(w->ShowModal(), int(QDialog::Accepted));
        QVERIFY(w.isNull()); // the modal run ends the window
        QVERIFY(globals::gFlash);
    }

    void slidersOfferTheirRanges()
    {
        testsupport::ScopedFakeDesktop desktop;
        WindPrefs* w = WindPrefs::instance();
        QCOMPARE(w->Slider1->minimum(), 0);
        QCOMPARE(w->Slider1->maximum(), 90);
        QCOMPARE(w->Slider1->singleStep(), 1);
        QCOMPARE(w->Slider1->pageStep(), 20);
        QCOMPARE(w->Slider2->minimum(), 0);
        QCOMPARE(w->Slider2->maximum(), 1);
        QCOMPARE(w->Slider2->pageStep(), 1);
        // Without tracking, a slider reports its value only when the handle is released.
        QVERIFY(!w->Slider1->hasTracking() && !w->Slider2->hasTracking());
        // Values past the range are clamped: 5 becomes Slider2's maximum of 1.
        w->Slider2->setValue(5);
        QCOMPARE(w->Slider2->value(), 1);
    }

    void getIconGivesAMaskedPictureOrBeeps()
    {
        testsupport::ScopedFakeDesktop desktop;
        const platform::Picture icon = WindPrefs::getIcon(platform::FolderItem(m_chosenA));
        QCOMPARE(icon.size(), QSize(64, 64));
        QCOMPARE(icon.mask.size(), QSize(64, 64));
        QVERIFY(desktop->shown.empty());
        int opaque = 0;
        // Mask pixels whose value is 0 are counted as opaque; at least one is needed for the icon
        // to show anything.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                opaque += icon.mask.pixelColor(x, y).value() == 0;
        QVERIFY(opaque > 0);

        // A missing folder and an empty FolderItem each give a null picture and one beep, hence
        // exactly two beeps in the log.
        QVERIFY(WindPrefs::getIcon(platform::FolderItem(m_dir.filePath(QStringLiteral("none")))).isNull());
        QVERIFY(WindPrefs::getIcon(platform::FolderItem()).isNull());
        QCOMPARE(desktop->log(), (QStringList{"beep", "beep"}));
    }

    // Tab walks Cancel, Save, the tabs, then the shown page's controls in the layout's order, and
    // comes back to Cancel. The radio pair is one stop, on the selected button.
    void keyboardOrderFollowsTheLayout_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("saveWithTheFile");
        QTest::addColumn<QStringList>("stops");
        // Stops common to every page: Cancel, Save, then the tab bar, which QTabWidget names
        // "qt_tabwidget_tabbar".
        const QStringList window{"PushButton2", "PushButton3", "qt_tabwidget_tabbar"};
        // With savefolder[1] selected, Select is enabled and comes before the radio stop; with
        // savefolder[0] selected, Select is disabled and skipped.
        QTest::newRow("first tab, default folder") << 0 << false << window + QStringList{"PB_select", "savefolder1"};
        QTest::newRow("first tab, beside the photo") << 0 << true << window + QStringList{"savefolder0"};
        QTest::newRow("second tab") << 1 << false << window + QStringList{"CheckBox2", "CheckBox3", "CheckBox4",
                                                                          "Slider1",   "CheckBox6", "CheckBox7"};
        QTest::newRow("third tab") << 2 << false
                                   << window + QStringList{"CheckBox1", "CheckBox5", "Slider2", "CheckBoxBLUR"};
    }
    void keyboardOrderFollowsTheLayout()
    {
        QFETCH(int, tab);
        QFETCH(bool, saveWithTheFile);
        QFETCH(QStringList, stops);
        testsupport::ScopedFakeDesktop desktop;
        globals::gDefaultSaveState = saveWithTheFile;
        WindPrefs* w = openWindow();
        // The window must be active before focus and key clicks reach its widgets.
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->TabPanel1->setCurrentIndex(tab);
        w->PushButton2->setFocus(Qt::TabFocusReason);
        QStringList walked;
        // Runs one more time than there are stops, so the last Tab must land back on Cancel. For
        // example, the third tab's seven stops give eight entries, ending with PushButton2.
        for (qsizetype i = 0; i <= stops.size(); ++i) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            walked << focused->objectName();
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(walked, stops + QStringList{"PushButton2"});
    }

    // Neither button is the default or the cancel button: Return and Escape close nothing and
    // change nothing, wherever the focus is.
    void returnAndEscapePressNeitherButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focus");
        // Three keys on three focus widgets make nine rows.
        for (const auto& [key, name] :
             {std::pair{Qt::Key_Escape, "Escape"}, {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"}}) {
            for (const char* focus : {"PushButton2", "PushButton3", "CheckBox7"})
                QTest::addRow("%s on %s", name, focus) << int(key) << QString::fromLatin1(focus);
        }
    }
    void returnAndEscapePressNeitherButton()
    {
        QFETCH(int, key);
        QFETCH(QString, focus);
        testsupport::ScopedFakeDesktop desktop;
        const QStringList before = settingsSnapshot();
        WindPrefs* w = openWindow();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->TabPanel1->setCurrentIndex(1);
        w->CheckBox7->setChecked(true); // an edit that Cancel would drop and Save would keep
        auto* target = w->findChild<QWidget*>(focus);
        target->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), target);
        // After the key, the window must still be shown with the edit kept, and the settings
        // unchanged: neither Cancel nor Save was pressed.
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(w->isVisible());
        QVERIFY(w->CheckBox7->isChecked());
        QCOMPARE(settingsSnapshot(), before);
    }

    // A path too long for the label's lines keeps its beginning and its end around "…" in the
    // middle, and no line is cut at the label's bottom edge; the tooltip has the whole path.
    void longPathIsShortenedInTheMiddle_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("short") << "Pictures" << false;
        QTest::newRow("long, with blanks")
            << "Chosen A/a rather long folder name/with some more words in it/and then still more of "
               "them/as people name folders/when they sort years of holiday photos/into the end"
            << true;
        // 6 + 240 + 4 = 250 characters with no blanks, so no line can break at a word.
        QTest::newRow("long, without blanks") << "start_" + QString("abcdefghij").repeated(24) + "_end" << true;
    }
    void longPathIsShortenedInTheMiddle()
    {
        QFETCH(QString, relative);
        QFETCH(bool, shortened);
        testsupport::ScopedFakeDesktop desktop;
        globals::gDefaultSaveState = false;
        globals::gSavePath = m_dir.filePath(relative);
        QVERIFY(QDir().mkpath(globals::gSavePath));
        WindPrefs* w = openWindow();
        PathLabel* label = w->StaticText1;
        QCOMPARE(label->text(), globals::gSavePath);
        // The tooltip always carries the whole path, shortened or not.
        QCOMPARE(testsupport::showToolTip(label).text, globals::gSavePath);
        // shownText is what the label draws, which may differ from text().
        const QString shown = label->shownText();
        if (!shortened) {
            QCOMPARE(shown, globals::gSavePath);
        } else {
            // U+2026 is "…"; it must sit strictly inside, with part of the path on each side.
            const qsizetype cut = shown.indexOf(QChar(0x2026));
            QVERIFY2(cut > 0 && cut < shown.size() - 1, qPrintable(shown));
            QVERIFY(globals::gSavePath.startsWith(shown.left(cut)));
            QVERIFY(globals::gSavePath.endsWith(shown.mid(cut + 1)));
            // The two kept parts differ by at most two characters; for example, 41 shown
            // characters with "…" at index 20 keep 20 on each side.
            QVERIFY2(qAbs(cut - (shown.size() - 1 - cut)) <= 2, qPrintable(shown)); // halves alike
        }

        // Draws the label with the path and then empty. The bottom two pixel rows must match the
        // empty drawing, so no line is cut at the bottom edge; the drawings as a whole must
        // differ, so something was drawn.
        const QImage drawn = label->grab().toImage();
        label->setText(QString());
        const QImage blank = label->grab().toImage();
        QCOMPARE(drawn.size(), QSize(262, 45));
        const int bottom = drawn.height() - 2;
        QCOMPARE(drawn.copy(0, bottom, drawn.width(), 2), blank.copy(0, bottom, blank.width(), 2));
        QVERIFY(drawn != blank);
    }

    // A folder's name is the user's, whatever it looks like: the label and its tooltip show the
    // path as written, with no link and no picture read.
    void pathIsShownAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        // The picture's file URL is put into some of the folder names, so a label that rendered
        // markup would open it.
        const QString picture = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("picture.png"))).toString();
        for (const testsupport::HostileText& row : testsupport::hostileTexts(picture))
            QTest::newRow(row.name) << row.text;
    }
    void pathIsShownAsWritten()
    {
        QFETCH(QString, name);
        const QString picture = m_dir.filePath(QStringLiteral("picture.png"));
        // Written here as well, so the watch has a file to watch in this test.
        QVERIFY(testsupport::writePicture(picture));
        testsupport::OpenWatch watch(picture);
        QVERIFY(watch.isWatching());
        testsupport::ScopedFakeDesktop desktop;
        globals::gDefaultSaveState = false;
        // Each name becomes a real folder under "named/".
        globals::gSavePath = m_dir.filePath(QStringLiteral("named/") + name);
        QVERIFY(QDir().mkpath(globals::gSavePath));
        WindPrefs* w = openWindow();
        PathLabel* label = w->StaticText1;
        // Forces a paint, so any picture the text referred to would have been loaded before the
        // watch is read.
        label->grab();
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), globals::gSavePath);
        const testsupport::ShownToolTip tip = testsupport::showToolTip(label);
        QCOMPARE(tip.text, globals::gSavePath);
        QVERIFY(!tip.linksOrPictures);
        QVERIFY2(!watch.opened(), "the Preferences window read the picture the path names");
    }

    // "Select..." takes a folder only when the preference file can keep its path as it is, so
    // the folder chosen is the folder found at the next launch.
    void selectTakesOnlyFoldersThePreferencesCanKeep_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        // Control characters and a noncharacter are refused; tab, line breaks and markup
        // characters are taken.
        QTest::newRow("control character 0x01") << QString::fromUtf16(u"a\u0001b") << false;
        QTest::newRow("control character 0x1F") << QString::fromUtf16(u"a\u001Fb") << false;
        QTest::newRow("noncharacter U+FFFE") << QString::fromUtf16(u"a\uFFFEb") << false;
        QTest::newRow("tab") << "a\tb" << true;
        QTest::newRow("line feed") << "a\nb" << true;
        QTest::newRow("carriage return") << "a\rb" << true;
        QTest::newRow("markup characters") << "a<b>&c\"d'" << true;
        QTest::newRow("accents, symbols, emoji")
            << QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80") << true;
    }
    void selectTakesOnlyFoldersThePreferencesCanKeep()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        const QString folder = m_dir.filePath(name);
        QVERIFY(QDir().mkpath(folder));
        testsupport::ScopedFakeDesktop desktop;
        desktop->chooserAnswers = {folder};
        globals::gDefaultSaveState = false;
        WindPrefs* w = openWindow();
        click(w, w->PB_select);
        const QStringList refused{"beep", "message: The folder path contains a character that cannot be saved in the "
                                          "preferences. Please choose another folder."};
        // One chooser entry always comes first; a refused name adds a beep and a message
        // explaining the refusal.
        QCOMPARE(desktop->log(), QStringList{"folder: Select folder"} + (taken ? QStringList{} : refused));
        // A refused folder leaves localPath empty and the label on m_pictures.
        QCOMPARE(w->localPath.absolutePath(), taken ? folder : QString());
        QCOMPARE(w->StaticText1->text(), taken ? folder : m_pictures);
        click(w, w->PushButton3);

        // Quit and launch again.
        globals::g_prefname = QStringLiteral("Kelvara prefs.plist");
        // CreatePref writes the globals to the file, the defaults wipe them, and ReadPref restores
        // them from the file alone. The file is then removed so that later tests start without
        // one.
        preferences::CreatePref();
        globals::applySettingDefaults();
        preferences::ReadPref();
        QVERIFY(QFile::remove(m_dir.filePath(QStringLiteral("config/Kelvara prefs.plist"))));
        QCOMPARE(globals::gSavePath, taken ? folder : m_pictures);
    }

    // Pictures of the three tabs for a person to look at; set KELVARA_SCREENSHOT_DIR to get them.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("KELVARA_SCREENSHOT_DIR");
        // Skipped unless the folder is given, so normal runs write no pictures.
        if (folder.isEmpty())
            QSKIP("KELVARA_SCREENSHOT_DIR is not set");
        testsupport::ScopedFakeDesktop desktop;
        // A bundle with the tilt-slider pictures, when one is named.
        const QString bundle = qEnvironmentVariable("KELVARA_SCREENSHOT_BUNDLE");
        if (!bundle.isEmpty()) {
            // The named bundle is set and the resource cache cleared so that the slider pictures
            // are loaded from it.
            platform::setApplicationBundle(platform::FolderItem(bundle));
            resources::resetResourceCache();
        }
        globals::gDefaultSaveState = false;
        // A long path, part of it without blanks, so the pictures show the middle shortening.
        globals::gSavePath = m_dir.filePath(QStringLiteral("Chosen A/a rather long folder name/"
                                                           "with_a_very_long_name_without_any_blanks_at_all"));
        QDir().mkpath(globals::gSavePath);
        WindPrefs* w = openWindow();
        for (int i = 0; i < 3; ++i) {
            w->TabPanel1->setCurrentIndex(i);
            // Saves prefs-tab1.png to prefs-tab3.png, one per page.
            QVERIFY(w->grab().save(QStringLiteral("%1/prefs-tab%2.png").arg(folder).arg(i + 1)));
        }
    }
};

QTEST_MAIN(TestWindPrefs)
#include "test_wind_prefs.moc"
