// The preference file: what the writer produces byte for byte, how the reader takes files that
// differ from it, that a failed write never costs the previous file, and the inputs that once
// failed its fuzz target.

#include "settings/preferences.h"

#include "common/state/state.h"
#include "fake_desktop.h"
#include "helper_settings.h"
#include "platform/desktop/special_folders.h"
#include "preferences_round_trip.h"
#include "regression_inputs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using settingstest::settingsSnapshot;

namespace {

const QString kPrefName = QStringLiteral("Kelvara prefs.plist");

// The defaults' snapshot with some entries replaced ("gBlur=false", ...).
QStringList defaultsWith(const QStringList& overrides)
{
    globals::applySettingDefaults();
    QStringList expected = settingsSnapshot();
    for (const QString& o : overrides) {
        // The key keeps its "=" so that "gBlur=false" matches only the line starting "gBlur=" and
        // not a longer name sharing that prefix. An override whose key has no line in the snapshot
        // adds nothing, because lines are only replaced.
        const QString key = o.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        for (QString& line : expected) {
            if (line.startsWith(key))
                line = o;
        }
    }
    return expected;
}

// The exact bytes the writer produces for startupDefaults(): one line, no whitespace between
// elements, thirteen children in this fixed order. The empty default window position is written as
// three commas.
const char* kDefaultsXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>"
                           "<DefaultSaveState>no</DefaultSaveState><SavePath>/pictures</SavePath>"
                           "<AutoRotation>yes</AutoRotation><NoisePaper>no</NoisePaper><NoisePhoto>no</NoisePhoto>"
                           "<AlertWindowSmall>no</AlertWindowSmall><ThumbRotation>40</ThumbRotation>"
                           "<autoOpen>no</autoOpen><soundEffect>yes</soundEffect><VignettingValue>1</VignettingValue>"
                           "<windPos>,,,</windPos><BlurEffect>yes</BlurEffect><FlashEffect>no</FlashEffect></root>";

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

    settingstest::PrivateConfig m_private;
    // Bound after m_private is constructed, because members are initialized in declaration order.
    const QString& m_config = m_private.path();

