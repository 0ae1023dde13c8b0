// Where prints are saved and under which name: the first free name, the folder by the settings,
// the locked folder and its save dialog, and the cases where nothing can be saved.

#include "test_composition_fixture.h"

#include "engine/print_destination.h"
#include "engine/print_naming.h"
#include "fake_desktop.h"
#include "platform/desktop/special_folders.h"

#include <QDir>
#include <QFileInfo>

using fixture::TestHost;

namespace {

// Writes content to path; by default this is "keep", which names() reads back to show that an
// existing file was left alone. If the open fails, only this helper returns, with the failure
// recorded.
void touch(const QString& path, const QByteArray& content = "keep")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Returns empty when the file cannot be opened, so a missing print fails the JPEG start check
// rather than erroring.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists files only, sorted by name, so a stray folder is not counted.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestCompositionNaming : public QObject {
    Q_OBJECT

private slots:
    void counterSuffix_data();
    void counterSuffix();
    void names_data();
    void names();
    void saveWithTheFile();
    void clipboardWithSaveWithTheFileUsesDestinationFolder();
    void noFolderEndsAfterOneMessage_data();
    void noFolderEndsAfterOneMessage();
    void lockedFolderOffersSaveDialog();
    void lockedFolderCancelClosesWindow();
    void failedWriteLeavesNothing();
    void nameTakenAfterSearchIsNotOverwritten();
};

void TestCompositionNaming::counterSuffix_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("name");
    // 0 adds no counter, 1 to 99 are padded to two digits, and from 100 on the number is written
    // as it is.
    QTest::newRow("none") << 0 << "holiday-vexa.jpg";
    QTest::newRow("one") << 1 << "holiday-vexa01.jpg";
    QTest::newRow("99") << 99 << "holiday-vexa99.jpg";
    QTest::newRow("100") << 100 << "holiday-vexa100.jpg";
    QTest::newRow("1234") << 1234 << "holiday-vexa1234.jpg";
}

void TestCompositionNaming::counterSuffix()
{
    QFETCH(int, n);
    QFETCH(QString, name);
    QCOMPARE(compose::printFileName(QStringLiteral("holiday"), n), name);
}

void TestCompositionNaming::names_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("expected"); // one save per name, in order

    // Repeated saves of one source take the base name, then 01, then 02. The .jpeg source still
    // yields .jpg.
    QTest::newRow("three saves") << "holiday.jpeg" << QStringList{}
                                 << QStringList{"holiday-vexa.jpg", "holiday-vexa01.jpg", "holiday-vexa02.jpg"};
    // Only the last extension is dropped.
    QTest::newRow("dots in the name") << "a.b.jpg" << QStringList{} << QStringList{"a.b-vexa.jpg"};
    QTest::newRow("clipboard") << "Clipboard" << QStringList{} << QStringList{"Clipboard-vexa.jpg"};
    // A gap is filled first. With the base name and 02 taken, the first save gets 01, and the
    // second skips 02 and gets 03.
    QTest::newRow("first free name") << "holiday.jpeg" << QStringList{"holiday-vexa.jpg", "holiday-vexa02.jpg"}
                                     << QStringList{"holiday-vexa01.jpg", "holiday-vexa03.jpg"};
    // The base name plus 01 to 99 make 100 names in all, so the next save needs three digits.
    QStringList hundred{"holiday-vexa.jpg"};
    for (int n = 1; n <= 99; ++n)
        hundred << compose::printFileName(QStringLiteral("holiday"), n);
    QTest::newRow("three digits after 99")
        << "holiday.jpeg" << hundred << QStringList{"holiday-vexa100.jpg", "holiday-vexa101.jpg"};
}

void TestCompositionNaming::names()
{
    QFETCH(QString, source);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    // The save folder is the temporary folder and every effect is off; the fake desktop records
    // anything shown.
    fixture::setUpState(dir.path());
    testsupport::ScopedFakeDesktop desktop;
    for (const QString& name : existing)
        touch(dir.filePath(name));

    TestHost host;
    const compose::PreparedPrint print = fixture::preparedPrint(source);
    // The source file itself is never created.
    const platform::FolderItem f(dir.filePath(source));
    // createVexa runs once per expected name, at level 0, and the host appends each saved file in
    // order.
    for (qsizetype i = 0; i < expected.size(); ++i)
        compose::createVexa(print, f, 0, host);

    QCOMPARE(desktop->log(), QStringList{});
    QCOMPARE(host.saved.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(host.saved[i].absolutePath(), dir.filePath(expected[i]));
        // Each print must begin with the bytes every JPEG starts with.
        QVERIFY(contents(dir.filePath(expected[i])).startsWith("\xFF\xD8"));
    }
    for (const QString& name : existing)
        QCOMPARE(contents(dir.filePath(name)), QByteArray("keep"));
    // The folder holds the existing files plus one per save, and nothing else, so no temporary
    // file is left behind.
    QCOMPARE(filesIn(dir.path()).size(), existing.size() + expected.size());
}

