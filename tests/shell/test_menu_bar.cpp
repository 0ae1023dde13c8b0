/*
 * Checks the shell's menu bar: its one shared instance holds four menus whose items come in a
 * fixed order, each with a given object name, text, shortcut and, for three of them, a platform
 * menu role, and every item can be found again by name. Two further tests drive an App: after
 * Event_EnableMenuItems the create-from-clipboard item is enabled only when the clipboard holds an
 * image, and triggering the quit item shows one dialog that, answered with Cancel, leaves the app
 * running.
 */
#include "app_fixture.h"
#include "fake_desktop.h"

#include "shell/app.h"
#include "shell/menu_bar.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QTest>

namespace {
// One expected menu entry. An empty text on a name starting with Untitled marks a separator, and a
// null text (QString(), unlike "") skips the text check so it can be tested another way.
struct Item {
    QString name, text, shortcut;
};
} // namespace

class TestMenuBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { shelltest::useTemporaryHome(); }
    void cleanup() { shelltest::resetShell(); }

    void fourMenusWithTheirItems()
    {
        MenuBar1& bar = MenuBar1::instance();
        // A second call must give the same object, so every test and the App share one menu bar.
        QCOMPARE(&MenuBar1::instance(), &bar); // built once
        const QList<QMenu*> menus = bar.menus();
        QCOMPARE(menus.size(), 4);
        // One inner list per menu, in the order menus() returns them; an item's place in its list
        // must match its place in the menu's actions, separators included.
        const QList<QList<Item>> expected{
            {{"FichierConvertJPEGfile", "Convert JPEG File...", ""},
             {"Fichiermenu_createfromclipboard", "Create from clipboard", ""},
             {"FichierAboutVexaMachine", "About Kelvara...", ""},
             {"FichierPreferences", "Preferences...", ""},
             {"FileQuit", "Quitter", "Ctrl+Q"}},
            {{"EditUndo", "Annuler", "Ctrl+Z"},
             {"UntitledMenu1", "", ""},
             {"EditCut", "Couper", "Ctrl+X"},
             {"EditCopy", "&Copier", "Ctrl+C"},
             {"EditPaste", "Coller", "Ctrl+V"},
             {"EditClear", "Effacer", ""},
             {"UntitledMenu0", "", ""},
             {"EditSelectAll", "Tout Sélectionner", "Ctrl+A"}},
            {{"FenêtreToutafficheraupremierplan", "Bring all windows to front", ""}, {"UntitledSeparator", "", ""}},
            {{"helpmenu_joinflickr", "Post your Kelvara images on Flickr...", ""},
             {"helpmenu_gotoweb", QString(), ""},
             {"helpmenu_donate", "Donate...", ""}}};
        const QStringList menuNames{"FichierMenu", "EditionMenu", "WindowMenu", "helpMenu"};
        const QStringList menuTitles{"&Fichier", "Edition", "Window", "Help"};
        for (int m = 0; m < 4; ++m) {
            QCOMPARE(menus[m]->objectName(), menuNames[m]);
            QCOMPARE(menus[m]->title(), menuTitles[m]);
            const QList<QAction*> actions = menus[m]->actions();
            QCOMPARE(actions.size(), expected[m].size());
            for (int i = 0; i < actions.size(); ++i) {
                const Item& e = expected[m][i];
                QCOMPARE(actions[i]->objectName(), e.name);
                // Separators are only checked for being separators. The help menu's web item has a
                // null text, so it skips the exact comparison and is checked by its prefix below.
                if (e.text.isEmpty() && e.name.startsWith("Untitled"))
                    QVERIFY(actions[i]->isSeparator());
                else if (!e.text.isNull())
                    QCOMPARE(actions[i]->text(), e.text);
                // An action without a shortcut gives an empty string here, which is why the rows
                // use "" for no shortcut.
                QCOMPARE(actions[i]->shortcut().toString(), e.shortcut);
                // Lookup by name must return the very QAction in the menu, not a copy.
                QCOMPARE(bar.item(e.name), actions[i]); // every item found by name
            }
        }
        QVERIFY(bar.item("helpmenu_gotoweb")->text().startsWith("Go to "));
        // item() also finds a menu by its object name, not only an action.
        QVERIFY(bar.item("helpMenu") != nullptr);
        QVERIFY(bar.item("NoSuchItem") == nullptr);
        // Menu roles let Qt move these items into the application menu on platforms that have one,
        // so they must stay set.
        QCOMPARE(bar.item("FichierAboutVexaMachine")->menuRole(), QAction::AboutRole);
        QCOMPARE(bar.item("FichierPreferences")->menuRole(), QAction::PreferencesRole);
        QCOMPARE(bar.item("FileQuit")->menuRole(), QAction::QuitRole);
    }

    void clipboardItemFollowsTheClipboard()
    {
        testsupport::ScopedFakeDesktop desktop;
        App app;
        app.setExitOnQuit(false);
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("just text"));
        // The refresh is explicit: the items are re-evaluated only when Event_EnableMenuItems is
        // called after each clipboard change. Plain text leaves the create item disabled, while
        // the convert item stays enabled.
        app.Event_EnableMenuItems();
        QVERIFY(!Fichiermenu_createfromclipboard()->isEnabled());
        QVERIFY(FichierConvertJPEGfile()->isEnabled());
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        clipboard->setImage(picture);
        app.Event_EnableMenuItems();
        QVERIFY(Fichiermenu_createfromclipboard()->isEnabled());
        // Empties the clipboard so the test image is not left behind after the test.
        clipboard->clear();
    }

    void quitItemAsksTheQuestion()
    {
        testsupport::ScopedFakeDesktop desktop;
        App app;
        app.setExitOnQuit(false);
        // The fake desktop gives Cancel to the next dialog, so the quit question is refused and
        // hasQuit must stay false.
        desktop->dialogAnswers.push_back(platform::DialogButton::Cancel);
        MenuBar1::instance().item("FileQuit")->trigger();
        QCOMPARE(desktop->count(testsupport::Shown::Dialog), 1);
        QVERIFY(!app.hasQuit());
    }
};

// QTEST_MAIN builds the application object and runs each private slot; the moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestMenuBar)
#include "test_menu_bar.moc"
