/*
 * Builds the single menu bar on first use: instance() creates MenuBar1, then Constructor adds the
 * File, Edit, Window and Help menus in that order. Every menu and item gets an object name, and
 * item() and menu() find them by scanning the bar; the accessor functions at the end depend on
 * this. Each accessor goes through instance(), so whichever code asks first builds the bar.
 * Shortcuts are written with "Cmd+" and turned into Qt key sequences.
 */
#include "shell/menu_bar.h"

#include "common/strings/strings.h"
#include "platform/base/run_instance.h"

#include <QAction>
#include <QMenu>

namespace {
// One bar per run, held by RunInstance; release() drops it.
constinit platform::RunInstance<MenuBar1> implicitInstance;

// "Cmd+Q" in the menu's own notation; Command is Ctrl on Linux.
QKeySequence shortcutFrom(const QString& text)
{
    QString keys = text;
    // "Cmd+Q" becomes "Ctrl+Q", which Qt maps to the Command key on macOS and to Ctrl elsewhere.
    keys.replace(QStringLiteral("Cmd+"), QStringLiteral("Ctrl+"));
    return QKeySequence(keys);
}
} // namespace

MenuBar1& MenuBar1::instance()
{
    if (MenuBar1* bar = implicitInstance.get())
        return *bar;
    // The bar is stored before its menus are built, so an instance() call made during Constructor
    // finds it.
    MenuBar1& bar = implicitInstance.set(std::unique_ptr<MenuBar1>(new MenuBar1));
    bar.Constructor();
    return bar;
}

void MenuBar1::release()
{
    implicitInstance.release();
}

MenuBar1::MenuBar1() : QMenuBar(nullptr)
{
    setObjectName(QStringLiteral("MenuBar1"));
}

void MenuBar1::Constructor()
{
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

void MenuBar1::Untitled0()
{
    const QString m = QStringLiteral("FichierMenu");
    addMenuNamed(m, QStringLiteral("&Fichier"));
    addItem(m, QStringLiteral("FichierConvertJPEGfile"), globalsData::menu_convertfile(), {});
    addItem(m, QStringLiteral("Fichiermenu_createfromclipboard"), globalsData::menu_createfromclipboard(), {});
    // Menu roles let Qt move About, Preferences and Quit into the application menu on macOS.
    addItem(m, QStringLiteral("FichierAboutVexaMachine"), globalsData::menu_about(), {}, QAction::AboutRole);
    addItem(m, QStringLiteral("FichierPreferences"), globalsData::Kpreferences(), {}, QAction::PreferencesRole);
    addItem(m, QStringLiteral("FileQuit"), QStringLiteral("Quitter"), QStringLiteral("Cmd+Q"), QAction::QuitRole);
}

void MenuBar1::Untitled1()
{
    const QString m = QStringLiteral("EditionMenu");
    addMenuNamed(m, QStringLiteral("Edition"));
    addItem(m, QStringLiteral("EditUndo"), QStringLiteral("Annuler"), QStringLiteral("Cmd+Z"));
    addSeparator(m, QStringLiteral("UntitledMenu1"));
    addItem(m, QStringLiteral("EditCut"), QStringLiteral("Couper"), QStringLiteral("Cmd+X"));
    addItem(m, QStringLiteral("EditCopy"), QStringLiteral("&Copier"), QStringLiteral("Cmd+C"));
    addItem(m, QStringLiteral("EditPaste"), QStringLiteral("Coller"), QStringLiteral("Cmd+V"));
    addItem(m, QStringLiteral("EditClear"), QStringLiteral("Effacer"), {});
    addSeparator(m, QStringLiteral("UntitledMenu0"));
    addItem(m, QStringLiteral("EditSelectAll"), QStringLiteral("Tout Sélectionner"), QStringLiteral("Cmd+A"));
    // The program has no editing of its own: the items only show the usual shortcuts, and the
    // shortcuts stay with the focused text field.
    for (QAction* a : menu(m)->actions()) {
        // With a widget context and the items disabled, these shortcuts never fire from the bar
        // itself.
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setEnabled(false);
    }
}

void MenuBar1::Untitled2()
{
    const QString m = QStringLiteral("WindowMenu");
    addMenuNamed(m, globalsData::menu_window());
    addItem(m, QStringLiteral("FenêtreToutafficheraupremierplan"), globalsData::menu_allwindows(), {});
    addSeparator(m, QStringLiteral("UntitledSeparator"));
}

void MenuBar1::Untitled3()
{
    const QString m = QStringLiteral("helpMenu");
    addMenuNamed(m, globalsData::help());
    addItem(m, QStringLiteral("helpmenu_joinflickr"), globalsData::menu_joinflickr(), {});
    addItem(m, QStringLiteral("helpmenu_gotoweb"), globalsData::menu_gotoweb(), {});
    addItem(m, QStringLiteral("helpmenu_donate"), globalsData::menu_donate(), {});
}

QMenu* MenuBar1::addMenuNamed(const QString& name, const QString& text)
{
    QMenu* m = addMenu(text);
    m->setObjectName(name);
    // The menu's action carries the same name, so item() can return a whole menu by its name.
    m->menuAction()->setObjectName(name);
    return m;
}

QAction* MenuBar1::addItem(const QString& menuName, const QString& name, const QString& text, const QString& shortcut,
                           QAction::MenuRole role)
{
    // menuName must name a menu that has already been added; menu() returns null otherwise.
    QMenu* m = menu(menuName);
    QAction* a = m->addAction(text);
    a->setObjectName(name);
    a->setMenuRole(role);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcutFrom(shortcut));
        // An application-wide context lets the shortcut fire from any window, together with the
        // main window adding these actions to itself.
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    return a;
}

