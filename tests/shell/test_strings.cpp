/*
 * Checks the localized string accessors in globalsData. With no localization table installed, each
 * of the forty accessors must return its English text exactly. A table replaces only entries whose
 * key is "globalsData." followed by the accessor name, matched case-sensitively. The preferences
 * tab titles are joined by carriage returns. rows() drives both the data-driven test and the
 * partial-table test, and cleanup() clears the table after every test function so no translation
 * leaks into the next one.
 */
#include "common/strings/strings.h"

#include "kelvara_config.h"

#include <QTest>

#include <functional>

using StringFunction = QString (*)();
// Registers the function-pointer type with Qt's metatype system, which QTest::addColumn and QFETCH
// need in order to store it as test data.
Q_DECLARE_METATYPE(StringFunction)

namespace {
// One accessor under test: its name (used as the data row tag and compared against in the
// partial-table test), the accessor itself, and the English text it must return when no table is
// installed.
struct Row {
    const char* name;
    StringFunction function;
    QString english;
};

QList<Row> rows()
{
    using namespace globalsData;
    // The order here is the order rows are reported in. The count must stay at forty, or
    // fortyStrings fails.
    return {
        {"cartridgeEmpty", cartridgeEmpty, "Cartridge empty ! Please quit and relaunch the software ;)"},
        {"menu_window", menu_window, "Window"},
        {"menu_convertfile", menu_convertfile, "Convert JPEG File..."},
        {"menu_about", menu_about, "About Kelvara..."},
        {"donate", donate, "Make a donation..."},
        {"menu_donate", menu_donate, "Donate..."},
        {"menu_joinflickr", menu_joinflickr, "Post your Kelvara images on Flickr..."},
        {"menu_gotoweb", menu_gotoweb, "Go to " + QString::fromUtf8(kelvara::config::WebHost) + "..."},
        {"help", help, "Help"},
        {"menu_allwindows", menu_allwindows, "Bring all windows to front"},
        {"ShowMeInTheFinder", ShowMeInTheFinder, "Show me the file in finder"},
        {"sampleNow", sampleNow, "I want a sample now !"},
        {"developNow", developNow, "Develop now"},
        {"Kpreferences", Kpreferences, "Preferences..."},
        {"menu_createfromclipboard", menu_createfromclipboard, "Create from clipboard"},
        {"Destination_folder", Destination_folder, "Destination folder"},
        {"Image", Image, "Image"},
        {"Post_processing", Post_processing, "Post processing"},
        {"blur_effect", blur_effect, "Blur effect"},
        {"stripes", stripes, "Stripes"},
        {"photo", photo, "photo"},
        {"paper", paper, "paper"},
        {"Vignetting", Vignetting, "Vignetting"},
        {"lite", lite, "lite"},
        {"strong", strong, "strong"},
        {"cancel", cancel, "Cancel"},
        {"Save", Save, "Save"},
        {"open_after", open_after, "Open it after each process"},
        {"alert_me", alert_me, "Alert me if picture is too small"},
        {"auto_rotate", auto_rotate, "Auto-rotate (exif tag)"},
        {"Sound_effects", Sound_effects, "Sound effects"},
        {"Flash_effect", Flash_effect, "Flash effect"},
        {"Thumb_Rotation", Thumb_Rotation, "Thumb Rotation"},
        {"Save_file", Save_file, "Save with the file"},
        {"Default_folder", Default_folder, "Default folder"},
        {"Selection", Selection, "Select..."},
        {"dontsave", dontsave, "Don't Save"},
        {"doyouquit", doyouquit, "Do you really want to quit ?"},
        {"currentprocessaborted", currentprocessaborted, "If yes, current processes can be aborted."},
        {"yes", yes, "Yes"},
    };
}
} // namespace

class TestStrings : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so a table installed by one test never changes what a later
    // test sees.
    void cleanup() { globalsData::setLocalizationTable({}); }

    void fortyStrings() { QCOMPARE(rows().size(), 40); }

    void englishDefaultsByteForByte_data()
    {
        QTest::addColumn<StringFunction>("function");
        QTest::addColumn<QString>("english");
        for (const Row& r : rows())
            QTest::newRow(r.name) << r.function << r.english;
    }
    // Compares the UTF-8 encodings, so any difference in a character, a space or punctuation fails
    // that row.
    void englishDefaultsByteForByte()
    {
        QFETCH(StringFunction, function);
        QFETCH(QString, english);
        QCOMPARE(function().toUtf8(), english.toUtf8());
    }

    // The table also holds the unprefixed key "yes". That row proves a bare accessor name is not a
    // key: only the two "globalsData."-prefixed entries change a result, and all other accessors
    // keep their English text.
    void partialTableChangesOnlyItsKeys()
    {
        globalsData::setLocalizationTable(
            {{"globalsData.yes", "Oui"}, {"globalsData.Save", "Enregistrer"}, {"yes", "not a key of ours"}});
        for (const Row& r : rows()) {
            const QString name = QString::fromLatin1(r.name);
            // Only the accessors named "yes" and "Save" have matching keys; every other row
            // expects its English default.
            const QString expected = name == "yes" ? "Oui" : name == "Save" ? "Enregistrer" : r.english;
            QCOMPARE(r.function(), expected);
        }
    }

    // "globalsData.save" differs from the real key only in case. It must be ignored, so Save()
    // still returns the English text.
    void keysAreCaseExact()
    {
        globalsData::setLocalizationTable({{"globalsData.save", "wrong case"}});
        QCOMPARE(globalsData::Save(), QStringLiteral("Save"));
    }

    // Expects the first three English texts joined with QChar(13) between them: "Destination
    // folder", CR, "Image", CR, "Post processing".
    void tabTitlesJoinedByCarriageReturns()
    {
        QCOMPARE(globalsData::preferencesTabs(),
                 QStringLiteral("Destination folder") + QChar(13) + "Image" + QChar(13) + "Post processing");
    }
};

QTEST_MAIN(TestStrings)
#include "test_strings.moc"
