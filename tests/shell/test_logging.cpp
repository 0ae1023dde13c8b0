// The shell's log lines: each photo the intake refuses, a drop ended by a swallowed exception and
// a bundle picture that will not load leave a debug line with the reason in the layer's category
// once a developer turns the lines on, and nothing at all under the default rules. The user sees
// what they saw before.

#include "app_fixture.h"
#include "fake_desktop.h"
#include "log_capture.h"

#include "common/filetypes/file_types.h"
#include "common/resources/resources.h"
#include "common/state/state.h"
#include "platform/desktop/special_folders.h"
#include "shell/intake.h"
#include "shell/main_window.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using testsupport::LogCapture;
using testsupport::Shown;

namespace {

enum class Intake { DropTextFile, OpenWithEmptyCartridge, EmptyClipboard, DropWhileDesktopFails, BrokenBundlePicture };

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

class TestLogging : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Runs one intake case on a fresh module state with a fake desktop; `seen` is what the user saw.
    void run(Intake what, const QString& file, QStringList& seen)
    {
        shelltest::resetShell();
        testsupport::ScopedFakeDesktop desktop;
        switch (what) {
        case Intake::DropTextFile: {
            Window1& window = Window1::instance();
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(file)});
            QDropEvent drop(QPointF(128, 128), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            // Straight to the window: the application delivers a drop only inside a drag it runs.
            static_cast<QObject&>(window).event(&drop);
            break;
        }
        case Intake::OpenWithEmptyCartridge:
            globalsData::gTotalDevelopment = -1;
            intake::openDocument(platform::FolderItem(file));
            break;
        case Intake::EmptyClipboard:
            QGuiApplication::clipboard()->clear();
            globals::createFromClipboard();
            break;
        case Intake::DropWhileDesktopFails:
            desktop->onShown = [](const Shown& shown) {
                if (shown.kind == Shown::Beep)
                    throw std::runtime_error("desktop gone");
            };
            intake::dropFiles({file, m_dir.filePath(QStringLiteral("photo.jpg"))});
            break;
        case Intake::BrokenBundlePicture:
            platform::setApplicationBundle(platform::FolderItem(m_dir.filePath(QStringLiteral("Kelvara"))));
            resources::croixmask();
            platform::setApplicationBundle(platform::FolderItem(shelltest::buildBundle()));
            break;
        }
        seen = desktop->log();
        // No print came of it.
        QVERIFY2(globalsData::wind_instance.empty(), "a print was queued");
    }

private slots:
    void initTestCase()
    {
        shelltest::useTemporaryHome();
        myFileTypes::_Initialize();
        QVERIFY(m_dir.isValid());
    }

    void cleanup() { shelltest::resetShell(); }

    void refusals_data()
    {
        QTest::addColumn<int>("intake");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("shown"); // what the user sees, with or without the log
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("line");

        const QString text = writeFile(m_dir.filePath(QStringLiteral("notes.txt")), "just text\n");
        const QString photo = writeFile(m_dir.filePath(QStringLiteral("photo.jpg")), "not decoded here");
        const QString cartridge = writeFile(m_dir.filePath(QStringLiteral("film.bxki")), "");
        const QString broken = writeFile(m_dir.filePath(QStringLiteral("Kelvara/Resources/croix-mask.jpg")), "xx");

        QTest::newRow("text file dropped") << int(Intake::DropTextFile) << text << QStringList{} << "kelvara.shell"
                                           << "dropped file refused: %1: not a type Kelvara opens";
        QTest::newRow("empty cartridge")
            << int(Intake::OpenWithEmptyCartridge) << photo
            << QStringList{"beep", "message: Cartridge empty ! Please quit and relaunch the software ;)"}
            << "kelvara.shell"
            << "photo refused: %1: the cartridge is empty";
        QTest::newRow("empty clipboard") << int(Intake::EmptyClipboard) << QString() << QStringList{} << "kelvara.shell"
                                         << "clipboard print refused: no picture on the clipboard";
        QTest::newRow("desktop fails during a drop")
            << int(Intake::DropWhileDesktopFails) << cartridge << QStringList{"beep"} << "kelvara.shell"
            << "drop ended: %1: desktop gone";
        QTest::newRow("bundle picture unreadable")
            << int(Intake::BrokenBundlePicture) << broken << QStringList{} << "kelvara.resources"
            << "bundle picture not loaded: %1";
    }

    void refusals()
    {
        QFETCH(int, intake);
        QFETCH(QString, file);
        QFETCH(QStringList, shown);
        QFETCH(QString, category);
        QFETCH(QString, line);

        QStringList seen;
        QCOMPARE(testsupport::loggedByDefault([&] { run(Intake(intake), file, seen); }), QString());
        QCOMPARE(seen, shown);
        LogCapture log(testsupport::kAllDebugLines);
        run(Intake(intake), file, seen);
        QCOMPARE(seen, shown);
        QVERIFY2(log.has(qPrintable(category), QtDebugMsg, {line.arg(file)}), qPrintable(log.text()));
    }
};

QTEST_MAIN(TestLogging)
#include "test_logging.moc"
