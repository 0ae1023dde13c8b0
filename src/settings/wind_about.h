#pragma once
// The About window, which is also the start-up splash: a borderless window cut to the shape of
// the splash picture, with the version line, a donation button and the splash's status label.
// A click anywhere hides it; the splash timer ends the start-up by showing the main window.

#include "platform/desktop/layouts.h"
#include "platform/desktop/shaped_window.h"
#include "platform/desktop/timer.h"

#include <QLabel>
#include <QPushButton>

class WindAbout : public platform::ShapedWindow {
    Q_OBJECT
public:
    // The one instance, created hidden on first use.
    static WindAbout& instance();
    static bool exists();
    // Drops the instance (the application object at its end; tests).
    static void release();
    // The window's design data, which its Layout applies.
    static platform::layout::WindowLayout windowLayout();

    // Version fields of the build, injectable for tests.
    struct Version {
        QString PackageInfo;
        int MajorVersion = 0, MinorVersion = 0, BugVersion = 0, StageCode = 0, NonReleaseVersion = 0;
        QString LongVersion;
    };
    static Version buildVersion();
    static QString versionLine(const Version& v);

    // Shapes the window from the splash picture and its mask; quits the program when it can't.
    void changeWindowMask();
    // Writes a status text and redraws it at once.
    void setStatus(const QString& text);

    platform::Timer Timer1;
    QLabel* StaticText2 = nullptr;
    QPushButton* BevelButton1 = nullptr;
    QLabel* processText = nullptr;

    void Timer1_Action();
    void BevelButton1_Action();

signals:
    void statusChanged(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    WindAbout();
    void Layout();
    void _CreateControls0();
    void Event_Open();
    void StaticText2_Open();
};
