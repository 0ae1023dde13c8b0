// A print that cannot be written: the user reads the system's own reason and the file's path,
// whether the name was searched or chosen in the save dialog, and no partial file is left.
// The write runs out of room part-way, on a small file system mounted for the test where that
// is allowed (as root), and under a file-size limit everywhere.

#include "test_composition_fixture.h"

#include "fake_desktop.h"

#include <QDir>

#include <csignal>
#include <cstring>

#include <sys/mount.h>
#include <sys/resource.h>

using fixture::TestHost;

namespace {

// A file system of two pages mounted on `folder` for the object's lifetime.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        m_mounted = ::mount("kelvara-test", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=8k") == 0;
        if (!m_mounted)
            m_why = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_why;
};

// No file of this process may grow past a few kilobytes while the object lives. The signal the
// kernel sends at the limit is ignored, so the write itself fails with the system's reason.
class FileSizeLimit {
public:
    FileSizeLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limit = m_previous;
        limit.rlim_cur = 8192;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = SIG_DFL;
};

QStringList entriesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TestCompositionWriteFailure : public QObject {
    Q_OBJECT

private slots:
    void failedWriteSaysWhyAndWhere_data()
    {
        QTest::addColumn<bool>("fullDisk"); // otherwise the file-size limit
        QTest::addColumn<bool>("chosenInDialog");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full disk, searched name") << true << false << "No space left on device";
        QTest::newRow("full disk, name from the save dialog") << true << true << "No space left on device";
        QTest::newRow("size limit, searched name") << false << false << "File too large";
        QTest::newRow("size limit, name from the save dialog") << false << true << "File too large";
    }
    void failedWriteSaysWhyAndWhere()
    {
        QFETCH(bool, fullDisk);
        QFETCH(bool, chosenInDialog);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString target = dir.filePath("target");
        QVERIFY(QDir().mkdir(target));
        std::optional<SmallFileSystem> disk;
        if (fullDisk) {
            disk.emplace(target);
            if (!disk->mounted())
                QSKIP(qPrintable("no file system can be mounted here (" + disk->why() +
                                 "); the size-limit rows stand in"));
        }

        // The name is searched in the destination folder, or, with that folder locked, chosen in
        // the save dialog.
        QString file = target + "/holiday-vexa.jpg";
        if (chosenInDialog) {
            QFile notAFolder(dir.filePath("not-a-folder"));
            QVERIFY(notAFolder.open(QIODevice::WriteOnly));
            fixture::setUpState(notAFolder.fileName());
            file = target + "/chosen.jpg";
        } else {
            fixture::setUpState(target);
        }
        globals::gSoundEffect = true;
        testsupport::ScopedFakeDesktop desktop;
        if (chosenInDialog)
            desktop->chooserAnswers.push_back(file);
        TestHost host;
        {
            std::optional<FileSizeLimit> limit;
            if (!fullDisk)
                limit.emplace();
            compose::createVexa(fixture::preparedPrint("holiday.jpeg"),
                                platform::FolderItem(dir.filePath("holiday.jpeg")), 400, host);
        }

        const QStringList log = desktop->log();
        QVERIFY(log.size() >= 2);
        QCOMPARE(log.mid(log.size() - 2),
                 (QStringList{"beep", "message: Saving JPEG error : Cannot write " + file + ": " + reason}));
        QCOMPARE(log.size(), chosenInDialog ? 5 : 2);
        QVERIFY(host.saved.isEmpty());
        QCOMPARE(desktop->count(testsupport::Shown::Sound), 0);
        QCOMPARE(entriesIn(target), QStringList{}); // neither the print nor a temporary file
    }
};

QTEST_MAIN(TestCompositionWriteFailure)
#include "test_composition_write_failure.moc"