void TestCompositionNaming::saveWithTheFile()
{
    QTemporaryDir sourceDir, destination;
    fixture::setUpState(destination.path());
    // With saving next to the source on, the print goes into the source's folder and the
    // destination folder stays empty.
    globals::gDefaultSaveState = true;
    testsupport::ScopedFakeDesktop desktop;
    touch(sourceDir.filePath("holiday.jpeg"));
    TestHost host;
    compose::createVexa(fixture::preparedPrint("holiday.jpeg"),
                        platform::FolderItem(sourceDir.filePath("holiday.jpeg")), 0, host);
    QCOMPARE(host.saved.size(), 1);
    QCOMPARE(host.saved[0].absolutePath(), sourceDir.filePath("holiday-vexa.jpg"));
    QVERIFY(filesIn(destination.path()).isEmpty());
}

void TestCompositionNaming::clipboardWithSaveWithTheFileUsesDestinationFolder()
{
    QTemporaryDir dir;
    fixture::setUpState(dir.path());
    globals::gDefaultSaveState = true;
    testsupport::ScopedFakeDesktop desktop;
    TestHost host;
    // A clipboard print has no file, so an empty FolderItem is passed. The print then goes to the
    // default save folder, even though saving with the file is on.
    compose::createVexa(fixture::preparedPrint("Clipboard"), platform::FolderItem(), 0, host);
    QCOMPARE(desktop->log(), QStringList{});
    QCOMPARE(host.saved.size(), 1);
    QCOMPARE(host.saved[0].absolutePath(), dir.filePath("Clipboard-vexa.jpg"));
    QVERIFY(QFileInfo::exists(dir.filePath("Clipboard-vexa.jpg")));
}

void TestCompositionNaming::noFolderEndsAfterOneMessage_data()
{
    QTest::addColumn<bool>("nilFolder");
    QTest::addColumn<QString>("message");
    QTest::newRow("nil") << true << "Error : nil destination folder #id232";
    QTest::newRow("missing") << false << "Error : destination folder missing !";
}

void TestCompositionNaming::noFolderEndsAfterOneMessage()
{
    QFETCH(bool, nilFolder);
    QFETCH(QString, message);
    QTemporaryDir dir;
    fixture::setUpState(dir.path());
    // The nil row uses a default-constructed FolderItem; the missing row uses a path that is never
    // created.
    globals::gDefaultSavefolder = nilFolder ? platform::FolderItem() : platform::FolderItem(dir.filePath("gone"));
    testsupport::ScopedFakeDesktop desktop;
    TestHost host;
    compose::createVexa(fixture::preparedPrint("holiday.jpeg"), platform::FolderItem(dir.filePath("holiday.jpeg")), 400,
                        host);
    // There is one beep and one message, then nothing else: no dialog, no save, no closed window
    // and no released frames.
    QCOMPARE(desktop->log(), (QStringList{"beep", "message: " + message}));
    QVERIFY(host.saved.isEmpty());
    QCOMPARE(host.closed, 0);
    QCOMPARE(host.releases, 0);
    QVERIFY(filesIn(dir.path()).isEmpty());
    // The missing folder is not created as a side effect.
    QVERIFY(!QFileInfo::exists(dir.filePath("gone")));
}

// A folder path that names a regular file's child cannot be written, whoever runs the test.
void TestCompositionNaming::lockedFolderOffersSaveDialog()
{
    QTemporaryDir dir, elsewhere;
    touch(dir.filePath("not-a-folder"));
    // The save folder is a regular file, so writing into it fails and the save dialog is offered.
    fixture::setUpState(dir.filePath("not-a-folder"));
    testsupport::ScopedFakeDesktop desktop;
    // The fake chooser returns this path for the next save dialog.
    desktop->chooserAnswers.push_back(elsewhere.filePath("chosen.jpg"));
    TestHost host;
    compose::createVexa(fixture::preparedPrint("holiday.jpeg"), platform::FolderItem(dir.filePath("holiday.jpeg")), 0,
                        host);

    QCOMPARE(desktop->log(),
             (QStringList{"beep",
                          "message: The destination folder is locked. Please choose another location to save your "
                          "KELVARA file.",
                          "save-file: Save as..."}));
    // shown[2] is the dialog, the third entry of the log.
    const platform::FileDialog& chooser = desktop->shown[2].chooser;
    QCOMPARE(chooser.prompt, QStringLiteral("Select your destination folder for saving your KELVARA file"));
    QCOMPARE(chooser.suggestedName, QStringLiteral("holiday-vexa.jpg"));
    QCOMPARE(chooser.initialDirectory, platform::picturesFolder().absolutePath()); // the user's Pictures
    QCOMPARE(chooser.nameFilters.size(), 1);
    QVERIFY(chooser.nameFilters[0].contains(QStringLiteral("*.jpg")));
    // The print goes to the chosen path, and the window stays open.
    QCOMPARE(host.saved.size(), 1);
    QCOMPARE(host.saved[0].absolutePath(), elsewhere.filePath("chosen.jpg"));
    QVERIFY(contents(elsewhere.filePath("chosen.jpg")).startsWith("\xFF\xD8"));
    QCOMPARE(host.closed, 0);
}

