#pragma once
// The modal Preferences window: twelve of the thirteen settings on three tabs, and the choice of
// the destination folder. It changes only the settings in memory, on Save; the preference file
// is written at quit.

#include "platform/desktop/folder_item.h"
#include "platform/desktop/layouts.h"
#include "platform/picture/picture.h"
#include "settings/path_label.h"

#include <QDialog>
#include <QWidget>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

// A control that shows a picture through its mask at (0, 0), its size fixed by the layout.
class PrefsCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PrefsCanvas(QWidget* parent);
    void setBackdrop(const platform::Picture& picture);
    const platform::Picture& backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::Picture m_backdrop;
    QImage m_painted;
};

class WindPrefs : public QDialog {
    Q_OBJECT
public:
    // The open instance, or a new one loaded from the settings when none is open. Every way out
    // closes the window, so each Preferences command gets a fresh one.
    static WindPrefs* instance();
    int ShowModal();

    // The window's design data, which its Layout applies.
    static platform::layout::WindowLayout windowLayout();

    // The icon of a file or folder at 64 by 64 pixels with its mask; a beep and nothing when the
    // desktop has none.
    static platform::Picture getIcon(const platform::FolderItem& f);

    // The folder chosen with "Select..." while the window is open; empty until then.
    platform::FolderItem localPath;

    QTabWidget* TabPanel1 = nullptr;
    QPushButton* PB_select = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    PathLabel* StaticText1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    std::array<QRadioButton*, 2> savefolder{};
    QCheckBox* CheckBox4 = nullptr;
    PrefsCanvas* Canvas1 = nullptr;
    QSlider* Slider1 = nullptr;
    QLabel* StaticText2 = nullptr;
    PrefsCanvas* Canvas2 = nullptr;
    PrefsCanvas* Canvas3 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox5 = nullptr;
    QCheckBox* CheckBox6 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QSlider* Slider2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QCheckBox* CheckBox7 = nullptr;
    QCheckBox* CheckBoxBLUR = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;

    void PB_select_Action();
    void savefolder_Action();
    void PushButton2_Action();
    void PushButton3_Action();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    WindPrefs();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void Event_Open();
    void applyEnablingRule();
    void keepRadioStopOnSelection();
    void showDestination(const QString& path);
    // Places a control of a tab page at its window position, wherever the page itself lies.
    void placeOnPage(QWidget* control, const QRect& windowRect);
    void placePageControls(QWidget* page);
};