    QString prefPath() const { return m_config + QLatin1Char('/') + kPrefName; }
    QByteArray fileBytes() const
    {
        QFile f(prefPath());
        // A missing file and an empty one both give an empty array, so tests cannot tell them
        // apart through this helper.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& bytes) const
    {
        QFile f(prefPath());
        // QVERIFY here returns only from this helper; the failure is recorded, but the calling
        // test goes on with whatever file exists.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Defaults as start-up assigns them, with a fixed Pictures path so bytes are predictable.
    static void startupDefaults()
    {
        globals::applySettingDefaults();
        globals::gSavePath = QStringLiteral("/pictures");
    }
    static void changeEverySetting()
    {
        using namespace globals;
        // Every value differs from its default in kDefaultsXml, so a setting that is not written
        // or not read shows up in the snapshot comparison.
        gDefaultSaveState = true;
        // Holds each character the writer must escape (&, <, >, ") along with a non-ASCII letter,
        // a quote and a tab, which it keeps raw, and CR LF, of which only the CR becomes a
        // character reference.
        gSavePath = QStringLiteral("/home/u/Vexa & <prints> \"é\" 'q'\ttab\r\nline");
        gAutoRotation = false;
        gNoisePaper = true;
        gNoisePhoto = true;
        gAlertWindowSmall = true;
        gThumbRotation = 90;
        gAutoOpen = true;
        gSoundEffect = false;
        gVignettingValue = 0;
        gwindPos = QStringLiteral("120,340,256,256");
        gBlur = false;
        gFlash = true;
    }

private slots:
    void initTestCase() { QVERIFY(m_private.isValid()); }

    void init()
    {
        // Each test starts with no preference file and an existing config folder. The commit hook
        // is cleared because failedCommitKeepsThePreviousFile installs one.
        QDir(m_config).removeRecursively();
        QDir().mkpath(m_config);
        globals::g_prefname = kPrefName;
        preferences::setBeforeCommitHook({});
        startupDefaults();
    }

    void firstLaunchWritesTheDefaults()
    {
        testsupport::ScopedFakeDesktop desktop;
        const QStringList before = settingsSnapshot();
        // With no file present, reading changes no setting and writes the defaults file.
        preferences::ReadPref();
        QCOMPARE(settingsSnapshot(), before);
        QCOMPARE(fileBytes(), QByteArray(kDefaultsXml));
        QVERIFY(desktop->shown.empty());

        // And the file reads back to the same values, the position as its four empty fields.
        changeEverySetting();
        startupDefaults();
        preferences::ReadPref();
        // The file holds ",,," for the empty default position, and reading stores those commas.
        // Clearing the position brings back the empty default so the snapshot can match.
        globals::gwindPos = QString();
        QCOMPARE(settingsSnapshot(), before);
        QCOMPARE(desktop->messages(), QStringList{});
    }

    void writtenFileIsAcceptedByXmllint()
    {
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        // QSKIP ends this test as skipped rather than failed when the tool is absent.
        if (xmllint.isEmpty())
            QSKIP("xmllint is not installed");
        testsupport::ScopedFakeDesktop desktop;
        changeEverySetting();
        preferences::CreatePref();
        QProcess lint;
        // With --noout, xmllint prints only problems, so an empty stderr together with exit code 0
        // means the document is well-formed.
        lint.start(xmllint, {QStringLiteral("--noout"), prefPath()});
        QVERIFY(lint.waitForFinished());
        QCOMPARE(lint.readAllStandardError(), QByteArray());
        QCOMPARE(lint.exitCode(), 0);
    }

    void everySettingRoundTrips()
    {
        testsupport::ScopedFakeDesktop desktop;
        changeEverySetting();
        const QStringList changed = settingsSnapshot();
        preferences::CreatePref();
        QCOMPARE(
            fileBytes(),
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><DefaultSaveState>yes</DefaultSaveState>"
                       "<SavePath>/home/u/Vexa &amp; &lt;prints&gt; &quot;\xC3\xA9&quot; 'q'\ttab&#13;\nline</SavePath>"
                       "<AutoRotation>no</AutoRotation><NoisePaper>yes</NoisePaper><NoisePhoto>yes</NoisePhoto>"
                       "<AlertWindowSmall>yes</AlertWindowSmall><ThumbRotation>90</ThumbRotation>"
                       "<autoOpen>yes</autoOpen><soundEffect>no</soundEffect><VignettingValue>0</VignettingValue>"
                       "<windPos>120,340,256,256</windPos><BlurEffect>no</BlurEffect><FlashEffect>yes</FlashEffect>"
                       "</root>"));
        // The settings are reset to their defaults first, so matching `changed` proves each value
        // came back from the file.
        startupDefaults();
        preferences::ReadPref();
        QCOMPARE(settingsSnapshot(), changed);
        QVERIFY(desktop->shown.empty());
    }

    void windPosIsWrittenAsFourFields_data()
    {
        QTest::addColumn<QString>("windPos");
        QTest::addColumn<QString>("written");
        QTest::newRow("four numbers") << "120,340,256,256"
                                      << "120,340,256,256";
        // The writer keeps four comma-separated fields: extra fields are dropped and missing ones
        // are padded empty. For example, "7,8" becomes "7,8,," and "1,2,3,4,5" becomes "1,2,3,4".
        QTest::newRow("five fields") << "1,2,3,4,5"
                                     << "1,2,3,4";
        QTest::newRow("empty") << ""
                               << ",,,";
        QTest::newRow("two fields") << "7,8"
                                    << "7,8,,";
        QTest::newRow("three commas") << ",,,"
                                      << ",,,";
    }
    void windPosIsWrittenAsFourFields()
    {
        QFETCH(QString, windPos);
        QFETCH(QString, written);
        testsupport::ScopedFakeDesktop desktop;
        globals::gwindPos = windPos;
        preferences::CreatePref();
        QVERIFY(fileBytes().contains("<windPos>" + written.toUtf8() + "</windPos>"));
        // A sentinel that no row writes, so the comparison proves ReadPref assigned the position.
        globals::gwindPos = QStringLiteral("x");
        preferences::ReadPref();
        QCOMPARE(globals::gwindPos, written);
    }

    void readsFilesOtherThanItsOwn_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("overrides"); // the settings that differ from the defaults
        QTest::addColumn<QStringList>("messages");

        auto doc = [](const char* children) {
            // The declaration names no encoding, unlike the writer's own.
            return QByteArray("<?xml version=\"1.0\"?><root>") + children + "</root>";
        };
        QTest::newRow("other order, some missing")
            << doc("<FlashEffect>yes</FlashEffect><ThumbRotation>12</ThumbRotation>"
                   "<DefaultSaveState>yes</DefaultSaveState>")
            << QStringList{"gFlash=true", "gThumbRotation=12", "gDefaultSaveState=true"} << QStringList{};
        QTest::newRow("duplicate: the later wins")
            << doc("<ThumbRotation>10</ThumbRotation><SavePath>/a</SavePath><ThumbRotation>20</ThumbRotation>")
            << QStringList{"gThumbRotation=20", "gSavePath=/a"} << QStringList{};
        // Element names are matched regardless of case, but only the full name; "Blur" below is
        // ignored.
        QTest::newRow("BlurEffect") << doc("<BlurEffect>no</BlurEffect>") << QStringList{"gBlur=false"}
                                    << QStringList{};
        QTest::newRow("blurEffect") << doc("<blurEffect>no</blurEffect>") << QStringList{"gBlur=false"}
                                    << QStringList{};
        QTest::newRow("BLUREFFECT") << doc("<BLUREFFECT>no</BLUREFFECT>") << QStringList{"gBlur=false"}
                                    << QStringList{};
        QTest::newRow("Blur is not a setting") << doc("<Blur>no</Blur>") << QStringList{} << QStringList{};
        QTest::newRow("any case of every name")
            << doc("<defaultsavestate>yes</defaultsavestate><SAVEPATH>/b</SAVEPATH><autorotation>no</autorotation>"
                   "<NOISEPAPER>yes</NOISEPAPER><noisephoto>yes</noisephoto><alertwindowsmall>yes</alertwindowsmall>"
                   "<thumbrotation>3</thumbrotation><AUTOOPEN>yes</AUTOOPEN><SoundEffect>no</SoundEffect>"
                   "<vignettingvalue>0</vignettingvalue><WINDPOS>1,2,3,4</WINDPOS><flasheffect>yes</flasheffect>")
            << QStringList{"gDefaultSaveState=true", "gSavePath=/b",     "gAutoRotation=false",
                           "gNoisePaper=true",       "gNoisePhoto=true", "gAlertWindowSmall=true",
                           "gThumbRotation=3",       "gAutoOpen=true",   "gSoundEffect=false",
                           "gVignettingValue=0",     "gwindPos=1,2,3,4", "gFlash=true"}
            << QStringList{};
        // Only "yes" in some letter case reads as true. Any other text reads as false, including
        // "true", "1" and "yes" with a leading space.
        QTest::newRow("YES and Yes are true") << doc("<NoisePaper>YES</NoisePaper><NoisePhoto>Yes</NoisePhoto>")
                                              << QStringList{"gNoisePaper=true", "gNoisePhoto=true"} << QStringList{};
        QTest::newRow("true, 1 and ' yes' are false")
            << doc("<AutoRotation>true</AutoRotation><soundEffect>1</soundEffect><BlurEffect> yes</BlurEffect>")
            << QStringList{"gAutoRotation=false", "gSoundEffect=false", "gBlur=false"} << QStringList{};
        QTest::newRow("abc reads as 0") << doc("<ThumbRotation>abc</ThumbRotation>") << QStringList{"gThumbRotation=0"}
                                        << QStringList{};
        QTest::newRow("500 is not clamped")
            << doc("<ThumbRotation>500</ThumbRotation><VignettingValue>7</VignettingValue>")
            << QStringList{"gThumbRotation=500", "gVignettingValue=7"} << QStringList{};
        // A leading number is taken and the rest ignored. -12.9 becomes -12, truncated toward
        // zero, and a value past the int range is capped at 2147483647.
        QTest::newRow("numbers as Val reads them")
            << doc("<ThumbRotation>-12.9xyz</ThumbRotation><VignettingValue>99999999999</VignettingValue>")
            << QStringList{"gThumbRotation=-12", "gVignettingValue=2147483647"} << QStringList{};
        // An element without text stops the read at that point and shows "oups". The two settings
        // before it are kept, while BlurEffect after it is never reached, so gBlur stays at its
        // default.
        QTest::newRow("third element without text")
            << doc("<DefaultSaveState>yes</DefaultSaveState><ThumbRotation>5</ThumbRotation><SavePath/>"
                   "<BlurEffect>no</BlurEffect>")
            << QStringList{"gDefaultSaveState=true", "gThumbRotation=5"} << QStringList{"oups"};
        QTest::newRow("unknown element without text is skipped")
            << doc("<Other/><FlashEffect>yes</FlashEffect>") << QStringList{"gFlash=true"} << QStringList{};
        QTest::newRow("root of any name") << QByteArray("<prefs><FlashEffect>yes</FlashEffect></prefs>")
                                          << QStringList{"gFlash=true"} << QStringList{};
        // Only children of the root count, so a setting nested one level deeper is ignored.
        QTest::newRow("only direct children of the root")
            << doc("<group><FlashEffect>yes</FlashEffect></group>") << QStringList{} << QStringList{};
        // Whitespace and comments between elements are skipped, but the spaces around "/spaced"
        // are kept.
        QTest::newRow("whitespace between elements, kept inside them")
            << doc("\n  <SavePath> /spaced </SavePath>\n  <!-- note -->\n  <FlashEffect>yes</FlashEffect>\n")
            << QStringList{"gSavePath= /spaced ", "gFlash=true"} << QStringList{};
        QTest::newRow("escaped text") << doc("<SavePath>/a &amp; b/&lt;c&gt;<![CDATA[&d]]></SavePath>")
                                      << QStringList{"gSavePath=/a & b/<c>&d"} << QStringList{};
        // A document that is not well-formed applies none of its settings, even FlashEffect placed
        // before the error, and shows no message.
        QTest::newRow("not well-formed") << doc("<FlashEffect>yes</FlashEffect><SavePath>/x</Save") << QStringList{}
                                         << QStringList{};
        QTest::newRow("unclosed root") << QByteArray("<root><FlashEffect>yes</FlashEffect>") << QStringList{}
                                       << QStringList{};
        // The stream reader takes half a surrogate pair from UTF-16; the writer could not put it back.
        QString halfPair = QStringLiteral("<root><FlashEffect>yes</FlashEffect><windPos>1,2,");
        // A high surrogate with no low half after it.
        halfPair += QChar(0xDBDB);
        halfPair += QStringLiteral("4</windPos></root>");
        QTest::newRow("half a surrogate pair in UTF-16")
            << QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char*>(halfPair.utf16()), halfPair.size() * 2)
            << QStringList{} << QStringList{};
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{};
        // Ten bytes are given explicitly because the literal contains NUL bytes.
        QTest::newRow("binary junk") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << QStringList{} << QStringList{};
    }
    void readsFilesOtherThanItsOwn()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, overrides);
        QFETCH(QStringList, messages);
        testsupport::ScopedFakeDesktop desktop;
        writeFile(content);
        const QStringList expected = defaultsWith(overrides); // leaves the defaults assigned
        preferences::ReadPref();
        QCOMPARE(settingsSnapshot(), expected);
        QCOMPARE(desktop->messages(), messages);
        QCOMPARE(fileBytes(), content); // reading never touches the file
    }

    // Every input that ever failed the preference fuzz target, through the target's own check.
    void fuzzRegressions_data()
    {
        // Makes one data row for each stored input in the source tree's regressions folder.
        testsupport::addRegressionRows(QStringLiteral(KELVARA_SOURCE_DIR "/tests/settings/regressions"));
    }
    void fuzzRegressions()
    {
        testsupport::replayRegression([](const QByteArray& input) {
            // Each replay gets its own fake desktop, so messages shown during one input cannot
            // carry over to the next.
            testsupport::ScopedFakeDesktop desktop;
            return prefsroundtrip::fault(input, prefsroundtrip::Settings::current(), *desktop);
        });
    }

    void malformedFileIsReplacedAtQuit()
    {
        testsupport::ScopedFakeDesktop desktop;
        writeFile("<root><FlashEffect>yes</Flash");
        preferences::ReadPref();
        // A malformed file is ignored as a whole, so the setting it holds stays at its default.
        QCOMPARE(globals::gFlash, false);
        preferences::CreatePref();
        // At Quit the malformed file is overwritten with the default document, with no message
        // shown.
        QCOMPARE(fileBytes(), QByteArray(kDefaultsXml));
        QVERIFY(desktop->shown.empty());
    }

    void failedCommitKeepsThePreviousFile()
    {
        testsupport::ScopedFakeDesktop desktop;
        // Writes a first file so there is something the failed commit could lose.
        preferences::CreatePref();
        const QByteArray previous = fileBytes();
        QVERIFY(!previous.isEmpty());

        changeEverySetting();
        bool hookRan = false;
        preferences::setBeforeCommitHook([&](QSaveFile& file) {
            hookRan = true;
            QVERIFY(file.size() > 0); // the whole document is in the temporary file by now
            // Cancelling the QSaveFile makes its commit fail after the temporary file was fully
            // written.
            file.cancelWriting();
        });
        preferences::CreatePref();
        QVERIFY(hookRan);
        // The failed commit is reported with the #2 message.
        QCOMPARE(desktop->messages(), QStringList{"Error : Impossible to save preferences !!! (#2)"});
        QCOMPARE(fileBytes(), previous);
        // Only the preference file remains, so the save file's temporary file did not stay behind.
        QCOMPARE(QDir(m_config).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{kPrefName});
    }

    void missingConfigFolderIsCreated()
    {
        testsupport::ScopedFakeDesktop desktop;
        QDir(m_config).removeRecursively();
        // Reading recreates the missing config folder and writes the defaults into it.
        preferences::ReadPref();
        QCOMPARE(fileBytes(), QByteArray(kDefaultsXml));
        QVERIFY(desktop->shown.empty());
    }
};

// Runs the tests under a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestPreferences)
#include "test_preferences.moc"
