/*
 * Builds the modal Preferences dialog, fills it from the settings in `globals`, and writes them
 * back on Save. The window is kept in a `QPointer` that empties when the window finishes, and the
 * window deletes itself on close, so each `instance()` after a close builds a fresh one. Controls
 * on the tab pages are given rectangles in window coordinates: `placeOnPage` keeps the rectangle
 * as a property and converts it with the page's current offset, and `eventFilter` converts it
 * again whenever a page moves or is resized. `getIcon` turns a folder's desktop icon into a 64 by
 * 64 picture with a mask, which a `PrefsCanvas` draws.
 */
#include "settings/wind_prefs.h"

#include "common/resources/resources.h"
#include "common/state/state.h"
#include "common/strings/strings.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/layout_targets.h"
#include "platform/desktop/plain_text.h"
#include "settings/preferences.h"

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QFileIconProvider>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>

namespace {

// Side of the square picture `getIcon` builds; `Canvas1` is placed at the same 64 by 64.
constexpr int kIconSize = 64;
// Property name under which `placeOnPage` keeps a control's window rectangle for
// `placePageControls` to read back.
const char* const kWindowRect = "kelvaraWindowRect";
const QString kUnstorableFolder = QStringLiteral(
    "The folder path contains a character that cannot be saved in the preferences. Please choose another folder.");

// Each helper makes the control a child of `parent`, so Qt deletes it with the window.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QSlider* slider(QWidget* parent, const char* name, int maximum, int value, int pageStep)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, maximum);
    s->setValue(value);
    s->setSingleStep(1);
    s->setPageStep(pageStep);
    // Slider1 runs 0 to 90 with a page step of 20; Slider2 runs 0 to 1, so it has just two
    // positions.
    s->setTracking(false); // the value settles when the thumb is released
    return s;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, Qt::Alignment align)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    // Vertical centring is always added to the horizontal alignment the caller gives.
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Neither button is the default: Return presses nothing.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// A control inside a group box: its window rectangle made relative to the box's.
QRect inBox(const QRect& windowRect, const QRect& boxWindowRect)
{
    // For example, StaticText1 at (112, 126) in `box1` at (27, 110) lands at (85, 16) inside the
    // box.
    return windowRect.translated(-boxWindowRect.topLeft());
}

QPointer<WindPrefs>& openInstance()
{
    // The `QPointer` becomes null by itself when the window is deleted, so a deleted window is
    // never handed out.
    static QPointer<WindPrefs> window;
    return window;
}

} // namespace

// ---- PrefsCanvas ---------------------------------------------------------------------------------

PrefsCanvas::PrefsCanvas(QWidget* parent) : QWidget(parent)
{
    // The canvas is no keyboard stop.
    setFocusPolicy(Qt::NoFocus);
}

void PrefsCanvas::setBackdrop(const platform::Picture& picture)
{
    m_backdrop = picture;
    // The conversion happens once here, so `paintEvent` only draws; a null picture empties the
    // canvas.
    m_painted = picture.isNull() ? QImage() : picture.toArgb();
    update();
}

void PrefsCanvas::paintEvent(QPaintEvent*)
{
    // Without a backdrop nothing is drawn.
    if (m_painted.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, m_painted);
}

// ---- WindPrefs -------------------------------------------------------------------------------------

WindPrefs* WindPrefs::instance()
{
    QPointer<WindPrefs>& window = openInstance();
    if (!window)
        window = new WindPrefs; // deletes itself when closed
    return window;
}

int WindPrefs::ShowModal()
{
    // Runs a local event loop until `accept` or `reject`, and returns `QDialog::Accepted` or
    // `Rejected`. With `WA_DeleteOnClose` the window is deleted after this, so the pointer from
    // `instance()` must not be used once it returns.
    return exec();
}

WindPrefs::WindPrefs() : QDialog(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A closed window is finished with, even before its deletion comes round.
    connect(this, &QDialog::finished, this, [this] {
        // Compared with `this`, so that an older window finishing late does not clear a newer one.
        if (openInstance() == this)
            openInstance() = nullptr;
    });
    // Order matters: the size comes before the controls are placed in it, and the controls must
    // exist before `Event_Open` fills them.
    Layout();
    CreateControls();
    Event_Open();
}

