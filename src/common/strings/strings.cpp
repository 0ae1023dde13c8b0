/*
 * Looks up the program's user-visible strings in one process-wide translation table, keyed by
 * "globalsData." plus the accessor's name. When a key is missing, each accessor falls back to the
 * English text it passes. setLocalizationTable replaces the table as a whole; until it is called,
 * every accessor returns its English default. Each call looks its key up afresh, so later calls
 * follow a table change, while text already copied into menus or dialogs does not.
 */
#include "common/strings/strings.h"

#include "kelvara_config.h"

namespace globalsData {

namespace {
// Function-local static: empty until setLocalizationTable, and built on first use whatever the
// order of static initialisation.
QHash<QString, QString>& table()
{
    static QHash<QString, QString> t;
    return t;
}
} // namespace

// A missing key gives englishDefault, but a key present with an empty value gives that empty
// value. With a table holding only "globalsData.yes", yes() returns that entry and cancel()
// returns "Cancel".
QString localizedString(const QString& key, const QString& englishDefault)
{
    const auto it = table().constFind(key);
    return it == table().constEnd() ? englishDefault : it.value();
}

// Replaces rather than merges: keys of the old table that are missing from t fall back to English
// afterwards.
void setLocalizationTable(QHash<QString, QString> t)
{
    table() = std::move(t);
}

QString cartridgeEmpty()
{
    // The key is the namespace prefix plus the accessor's name, the pattern every accessor below
    // follows.
    return localizedString(QStringLiteral("globalsData.cartridgeEmpty"),
                           QStringLiteral("Cartridge empty ! Please quit and relaunch the software ;)"));
}

QString menu_window()
{
    return localizedString(QStringLiteral("globalsData.menu_window"), QStringLiteral("Window"));
}

QString menu_convertfile()
{
    return localizedString(QStringLiteral("globalsData.menu_convertfile"), QStringLiteral("Convert JPEG File..."));
}

QString menu_about()
{
    return localizedString(QStringLiteral("globalsData.menu_about"), QStringLiteral("About Kelvara..."));
}

QString donate()
{
    return localizedString(QStringLiteral("globalsData.donate"), QStringLiteral("Make a donation..."));
}

QString menu_donate()
{
    return localizedString(QStringLiteral("globalsData.menu_donate"), QStringLiteral("Donate..."));
}

QString menu_joinflickr()
{
    return localizedString(QStringLiteral("globalsData.menu_joinflickr"),
                           QStringLiteral("Post your Kelvara images on Flickr..."));
}

QString menu_gotoweb()
{
    // The English default is built at each call from kelvara::config::WebHost. A table entry for
    // this key replaces the whole text, host included.
    return localizedString(QStringLiteral("globalsData.menu_gotoweb"), QStringLiteral("Go to ") +
                                                                           QString::fromUtf8(kelvara::config::WebHost) +
                                                                           QStringLiteral("..."));
}

QString help()
{
    return localizedString(QStringLiteral("globalsData.help"), QStringLiteral("Help"));
}

QString menu_allwindows()
{
    return localizedString(QStringLiteral("globalsData.menu_allwindows"), QStringLiteral("Bring all windows to front"));
}

QString ShowMeInTheFinder()
{
    return localizedString(QStringLiteral("globalsData.ShowMeInTheFinder"),
                           QStringLiteral("Show me the file in finder"));
}

QString sampleNow()
{
    return localizedString(QStringLiteral("globalsData.sampleNow"), QStringLiteral("I want a sample now !"));
}

QString developNow()
{
    return localizedString(QStringLiteral("globalsData.developNow"), QStringLiteral("Develop now"));
}

QString Kpreferences()
{
    // The key keeps the accessor's capital K. Keys are matched exactly, because QHash compares
    // QStrings case-sensitively.
    return localizedString(QStringLiteral("globalsData.Kpreferences"), QStringLiteral("Preferences..."));
}

QString menu_createfromclipboard()
{
    return localizedString(QStringLiteral("globalsData.menu_createfromclipboard"),
                           QStringLiteral("Create from clipboard"));
}

QString Destination_folder()
{
    // Also used by preferencesTabs, so a translation here changes that tab title too, as do those
    // of Image and Post_processing.
    return localizedString(QStringLiteral("globalsData.Destination_folder"), QStringLiteral("Destination folder"));
}

QString Image()
{
    return localizedString(QStringLiteral("globalsData.Image"), QStringLiteral("Image"));
}

QString Post_processing()
{
    return localizedString(QStringLiteral("globalsData.Post_processing"), QStringLiteral("Post processing"));
}

QString blur_effect()
{
    return localizedString(QStringLiteral("globalsData.blur_effect"), QStringLiteral("Blur effect"));
}

QString stripes()
{
    return localizedString(QStringLiteral("globalsData.stripes"), QStringLiteral("Stripes"));
}

QString photo()
{
    return localizedString(QStringLiteral("globalsData.photo"), QStringLiteral("photo"));
}

QString paper()
{
    return localizedString(QStringLiteral("globalsData.paper"), QStringLiteral("paper"));
}

QString Vignetting()
{
    return localizedString(QStringLiteral("globalsData.Vignetting"), QStringLiteral("Vignetting"));
}

QString lite()
{
    return localizedString(QStringLiteral("globalsData.lite"), QStringLiteral("lite"));
}

QString strong()
{
    return localizedString(QStringLiteral("globalsData.strong"), QStringLiteral("strong"));
}

QString cancel()
{
    return localizedString(QStringLiteral("globalsData.cancel"), QStringLiteral("Cancel"));
}

QString Save()
{
    return localizedString(QStringLiteral("globalsData.Save"), QStringLiteral("Save"));
}

QString open_after()
{
    return localizedString(QStringLiteral("globalsData.open_after"), QStringLiteral("Open it after each process"));
}

QString alert_me()
{
    return localizedString(QStringLiteral("globalsData.alert_me"), QStringLiteral("Alert me if picture is too small"));
}

QString auto_rotate()
{
    return localizedString(QStringLiteral("globalsData.auto_rotate"), QStringLiteral("Auto-rotate (exif tag)"));
}

QString Sound_effects()
{
    return localizedString(QStringLiteral("globalsData.Sound_effects"), QStringLiteral("Sound effects"));
}

QString Flash_effect()
{
    return localizedString(QStringLiteral("globalsData.Flash_effect"), QStringLiteral("Flash effect"));
}

QString Thumb_Rotation()
{
    return localizedString(QStringLiteral("globalsData.Thumb_Rotation"), QStringLiteral("Thumb Rotation"));
}

QString Save_file()
{
    return localizedString(QStringLiteral("globalsData.Save_file"), QStringLiteral("Save with the file"));
}

QString Default_folder()
{
    return localizedString(QStringLiteral("globalsData.Default_folder"), QStringLiteral("Default folder"));
}

QString Selection()
{
    return localizedString(QStringLiteral("globalsData.Selection"), QStringLiteral("Select..."));
}

QString dontsave()
{
    return localizedString(QStringLiteral("globalsData.dontsave"), QStringLiteral("Don't Save"));
}

QString doyouquit()
{
    return localizedString(QStringLiteral("globalsData.doyouquit"), QStringLiteral("Do you really want to quit ?"));
}

QString currentprocessaborted()
{
    return localizedString(QStringLiteral("globalsData.currentprocessaborted"),
                           QStringLiteral("If yes, current processes can be aborted."));
}

QString yes()
{
    return localizedString(QStringLiteral("globalsData.yes"), QStringLiteral("Yes"));
}

QString preferencesTabs()
{
    // Has no key of its own. It joins the three tab titles, each localized separately, with
    // carriage returns (QChar 13). With no table that gives "Destination folder", CR, "Image", CR,
    // "Post processing".
    return Destination_folder() + QChar(13) + Image() + QChar(13) + Post_processing();
}

} // namespace globalsData
