// The engine's log lines: a photo refused for a print, a save ended by a swallowed exception, the
// exporter's reports and the data package's faults each leave a line with its reason in
// "kelvara.engine" once a developer turns the debug lines on. Under the default rules nothing is
// logged, except the warnings of out of memory and of exceptions of no known type.

#include "helper_engine.h"
#include "test_composition_fixture.h"

#include "engine/data_package.h"
#include "engine/jpeg_exporter_event.h"
#include "engine/window_vexa.h"
#include "fake_desktop.h"
#include "log_capture.h"
#include "platform/desktop/special_folders.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <new>
#include <stdexcept>

using testsupport::LogCapture;
using testsupport::Shown;

namespace {

// Selects what the fake desktop throws in a row. Nothing is paired with a throwAt of -1 in the one
// row that uses it.
enum class Throw { Nothing, RuntimeError, OutOfMemory, Unknown };

// Every branch throws. Unknown throws an int, which only a catch-all can take; that case is logged
// as "unknown exception".
[[noreturn]] void raise(Throw what)
{
    switch (what) {
    case Throw::OutOfMemory:
        throw std::bad_alloc();
    case Throw::Unknown:
        throw 42;
    default:
        throw std::runtime_error("desktop gone");
    }
}

} // namespace

// Each test runs its scenario twice: once under the default logging rules, where only warnings may
// appear, and once with every debug line captured.
class TestLogging : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The print assets are installed once for all tests, under a bundle folder inside m_dir.
        enginetest::installPrintAssets(m_dir.filePath(QStringLiteral("bundle")));
    }

    // Resets module state after each test, so globals changed by a print or a save do not leak
    // into the next test.
    void cleanup() { resetModuleState(); }

    void pictureRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");  // null: a folder of that name
        QTest::addColumn<QStringList>("lines"); // "<category>|<fragment>"; none: printed, nothing logged

        const QImage photo = enginetest::noiseImage(QSize(640, 480), 4);
        const QByteArray jpeg = enginetest::jpegBytes(photo, 90, 1);
        QTest::newRow("printed") << "fine.jpg" << jpeg << QStringList{};
        // A text file named .jpg is tried both as a JPEG and as a PNG, and both refusals are
        // logged under kelvara.picture along with the engine's own line.
        QTest::newRow("text named like a JPEG")
            << "notes.jpg" << QByteArray("just text\n")
            << QStringList{"kelvara.picture|no JPEG start marker", "kelvara.picture|PNG refused",
                           "kelvara.engine|picture refused: %1: unreadable"};
        QTest::newRow("folder") << "folder.jpg" << QByteArray()
                                << QStringList{"kelvara.engine|photo not decoded: %1: not a file",
                                               "kelvara.engine|picture refused: %1: unreadable"};
        // A 4000 x 2 image decodes but is refused for its shape, and the line gives its pixel
        // size.
        QTest::newRow("sliver") << "sliver.jpg" << enginetest::jpegBytes(enginetest::noiseImage(QSize(4000, 2), 5))
                                << QStringList{"kelvara.engine|picture refused: %1: 4000 x 2 pixels, too narrow"};
    }

    void pictureRefused()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString path = m_dir.filePath(name);
        // A null array makes a folder at the path, so the engine meets something that exists but
        // is not a file.
        if (bytes.isNull())
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(enginetest::writeFile(path, bytes));
        const auto print = [&] {
            enginetest::resetForTest(1234);
            globals::gAutoRotation = true;
            testsupport::ScopedFakeDesktop desktop;
            WindowVexa window{platform::FolderItem(path), platform::Picture()};
            QVERIFY(enginetest::waitForEngine(*window.vexaThread));
            // The window is shown only when the photo was printed, which is exactly the rows with
            // no expected lines.
            QCOMPARE(window.isVisible(), lines.isEmpty());
        };

        // Under the default rules a refused picture leaves no line at all.
        QCOMPARE(testsupport::loggedByDefault(print), QString());
        LogCapture log(testsupport::kAllDebugLines);
        print();
        if (lines.isEmpty())
            QCOMPARE(log.text(), QString());
        for (const QString& line : lines) {
            const QStringList parts = line.split(QLatin1Char('|'));
            // The photo's path replaces %1 in each fragment, and a failure prints the whole
            // captured log.
            QVERIFY2(log.has(qPrintable(parts[0]), QtDebugMsg, {parts[1].arg(path)}),
                     qPrintable(line + QStringLiteral(" in\n") + log.text()));
        }
    }

    void saveEndedBySwallowedException_data()
    {
        QTest::addColumn<bool>("frame");
        QTest::addColumn<int>("throwAt"); // the desktop call that throws, as a Shown::Kind; -1 none
        QTest::addColumn<int>("thrown");
        QTest::addColumn<int>("level"); // QtMsgType of the line
        QTest::addColumn<QString>("line");

        // With no frame the save stops before opening anything and logs why, without any
        // exception.
        QTest::newRow("missing frame") << false << -1 << int(Throw::Nothing) << int(QtDebugMsg)
                                       << "print not saved (missing): holiday.jpeg: print assets";
        // With no frame a message box is shown. Throwing from it checks that the exception is
        // caught and logged rather than passed to the caller.
        QTest::newRow("its message box fails")
            << false << int(Shown::Message) << int(Throw::RuntimeError) << int(QtDebugMsg)
            << "message box not shown: holiday.jpeg: desktop gone";
        QTest::newRow("opening the print fails")
            << true << int(Shown::Open) << int(Throw::RuntimeError) << int(QtDebugMsg)
            << "print save ended early: holiday.jpeg: desktop gone";
        // std::bad_alloc and an int are logged as warnings; the runtime_error rows are logged as
        // debug lines.
        QTest::newRow("out of memory") << true << int(Shown::Open) << int(Throw::OutOfMemory) << int(QtWarningMsg)
                                       << "print save ended early: holiday.jpeg: out of memory";
        QTest::newRow("unknown exception") << true << int(Shown::Open) << int(Throw::Unknown) << int(QtWarningMsg)
                                           << "print save ended early: holiday.jpeg: unknown exception";
    }

    void saveEndedBySwallowedException()
    {
        QFETCH(bool, frame);
        QFETCH(int, throwAt);
        QFETCH(int, thrown);
        QFETCH(int, level);
        QFETCH(QString, line);
        // Each run builds its state in a fresh folder. gAutoOpen makes the save open the print,
        // the call the Open rows throw from, and clearing gVexaMask removes the frame.
        const auto save = [&] {
            QTemporaryDir dir;
            fixture::setUpState(dir.path());
            globals::gAutoOpen = true;
            if (!frame)
                vexaGlobal::gVexaMask = {};
            testsupport::ScopedFakeDesktop desktop;
            // Throws from whichever desktop call the row names. Reaching the checks afterwards
            // shows that createVexa did not let the exception out.
            desktop->onShown = [&](const Shown& shown) {
                if (int(shown.kind) == throwAt)
                    raise(Throw(thrown));
            };
            fixture::TestHost host;
            compose::createVexa(fixture::preparedPrint(QStringLiteral("holiday.jpeg")),
                                platform::FolderItem(dir.filePath(QStringLiteral("holiday.jpeg"))), 400, host);
        };

        // Warnings are the one thing shown under the default rules.
        const QString byDefault = testsupport::loggedByDefault(save);
        // Under the default rules a warning appears as a single line, with its category and level
        // before the text.
        if (level == QtWarningMsg)
            QCOMPARE(byDefault, QStringLiteral("kelvara.engine warning: ") + line);
        else
            QCOMPARE(byDefault, QString());
        LogCapture log(testsupport::kAllDebugLines);
        save();
        QVERIFY2(log.has("kelvara.engine", QtMsgType(level), {line}), qPrintable(log.text()));
    }

    // Each exporter event leaves one debug line with the export file's path; the info event's
    // number follows its text as #42.
    void exporterReports()
    {
        testsupport::ScopedFakeDesktop desktop;
        JPEGExporterMBSEvent exporter;
        exporter.File = QStringLiteral("/photos/holiday-vexa.jpg");
        const auto report = [&] {
            exporter.Event_Error(QStringLiteral("disk full"));
            exporter.Event_Info(QStringLiteral("note"), 42);
            exporter.Event_Warning(QStringLiteral("odd data"));
        };
        QCOMPARE(testsupport::loggedByDefault(report), QString());
        LogCapture log(testsupport::kAllDebugLines);
        report();
        QCOMPARE(log.text(),
                 QStringLiteral("kelvara.engine debug: JPEG export error: /photos/holiday-vexa.jpg: disk full\n"
                                "kelvara.engine debug: JPEG export info: /photos/holiday-vexa.jpg: note #42\n"
                                "kelvara.engine debug: JPEG export warning: /photos/holiday-vexa.jpg: odd data"));
    }

    void dataPackageFaults_data()
    {
        QTest::addColumn<QByteArray>("package"); // null: no package file at all
        QTest::addColumn<QString>("line");       // empty: read whole, nothing logged

        // Each entry is 22 bytes (9, plus 8 for the Base64 form of "a.png", plus 5), so the
        // package is 52 bytes with the header.
        const QByteArray two = *datasPackager::encodePackage({{"a.png", "12345"}, {"b.png", "67890"}});
        QTest::newRow("read whole") << two << "";
        QTest::newRow("no mark") << QByteArray("PKZIP") << "data package refused: no DTCC mark";
        // chopped(2) leaves 3 of the second value's 5 bytes, so entry 2 is cut inside its value.
        QTest::newRow("last value cut short")
            << two.chopped(2) << "data package read up to entry 2 of 2: value cut short";
        // left(12) keeps the header and 4 of the first entry's 8 length bytes, so entry 1 is cut
        // inside its header.
        QTest::newRow("first header cut short")
            << two.left(12) << "data package read up to entry 1 of 2: entry header cut short";
        // With no file, the line names the path and the system's error text.
        QTest::newRow("no package") << QByteArray() << "data package not read: %1: No such file or directory";
    }

    void dataPackageFaults()
    {
        QFETCH(QByteArray, package);
        QFETCH(QString, line);
        QTemporaryDir dir;
        // The bundle and the package are siblings in a fresh folder, where extractFiles looks for
        // a bundle without debug in its name.
        const QString bundle = dir.filePath(QStringLiteral("Kelvara"));
        const QString path = dir.filePath(QStringLiteral("datas"));
        QVERIFY(QDir().mkpath(bundle));
        if (!package.isNull())
            QVERIFY(enginetest::writeFile(path, package));
        platform::setApplicationBundle(platform::FolderItem(bundle));
        const auto read = [] { datasPackager::extractFiles(); };

        QCOMPARE(testsupport::loggedByDefault(read), QString());
        LogCapture log(testsupport::kAllDebugLines);
        read();
        // Unset right after the read, because the folder is deleted along with dir.
        platform::setApplicationBundle({});
        if (line.isEmpty())
            QCOMPARE(log.text(), QString());
        else
            QVERIFY2(log.has("kelvara.engine", QtDebugMsg, {line.arg(path)}), qPrintable(log.text()));
    }
};

// Runs each private slot with its data rows, calling cleanup after each one.
QTEST_MAIN(TestLogging)
#include "test_logging.moc"