platform::layout::WindowLayout WindPrefs::windowLayout()
{
    using namespace platform::layout;
    // Fixed at 411 by 317; every rectangle in `_CreateControls0` is in this window's coordinates.
    return {.width = 411,
            .height = 317,
            .frame = Frame::MovableModal,
            .composite = true,
            // The design data says "#Preferences": the "#" marks a localisable constant, not text to show.
            .title = QStringLiteral("Preferences"),
            .resizeable = false,
            .maximizeButton = false,
            .minimizeButton = false};
}

void WindPrefs::Layout()
{
    setObjectName(QStringLiteral("WindPrefs"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    platform::layout::apply(this, windowLayout());
    setModal(true);
    // Centred on the screen the pointer is on, where the user is looking.
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()) ? QGuiApplication::screenAt(QCursor::pos())
                                                                    : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void WindPrefs::CreateControls()
{
    _CreateControls0();
}

void WindPrefs::_CreateControls0()
{
    using namespace globalsData;

    TabPanel1 = new QTabWidget(this);
    TabPanel1->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1->setGeometry(20, 14, 371, 239);
    // The tab titles come as one text split at carriage returns; `value(i)` gives an empty title
    // when fewer than three are present.
    const QStringList titles = preferencesTabs().split(QChar(13));
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabPanel1_page%1").arg(i + 1));
        // The window watches each page's Move and Resize events; see `eventFilter`.
        page->installEventFilter(this);
        TabPanel1->addTab(page, titles.value(i));
    }
    TabPanel1->setCurrentIndex(0);
    QWidget* const tab1 = TabPanel1->widget(0);
    QWidget* const tab2 = TabPanel1->widget(1);
    QWidget* const tab3 = TabPanel1->widget(2);

    PB_select = pushButton(tab1, "PB_select", Selection());
    QFont small = PB_select->font();
    small.setPixelSize(11);
    PB_select->setFont(small);
    // A page's offset may not be final yet here; `eventFilter` places the control again once the
    // tab widget lays out its pages.
    placeOnPage(PB_select, {270, 83, 70, 18});

    const QRect box1(27, 110, 357, 72);
    GroupBox1 = new QGroupBox(tab1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    placeOnPage(GroupBox1, box1);

    // The placeholder text lasts only until `Event_Open` calls `showDestination`.
    StaticText1 = new PathLabel(QStringLiteral("Sans_titre"), GroupBox1);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    StaticText1->setFont(arial);
    StaticText1->setGeometry(inBox({112, 126, 262, 45}, box1));

    CheckBox2 = checkBox(tab2, "CheckBox2", open_after());
    placeOnPage(CheckBox2, {98, 58, 283, 20});
    CheckBox3 = checkBox(tab2, "CheckBox3", alert_me());
    placeOnPage(CheckBox3, {98, 79, 276, 20});

    // One group: both buttons share the page, so exactly one is selected.
    savefolder[1] = new QRadioButton(Default_folder(), tab1);
    savefolder[1]->setObjectName(QStringLiteral("savefolder1"));
    placeOnPage(savefolder[1], {86, 82, 172, 20});
    savefolder[0] = new QRadioButton(Save_file(), tab1);
    savefolder[0]->setObjectName(QStringLiteral("savefolder0"));
    // This initial choice is replaced by `Event_Open` from `gDefaultSaveState`.
    savefolder[0]->setChecked(true);
    placeOnPage(savefolder[0], {86, 58, 298, 20});

    CheckBox4 = checkBox(tab2, "CheckBox4", auto_rotate());
    placeOnPage(CheckBox4, {98, 100, 231, 20});

    Canvas1 = new PrefsCanvas(tab1);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    placeOnPage(Canvas1, {35, 114, 64, 64});

    Slider1 = slider(tab2, "Slider1", 90, 0, 20);
    placeOnPage(Slider1, {100, 200, 199, 16});
    StaticText2 = label(tab2, "StaticText2", Thumb_Rotation(), Qt::AlignLeft);
    placeOnPage(StaticText2, {65, 171, 215, 20});

    Canvas2 = new PrefsCanvas(tab2);
    Canvas2->setObjectName(QStringLiteral("Canvas2"));
    Canvas2->setBackdrop(resources::thumbrotation());
    placeOnPage(Canvas2, {62, 190, 29, 31});
    Canvas3 = new PrefsCanvas(tab2);
    Canvas3->setObjectName(QStringLiteral("Canvas3"));
    Canvas3->setBackdrop(resources::thumbrotationhigh());
    placeOnPage(Canvas3, {307, 182, 56, 43});

    const QRect box2(82, 97, 247, 69);
    GroupBox2 = new QGroupBox(stripes(), tab3);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    placeOnPage(GroupBox2, box2);
    CheckBox1 = checkBox(GroupBox2, "CheckBox1", photo());
    CheckBox1->setGeometry(inBox({125, 128, 69, 20}, box2));
    CheckBox5 = checkBox(GroupBox2, "CheckBox5", paper());
    CheckBox5->setGeometry(inBox({219, 128, 72, 20}, box2));

    CheckBox6 = checkBox(tab2, "CheckBox6", Sound_effects());
    placeOnPage(CheckBox6, {98, 121, 204, 20});

    const QRect box3(82, 169, 247, 75);
    GroupBox3 = new QGroupBox(Vignetting(), tab3);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    placeOnPage(GroupBox3, box3);
    Slider2 = slider(GroupBox3, "Slider2", 1, 1, 1);
    Slider2->setGeometry(inBox({112, 219, 187, 16}, box3));
    StaticText3 = label(GroupBox3, "StaticText3", lite(), Qt::AlignHCenter);
    StaticText3->setGeometry(inBox({91, 192, 40, 20}, box3));
    StaticText4 = label(GroupBox3, "StaticText4", strong(), Qt::AlignHCenter);
    StaticText4->setGeometry(inBox({271, 192, 50, 20}, box3));

    CheckBox7 = checkBox(tab2, "CheckBox7", Flash_effect());
    placeOnPage(CheckBox7, {98, 142, 204, 20});
    CheckBoxBLUR = checkBox(tab3, "CheckBoxBLUR", blur_effect());
    CheckBoxBLUR->setToolTip(QStringLiteral("Add blur effect on picture"));
    placeOnPage(CheckBoxBLUR, {149, 68, 100, 20});

    // Cancel and Save belong to the dialog itself, so their rectangles are used as they are.
    PushButton2 = pushButton(this, "PushButton2", cancel());
    PushButton2->setGeometry(20, 277, 80, 20);
    PushButton3 = pushButton(this, "PushButton3", Save());
    PushButton3->setGeometry(278, 277, 113, 20);

    connect(PB_select, &QPushButton::clicked, this, &WindPrefs::PB_select_Action);
    // Switching the selection toggles both buttons, so `savefolder_Action` runs twice; each run
    // reads only the current state, so both runs give the same result.
    for (QRadioButton* radio : savefolder)
        connect(radio, &QRadioButton::toggled, this, &WindPrefs::savefolder_Action);
    connect(PushButton2, &QPushButton::clicked, this, &WindPrefs::PushButton2_Action);
    connect(PushButton3, &QPushButton::clicked, this, &WindPrefs::PushButton3_Action);

    // Keyboard order: Cancel, Save, the tabs, then the shown page's controls.
    QWidget* const order[] = {PushButton2, PushButton3, TabPanel1, PB_select,   savefolder[0], savefolder[1],
                              CheckBox2,   CheckBox3,   CheckBox4, Slider1,     CheckBox6,     CheckBox7,
                              CheckBox1,   CheckBox5,   Slider2,   CheckBoxBLUR};
    // Chains each neighbouring pair: 16 widgets give 15 calls.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void WindPrefs::Event_Open()
{
    using namespace globals;
    // If the chosen button is already checked, no `toggled` signal fires, so the two rules below
    // are applied directly.
    savefolder[gDefaultSaveState ? 0 : 1]->setChecked(true);
    applyEnablingRule();
    keepRadioStopOnSelection();
    showDestination(gSavePath);
    CheckBox3->setChecked(gAlertWindowSmall);
    CheckBox4->setChecked(gAutoRotation);
    CheckBox2->setChecked(gAutoOpen);
    // Paths are used as the system gives them: no change of text encoding.
    const platform::FolderItem folder = platform::getFolderItem(gSavePath);
    // The icon is only set when `getFolderItem` gives an item for the saved path.
    if (folder)
        Canvas1->setBackdrop(getIcon(folder));
    // `QSlider` clamps a stored value into its range: 0 to 90 here, and 0 to 1 for Slider2.
    Slider1->setValue(gThumbRotation);
    CheckBox1->setChecked(gNoisePhoto);
    CheckBox5->setChecked(gNoisePaper);
    CheckBox6->setChecked(gSoundEffect);
    Slider2->setValue(gVignettingValue);
    CheckBoxBLUR->setChecked(gBlur);
    CheckBox7->setChecked(gFlash);
}

// A path too long for the three lines of its box can still be read whole in the tooltip.
void WindPrefs::showDestination(const QString& path)
{
    StaticText1->setText(path);
    StaticText1->setToolTip(platform::plainToolTip(path));
}

void WindPrefs::applyEnablingRule()
{
    // The "Select..." button and the path box are usable only while `savefolder[1]` is checked.
    const bool ownFolder = savefolder[1]->isChecked();
    PB_select->setEnabled(ownFolder);
    GroupBox1->setEnabled(ownFolder);
}

// The radio pair is one keyboard stop, on the selected button; the arrow keys move between them.
void WindPrefs::keepRadioStopOnSelection()
{
    for (QRadioButton* radio : savefolder)
        radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void WindPrefs::savefolder_Action()
{
    applyEnablingRule();
    keepRadioStopOnSelection();
}

void WindPrefs::PB_select_Action()
{
    platform::FileDialog dialog;
    dialog.actionCaption = QStringLiteral("Select");
    dialog.title = QStringLiteral("Select folder");
    dialog.prompt = QStringLiteral("Select or create a folder for you Kelvara pictures");
    // Starts in the folder chosen earlier in this window, or else in the current default folder.
    dialog.initialDirectory = (localPath ? localPath : globals::gDefaultSavefolder).absolutePath();
    const std::optional<QString> chosen = platform::desktop().chooseFolder(dialog);
    // A cancelled folder dialog gives only a beep; nothing changes.
    if (!chosen) {
        platform::desktop().beep();
        return;
    }
    // The preference file could not keep such a path: the next launch would find another one.
    if (!preferences::canStore(*chosen)) {
        platform::desktop().beep();
        platform::desktop().messageBox(kUnstorableFolder);
        return;
    }
    // The choice stays in this window; the settings change only on Save.
    localPath = platform::getFolderItem(*chosen);
    showDestination(localPath.absolutePath());
    Canvas1->setBackdrop(getIcon(localPath));
}

void WindPrefs::PushButton2_Action()
{
    reject();
}

void WindPrefs::PushButton3_Action()
{
    using namespace globals;
    // With `savefolder[1]` checked, the path changes only if a folder was chosen with "Select...";
    // otherwise the previous `gSavePath` stays.
    if (savefolder[0]->isChecked()) {
        gDefaultSaveState = true;
    } else {
        gDefaultSaveState = false;
        if (localPath) {
            gSavePath = localPath.absolutePath();
            gDefaultSavefolder = platform::getFolderItem(gSavePath);
        }
    }
    // Every other setting is copied from its control, whether or not it was touched.
    gAlertWindowSmall = CheckBox3->isChecked();
    gAutoRotation = CheckBox4->isChecked();
    gThumbRotation = Slider1->value();
    gAutoOpen = CheckBox2->isChecked();
    gNoisePhoto = CheckBox1->isChecked();
    gNoisePaper = CheckBox5->isChecked();
    gSoundEffect = CheckBox6->isChecked();
    gVignettingValue = Slider2->value();
    gBlur = CheckBoxBLUR->isChecked();
    gFlash = CheckBox7->isChecked();
    // Ends `ShowModal` with `Accepted`; `finished` then empties the open instance.
    accept();
}

platform::Picture WindPrefs::getIcon(const platform::FolderItem& f)
{
    QImage icon;
    // A path that does not exist gives no icon, so it ends in the beep below.
    if (f.exists()) {
        const QIcon themed = QFileIconProvider().icon(QFileInfo(f.absolutePath()));
        if (!themed.isNull())
            icon = themed.pixmap(QSize(kIconSize, kIconSize), 1.0).toImage();
    }
    if (icon.isNull()) {
        platform::desktop().beep();
        return {};
    }
    // Scaled only when neither side is 64. For example, 128 by 96 becomes 64 by 48, while a 64 by
    // 48 icon is kept as it is.
    if (icon.width() != kIconSize && icon.height() != kIconSize)
        icon = icon.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    // The icon at (0, 0) of a white 64 x 64 picture; its alpha becomes the mask (black shows).
    QImage canvas(kIconSize, kIconSize, QImage::Format_ARGB32);
    // The area the icon does not cover keeps alpha 0, so it ends up white and masked.
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        // Source mode copies the icon's alpha as it is, instead of blending it onto the canvas.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, icon.convertToFormat(QImage::Format_ARGB32));
    }
    platform::Picture picture;
    picture.image = QImage(kIconSize, kIconSize, QImage::Format_RGB32);
    picture.mask = QImage(kIconSize, kIconSize, QImage::Format_Grayscale8);
    for (int y = 0; y < kIconSize; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        auto* rgb = reinterpret_cast<QRgb*>(picture.image.scanLine(y));
        uchar* mask = picture.mask.scanLine(y);
        for (int x = 0; x < kIconSize; ++x) {
            const int alpha = qAlpha(src[x]);
            // A transparent pixel becomes white, and any other pixel keeps its colour made fully
            // opaque.
            rgb[x] = alpha == 0 ? qRgb(255, 255, 255) : (src[x] | 0xff000000u);
            // An opaque pixel gives mask 0, a transparent one 255, and alpha 128 gives 127.
            mask[x] = uchar(255 - alpha);
        }
    }
    return picture;
}

// ---- placing controls on the tab pages --------------------------------------------------------------

void WindPrefs::placeOnPage(QWidget* control, const QRect& windowRect)
{
    // The rectangle is kept so `placePageControls` can convert it again later.
    control->setProperty(kWindowRect, windowRect);
    // For example, with the page at (21, 40) in the window, PB_select's (270, 83) becomes (249,
    // 43) on the page.
    const QPoint pageOrigin = control->parentWidget()->mapTo(this, QPoint(0, 0));
    control->setGeometry(windowRect.translated(-pageOrigin));
}

void WindPrefs::placePageControls(QWidget* page)
{
    const QPoint pageOrigin = page->mapTo(this, QPoint(0, 0));
    for (QObject* child : page->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // Non-widget children are skipped.
        if (!control)
            continue;
        const QVariant rect = control->property(kWindowRect);
        // Controls without the property, such as those inside a group box, keep their geometry and
        // move with their parent.
        if (rect.isValid())
            control->setGeometry(rect.toRect().translated(-pageOrigin));
    }
}

void WindPrefs::keyPressEvent(QKeyEvent* event)
{
    // Neither push button is the cancel button: Escape keeps the window and the user's edits.
    // (Nor is either the default button, so Return presses nothing.)
    if (event->matches(QKeySequence::Cancel))
        return;
    // Every other key goes to `QDialog` as usual.
    QDialog::keyPressEvent(event);
}

bool WindPrefs::eventFilter(QObject* watched, QEvent* event)
{
    // The tab widget settles where its pages lie only when it is laid out; follow it so every
    // control keeps its place in the window.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        // The filter is installed only on pages; a page not yet added to the tab widget has no
        // parent and is skipped.
        if (auto* page = qobject_cast<QWidget*>(watched); page && page->parentWidget())
            placePageControls(page);
    }
    // The filter never consumes an event; the page still handles it.
    return QDialog::eventFilter(watched, event);
}
