// What else than a regular file may stand where the preference file belongs: a FIFO, a folder, a
// socket, symbolic links. Nothing there may hang start-up, be taken for preferences or be
// replaced at Quit, and Shift at launch removes only a preference file; a link to a regular file
// is a preference file like any other.

#include "settings/preferences.h"

#include "common/state/state.h"
#include "fake_desktop.h"
#include "helper_settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using settingstest::settingsSnapshot;

namespace {

const QString kPrefName = QStringLiteral("Kelvara prefs.plist");
const QByteArray kDefaultsXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>"
    "<DefaultSaveState>no</DefaultSaveState><SavePath>/pictures</SavePath>"
    "<AutoRotation>yes</AutoRotation><NoisePaper>no</NoisePaper><NoisePhoto>no</NoisePhoto>"
    "<AlertWindowSmall>no</AlertWindowSmall><ThumbRotation>40</ThumbRotation>"
    "<autoOpen>no</autoOpen><soundEffect>yes</soundEffect><VignettingValue>1</VignettingValue>"
    "<windPos>,,,</windPos><BlurEffect>yes</BlurEffect><FlashEffect>no</FlashEffect></root>";
const QByteArray kFlashOn = "<root><FlashEffect>yes</FlashEffect></root>";
const QString kSaveError = QStringLiteral("Error : Impossible to save preferences !!! (#2)");

// What stands at a path, its link not followed: "file", "folder", "fifo", "socket", "link to <x>"
// or "nothing".
QString kindAt(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
    if (S_ISREG(st.st_mode))
        return QStringLiteral("file");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    return S_ISSOCK(st.st_mode) ? QStringLiteral("socket") : QStringLiteral("other");
}

// The bytes of the regular file at path (links followed); a null array for anything else, which
// is never opened.
QByteArray regularFileBytes(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool makeSocket(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (size_t(native.size()) >= sizeof address.sun_path)
        return false;
    std::copy(native.begin(), native.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd); // the socket file stays
    return bound;
}

bool makeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Watches a FIFO while the code under test runs on this thread, so that a fault shows as a
// failure instead of a test that never ends. Opening a FIFO waits for the other end: a reader
// would wait in open() for a writer, a writer for a reader. The watch holds a reading end open
// from the start, so a writer never waits, and what it wrote stays in the FIFO for written().
// Readers it finds by opening the writing end without waiting, which succeeds only while
// someone else has the FIFO open for reading; that lets such a reader go on (it then reads an
// empty file) and is remembered.
class FifoWatch {
public:
    explicit FifoWatch(const QString& fifo) : m_path(QFile::encodeName(fifo))
    {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_readerSeen.store(true);
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~FifoWatch() { stop(); }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    // Whether anything but the watch opened the FIFO for reading, and stops watching.
    bool readerSeen()
    {
        stop();
        return m_readerSeen.load();
    }

private:
    void stop()
    {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
    }

    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_readerSeen{false};
    std::thread m_thread;
};

// Holds a FIFO's reading end open so that a writer cannot wait for one; written() is what came.
class FifoSink {
public:
    explicit FifoSink(const QString& fifo)
        : m_fd(::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~FifoSink()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FifoSink(const FifoSink&) = delete;
    FifoSink& operator=(const FifoSink&) = delete;
    bool isOpen() const { return m_fd >= 0; }
    QByteArray written() const
    {
        QByteArray all;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0)
            all.append(buffer, n);
        return all;
    }

private:
    int m_fd;
};

} // namespace

class TestPreferenceFileKinds : public QObject {
    Q_OBJECT

    settingstest::PrivateConfig m_private;
    QTemporaryDir m_elsewhere; // where links point
    QString prefPath() const { return m_private.path() + QLatin1Char('/') + kPrefName; }
    QString elsewhere(const char* name) const { return m_elsewhere.filePath(QLatin1String(name)); }

    // Puts the named kind of entry at the preference file's path. The FIFO involved, if any, in
    // `fifo`.
    bool makeEntry(const QString& kind, QString& fifo) const
    {
        const QString path = prefPath();
        if (kind == "file")
            return makeFile(path, kFlashOn);
        if (kind == "fifo")
            return makeFifo(fifo = path);
        if (kind == "folder")
            return QDir().mkdir(path) && makeFile(path + QStringLiteral("/kept"), "kept");
        if (kind == "socket")
            return makeSocket(path);
        if (kind == "link to a file")
            return makeFile(elsewhere("prefs.plist"), kFlashOn) && QFile::link(elsewhere("prefs.plist"), path);
        if (kind == "link to a fifo")
            return makeFifo(fifo = elsewhere("fifo")) && QFile::link(fifo, path);
        if (kind == "link to a folder")
            return QDir().mkdir(elsewhere("folder")) && makeFile(elsewhere("folder/kept"), "kept") &&
                   QFile::link(elsewhere("folder"), path);
        if (kind == "dangling link")
            return QFile::link(elsewhere("missing.plist"), path);
        return false;
    }

    QStringList elsewhereEntries() const
    {
        QStringList all;
        QDirIterator it(m_elsewhere.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            all.append(kindAt(path) + QStringLiteral(": ") + path);
        }
        all.sort();
        return all;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_private.isValid());
        QVERIFY(m_elsewhere.isValid());
    }

    void init()
    {
        QDir(m_private.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_private.path()));
        QVERIFY(QDir(m_elsewhere.path()).removeRecursively() && QDir().mkpath(m_elsewhere.path()));
        globals::g_prefname = kPrefName;
        preferences::setBeforeCommitHook({});
        globals::applySettingDefaults();
        globals::gSavePath = QStringLiteral("/pictures");
    }