void TestCompositionNaming::lockedFolderCancelClosesWindow()
{
    QTemporaryDir dir;
    touch(dir.filePath("not-a-folder"));
    fixture::setUpState(dir.filePath("not-a-folder"));
    testsupport::ScopedFakeDesktop desktop; // no answer queued: the dialog is cancelled
    TestHost host;
    compose::createVexa(fixture::preparedPrint("holiday.jpeg"), platform::FolderItem(dir.filePath("holiday.jpeg")), 400,
                        host);
    const QStringList log = desktop->log();
    // The first three entries match the previous test: beep, message and dialog. After the cancel
    // come a second beep and the abort message, and the window is closed once.
    QCOMPARE(log.size(), 5);
    QCOMPARE(log.mid(3), (QStringList{"beep", "message: Sorry. Impossible to save. Abort !"}));
    QCOMPARE(host.closed, 1);
    QVERIFY(host.saved.isEmpty());
    QCOMPARE(host.releases, 0);
    // Only the file standing in for the folder remains.
    QCOMPARE(filesIn(dir.path()), QStringList{"not-a-folder"});
}

// The write into the chosen file fails: the error is reported, and with nothing written nothing
// is recorded, played or opened.
void TestCompositionNaming::failedWriteLeavesNothing()
{
    QTemporaryDir dir;
    touch(dir.filePath("not-a-folder"));
    fixture::setUpState(dir.filePath("not-a-folder"));
    globals::gAutoOpen = true;
    globals::gSoundEffect = true;
    testsupport::ScopedFakeDesktop desktop;
    // The chosen file lies in a folder that does not exist, so the write fails.
    desktop->chooserAnswers.push_back(dir.filePath("missing-folder/chosen.jpg"));
    TestHost host;
    // This earlier save lets the checks below show that the failed write neither adds to the
    // host's list nor clears it.
    host.saved.append(platform::FolderItem(dir.filePath("earlier.jpg")));
    compose::createVexa(fixture::preparedPrint("holiday.jpeg"), platform::FolderItem(dir.filePath("holiday.jpeg")), 400,
                        host);
    const QStringList log = desktop->log();
    QCOMPARE(log.size(), 5);
    QCOMPARE(log[3], QStringLiteral("beep"));
    // If the start does not match, QVERIFY2 prints the message that was actually shown.
    QVERIFY2(log[4].startsWith(QStringLiteral("message: Saving JPEG error : ")), qPrintable(log[4]));
    QCOMPARE(host.saved.size(), 1); // unchanged
    QCOMPARE(desktop->count(testsupport::Shown::Open), 0);
    QCOMPARE(desktop->count(testsupport::Shown::Sound), 0);
    QCOMPARE(host.releases, 1); // the final save was attempted: the frames go as after any final save
    QCOMPARE(filesIn(dir.path()), QStringList{"not-a-folder"});
}

// A file that takes the searched name before the print is written is kept, and the print goes
// under the next free name.
void TestCompositionNaming::nameTakenAfterSearchIsNotOverwritten()
{
    QTemporaryDir dir;
    fixture::setUpState(dir.path());
    testsupport::ScopedFakeDesktop desktop;
    const platform::FolderItem source(dir.filePath("holiday.jpeg"));
    // The search writes nothing; it only names holiday-vexa.jpg, which another file then takes
    // before the save.
    std::optional<compose::Destination> found = compose::findDestination("holiday.jpeg", source);
    QVERIFY(found);
    QCOMPARE(found->file.name(), QStringLiteral("holiday-vexa.jpg"));
    touch(dir.filePath("holiday-vexa.jpg"), "someone else's");

    int asked = 0;
    // When the found name turns out to be taken, saveUnderFreeName asks this callback for another
    // destination. The callback passes from on to findDestination.
    const compose::SaveOutcome outcome = compose::saveUnderFreeName("print", *found, [&](int from) {
        ++asked;
        return compose::findDestination("holiday.jpeg", source, from);
    });
    // The callback ran once, and the print went to the next name, 01, while the other file kept
    // its bytes.
    QCOMPARE(asked, 1);
    QVERIFY(outcome.written);
    QCOMPARE(outcome.written->file.name(), QStringLiteral("holiday-vexa01.jpg"));
    QCOMPARE(contents(dir.filePath("holiday-vexa.jpg")), QByteArray("someone else's"));
    QCOMPARE(contents(dir.filePath("holiday-vexa01.jpg")), QByteArray("print"));

    // Without a next name the bytes go nowhere.
    const compose::SaveOutcome none = compose::saveUnderFreeName("print", *found, {});
    // The taken file must still hold its own bytes.
    QVERIFY(!none.written);
    QCOMPARE(contents(dir.filePath("holiday-vexa.jpg")), QByteArray("someone else's"));
}

QTEST_MAIN(TestCompositionNaming)
#include "test_composition_naming.moc"