void MenuBar1::addSeparator(const QString& menuName, const QString& name)
{
    QAction* a = menu(menuName)->addSeparator();
    a->setObjectName(name);
}

QAction* MenuBar1::item(const QString& name) const
{
    // Menus are searched in bar order, each menu's own name before its items, and the first match
    // wins, so a repeated name finds the earliest. Submenus are not searched.
    for (QMenu* m : menus()) {
        if (m->objectName() == name)
            return m->menuAction();
        for (QAction* a : m->actions())
            if (a->objectName() == name)
                return a;
    }
    return nullptr;
}

QMenu* MenuBar1::menu(const QString& name) const
{
    for (QMenu* m : menus())
        if (m->objectName() == name)
            return m;
    return nullptr;
}

QList<QMenu*> MenuBar1::menus() const
{
    QList<QMenu*> out;
    // Only bar actions that carry a menu are kept, so plain actions on the bar are left out.
    for (QAction* a : actions())
        if (QMenu* m = a->menu())
            out << m;
    return out;
}

QAction* FichierAboutVexaMachine()
{
    // Each accessor builds the bar on its first call and returns null if no item has this name.
    return MenuBar1::instance().item(QStringLiteral("FichierAboutVexaMachine"));
}
QAction* FichierConvertJPEGfile()
{
    return MenuBar1::instance().item(QStringLiteral("FichierConvertJPEGfile"));
}
QAction* Fichiermenu_createfromclipboard()
{
    return MenuBar1::instance().item(QStringLiteral("Fichiermenu_createfromclipboard"));
}
QAction* FenêtreToutafficheraupremierplan()
{
    return MenuBar1::instance().item(QStringLiteral("FenêtreToutafficheraupremierplan"));
}
QAction* helpmenu_joinflickr()
{
    return MenuBar1::instance().item(QStringLiteral("helpmenu_joinflickr"));
}
QAction* helpmenu_gotoweb()
{
    return MenuBar1::instance().item(QStringLiteral("helpmenu_gotoweb"));
}
QAction* helpmenu_donate()
{
    return MenuBar1::instance().item(QStringLiteral("helpmenu_donate"));
}
