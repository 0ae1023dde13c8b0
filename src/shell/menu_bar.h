#pragma once
// The one menu bar: File, Edit, Window and Help. Items are found by name, as the application's
// handlers and the enabling pass find them. On desktops with a global menu the bar shows there;
// elsewhere the main window pops the same menus up on a right-click, and the shortcuts work in
// every window.

#include <QMenuBar>
#include <QString>

#include <memory>

class QAction;
class QMenu;

class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    // The one instance, built on first use.
    static MenuBar1& instance();
    // Drops the instance (the application object at its end; tests).
    static void release();

    // The item of this name anywhere in the bar (menus included); null when there is none.
    QAction* item(const QString& name) const;
    QMenu* menu(const QString& name) const;
    // The four menus in order, for the main window's popup.
    QList<QMenu*> menus() const;

private:
    MenuBar1();
    void Constructor();
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();

    QMenu* addMenuNamed(const QString& name, const QString& text);
    QAction* addItem(const QString& menuName, const QString& name, const QString& text, const QString& shortcut,
                     QAction::MenuRole role = QAction::NoRole);
    void addSeparator(const QString& menuName, const QString& name);
};

// Menu-item accessors, by item name.
QAction* FichierAboutVexaMachine();
QAction* FichierConvertJPEGfile();
QAction* Fichiermenu_createfromclipboard();
QAction* FenêtreToutafficheraupremierplan();
QAction* helpmenu_joinflickr();
QAction* helpmenu_gotoweb();
QAction* helpmenu_donate();
