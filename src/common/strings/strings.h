#pragma once
// The localisable texts. Each function looks up "globalsData." plus its own name and falls back
// to its English default; no table ships with the program, so the defaults are what users see.
// A translation table can be installed (tests, future languages): a missing key keeps the default.

#include <QHash>
#include <QString>

namespace globalsData {

// The lookup: the translation of key in the installed table, else the default.
QString localizedString(const QString& key, const QString& englishDefault);
// Installs a key -> text table (an empty table removes it).
void setLocalizationTable(QHash<QString, QString> table);

QString cartridgeEmpty();
QString menu_window();
QString menu_convertfile();
QString menu_about();
QString donate();
QString menu_donate();
QString menu_joinflickr();
QString menu_gotoweb();
QString help();
QString menu_allwindows();
QString ShowMeInTheFinder();
QString sampleNow();
QString developNow();
QString Kpreferences();
QString menu_createfromclipboard();
QString Destination_folder();
QString Image();
QString Post_processing();
QString blur_effect();
QString stripes();
QString photo();
QString paper();
QString Vignetting();
QString lite();
QString strong();
QString cancel();
QString Save();
QString open_after();
QString alert_me();
QString auto_rotate();
QString Sound_effects();
QString Flash_effect();
QString Thumb_Rotation();
QString Save_file();
QString Default_folder();
QString Selection();
QString dontsave();
QString doyouquit();
QString currentprocessaborted();
QString yes();

// The three tab titles as one text joined by carriage returns.
QString preferencesTabs();

} // namespace globalsData