    // A launch and its Quit: start-up reads, Quit writes.
    void launchAndQuit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("read");                // the file's setting is taken
        QTest::addColumn<QByteArray>("afterStart");    // the file at the path after start-up (null: none)
        QTest::addColumn<QStringList>("quitMessages"); // shown when the settings are written at Quit
        QTest::addColumn<QByteArray>("afterQuit");

        const QByteArray none;
        const QStringList error{kSaveError};
        QByteArray flashWritten = kDefaultsXml;
        flashWritten.replace("<FlashEffect>no", "<FlashEffect>yes");
        QTest::newRow("fifo") << "fifo" << false << none << error << none;
        QTest::newRow("fifo behind a link") << "link to a fifo" << false << none << error << none;
        QTest::newRow("folder") << "folder" << false << none << error << none;
        QTest::newRow("socket") << "socket" << false << none << error << none;
        // Kept in another folder (a synced one, say): read and written through the link.
        QTest::newRow("link to a file") << "link to a file" << true << kFlashOn << QStringList{} << flashWritten;
        // No file yet: start-up writes the defaults where the link points, as it would here.
        QTest::newRow("dangling link") << "dangling link" << false << kDefaultsXml << QStringList{} << kDefaultsXml;
    }
    void launchAndQuit()
    {
        QFETCH(QString, kind);
        QFETCH(bool, read);
        QFETCH(QByteArray, afterStart);
        QFETCH(QStringList, quitMessages);
        QFETCH(QByteArray, afterQuit);
        QString fifo;
        QVERIFY(makeEntry(kind, fifo));
        const QString before = kindAt(prefPath());
        testsupport::ScopedFakeDesktop desktop;

        QStringList expected = settingsSnapshot();
        if (read)
            expected.replaceInStrings(QStringLiteral("gFlash=false"), QStringLiteral("gFlash=true"));
        {
            std::optional<FifoWatch> watch;
            if (!fifo.isEmpty())
                watch.emplace(fifo);
            preferences::ReadPref();
            if (watch)
                QVERIFY2(!watch->readerSeen(), "the FIFO was opened for reading");
        }
        QCOMPARE(settingsSnapshot(), expected);
        QCOMPARE(desktop->messages(), QStringList{});
        QCOMPARE(kindAt(prefPath()), before);
        QCOMPARE(regularFileBytes(prefPath()), afterStart);

        {
            std::optional<FifoSink> sink;
            if (!fifo.isEmpty()) {
                sink.emplace(fifo);
                QVERIFY(sink->isOpen());
            }
            preferences::CreatePref();
            if (sink)
                QCOMPARE(sink->written(), QByteArray());
        }
        QCOMPARE(desktop->messages(), quitMessages);
        QCOMPARE(kindAt(prefPath()), before);
        QCOMPARE(regularFileBytes(prefPath()), afterQuit);
        if (!fifo.isEmpty())
            QCOMPARE(kindAt(fifo), QStringLiteral("fifo"));
    }

    // Shift held at launch: only a preference file goes, or a link to one (the link alone).
    void shiftAtLaunch_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::newRow("file") << "file" << true;
        QTest::newRow("link to a file") << "link to a file" << true;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("link to a folder") << "link to a folder" << false;
        QTest::newRow("fifo") << "fifo" << false;
        QTest::newRow("socket") << "socket" << false;
        QTest::newRow("dangling link") << "dangling link" << false;
    }
    void shiftAtLaunch()
    {
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QString fifo;
        QVERIFY(makeEntry(kind, fifo));
        const QString before = kindAt(prefPath());
        const QStringList linkedTo = elsewhereEntries();
        const QStringList inFolder = QDir(prefPath()).entryList(QDir::Files);
        preferences::DeletePref();
        QCOMPARE(kindAt(prefPath()), removed ? QStringLiteral("nothing") : before);
        QCOMPARE(elsewhereEntries(), linkedTo);
        QCOMPARE(QDir(prefPath()).entryList(QDir::Files), removed ? QStringList{} : inFolder);
    }
};

QTEST_GUILESS_MAIN(TestPreferenceFileKinds)
#include "test_preference_file_kinds.moc"
