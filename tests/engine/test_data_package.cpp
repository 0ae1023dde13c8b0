// The data package: its reader against packages built here, the lookup beside the bundle (and in
// the working folder for debug builds), the writer, the start-up load with its messages, and the
// inputs that once failed its fuzz target.

#include "common/state/state.h"
#include "engine/data_package.h"
#include "fake_desktop.h"
#include "image_bytes.h"
#include "package_round_trip.h"
#include "platform/desktop/folder_item.h"
#include "platform/desktop/special_folders.h"
#include "regression_inputs.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <limits>

using datasPackager::Entry;

namespace {

// Raw package pieces, so the tests can also build packages the writer would refuse.
QByteArray int32(qint32 v)
{
    // Counts are written as four big-endian bytes, which is how the reader takes them after the
    // magic.
    QByteArray b(4, 0);
    qToBigEndian(v, b.data());
    return b;
}

// Lays out one entry the way the reader takes it: an 8-byte big-endian value length, one
// key-length byte, the Base64 form of the name, then the value. The default of -1000 means the
// real key length is used. Any other value is written as given, so a row can state a key length
// that does not match the key, as the 0x80 row does.
QByteArray rawEntry(const QByteArray& name, const QByteArray& value, quint64 valueLength, int keyLength = -1000)
{
    const QByteArray key = name.toBase64();
    QByteArray b(8, 0);
    qToBigEndian(valueLength, b.data());
    // char() keeps only the low byte, so 0x80 is stored as a byte that the reader sees as a
    // negative length.
    b.append(char(keyLength == -1000 ? key.size() : keyLength));
    b.append(key);
    b.append(value);
    return b;
}

// The usual case, where the declared length equals the value's true size.
QByteArray rawEntry(const QByteArray& name, const QByteArray& value)
{
    return rawEntry(name, value, quint64(value.size()));
}

// Eight bytes: the four-byte magic followed by the entry count. Passing another magic builds the
// unreadable cases.
QByteArray header(qint32 count, const char* magic = "DTCC")
{
    return QByteArray(magic, 4) + int32(count);
}

// Flattens a dictionary into "name=value" strings in its iteration order. Names are lower-cased,
// so a key stored as "MODEL-04.PNG" compares like "model-04.png". The reader rows list entries in
// name order whatever their order in the file, so they rely on the dictionary iterating by key.
QStringList describe(const datasPackager::Dictionary& dict)
{
    QStringList out;
    for (auto it = dict.cbegin(); it != dict.cend(); ++it)
        out << it.key().text.toLower() + QLatin1Char('=') + QString::fromLatin1(it.value());
    return out;
}

// A real, half-transparent PNG of the given size, so the start-up tests can check the size of the
// decoded frame and vignetting.
QByteArray pngOfSize(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(qRgba(10, 20, 30, 128));
    return testsupport::encodedImage(img, "PNG");
}

// True only when the file opened and every byte was written. An empty array writes an empty file
// and still succeeds, which the zero-length prefix relies on.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Every test starts from init's state: the bundle set to m_bundle, no package file and the
// engine's globals reset. Each test writes m_package itself when it needs a package.
class TestDataPackage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_bundle;  // <tmp>/Kelvara, whose parent holds "datas"
    QString m_package; // <tmp>/datas

private slots:
    // The package sits beside the bundle folder, not inside it, which is where extractFiles looks
    // for a bundle without debug in its name (see packageLookup).
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_bundle = m_dir.filePath(QStringLiteral("Kelvara"));
        QVERIFY(QDir().mkpath(m_bundle));
        m_package = m_dir.filePath(QStringLiteral("datas"));
    }

    // Runs before every test function and every data row, so no package, bundle or global state
    // carries over from one case to the next. requestQuit is cleared because prepareVexaEngine
    // installs a hook that captures one of its locals.
    void init()
    {
        platform::setApplicationBundle(platform::FolderItem(m_bundle));
        // A folder at this path would survive this call, which is why packageIsAFolder removes its
        // own.
        QFile::remove(m_package);
        vexaGlobal::reset();
        resetModuleState();
        shellHooks::requestQuit = nullptr;
    }

    // Leaves no bundle pointing into the temporary folder, which is deleted along with m_dir.
    void cleanupTestCase()
    {
        platform::setApplicationBundle({});
        vexaGlobal::reset();
        resetModuleState();
    }

    // Each row gives raw bytes, whether extractFiles calls them readable, and the entries kept. A
    // readable package may still keep only its leading complete entries: reading stops at the
    // first entry that is cut short or out of range and keeps what came before it.
    void reader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("entries");

        const QByteArray a = rawEntry("model-04.png", "A");
        const QByteArray b = rawEntry("vignettage-01.png", "BB");
        const QByteArray c = rawEntry("readme.txt", "CCC");
        QTest::newRow("count 0") << header(0) << true << QStringList{};
        // A negative count reads no entries, yet the package still counts as readable.
        QTest::newRow("negative count") << header(-3) + a << true << QStringList{};
        QTest::newRow("two entries") << header(2) + a + b << true
                                     << QStringList{"model-04.png=A", "vignettage-01.png=BB"};
        // Names beyond the engine's two are kept. The expected list is in name order even though
        // the file holds a, c, b.
        QTest::newRow("extra entries kept")
            << header(3) + a + c + b << true << QStringList{"model-04.png=A", "readme.txt=CCC", "vignettage-01.png=BB"};
        QTest::newRow("duplicate: the last wins") << header(3) + a + b + rawEntry("model-04.png", "second") << true
                                                  << QStringList{"model-04.png=second", "vignettage-01.png=BB"};
        // Lookup ignores case, so the upper-case name replaces the first entry instead of adding a
        // second one.
        QTest::newRow("names ignore case")
            << header(2) + a + rawEntry("MODEL-04.PNG", "upper") << true << QStringList{"model-04.png=upper"};
        // An empty name has an empty Base64 form, so its key-length byte is 0.
        QTest::newRow("empty name and value") << header(1) + rawEntry("", "") << true << QStringList{"="};
        QTest::newRow("bytes after the last entry ignored")
            << header(1) + a + "trailing junk" << true << QStringList{"model-04.png=A"};
        QTest::newRow("magic ignores case") << header(1, "dtcc") + a << true << QStringList{"model-04.png=A"};
        QTest::newRow("wrong magic") << header(1, "DTCX") + a << false << QStringList{};
        QTest::newRow("empty file") << QByteArray() << false << QStringList{};
        // The count says 5 but only two entries follow, so the end of the data stops reading, not
        // the count.
        QTest::newRow("count promises more than there is")
            << header(5) + a + b << true << QStringList{"model-04.png=A", "vignettage-01.png=BB"};
        // A count of 2^31 - 1 with nothing after the header must return at once, with no entries.
        QTest::newRow("huge count, no entries") << header(std::numeric_limits<qint32>::max()) << true << QStringList{};
        // 0x80 in the key-length byte reads as a negative length. Reading stops there, so b is
        // dropped even though it is complete.
        QTest::newRow("negative key length stops")
            << header(3) + a + rawEntry("x", "y", 1, 0x80) + b << true << QStringList{"model-04.png=A"};
        // The low 32 bits, the only ones that count (next row), are 0x80000000, which is no
        // positive signed 32-bit length. Reading ends before x and drops b.
        QTest::newRow("value length of 2^31 or more stops")
            << header(3) + a + rawEntry("x", "y", 0x80000000ull) + b << true << QStringList{"model-04.png=A"};
        // The high word 5 is ignored, so the length reads as 3, exactly the size of "xyz", and the
        // entry is whole.
        QTest::newRow("only the low 32 bits of the value length count")
            << header(1) + rawEntry("model-04.png", "xyz", 0x0000000500000003ull) << true
            << QStringList{"model-04.png=xyz"};
        // 0x7FFFFFFF is a valid length but far beyond the five bytes present, so the entry is
        // dropped and a stays alone.
        QTest::newRow("value length past the end")
            << header(2) + a + rawEntry("big", "short", 0x7FFFFFFFull) << true << QStringList{"model-04.png=A"};
    }

    // The same bytes go through both the file reader and the in-memory parser. The file reader
    // leaves a dictionary even when it reports failure, while parsePackage returns nothing for
    // unreadable bytes.
    void reader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        QFETCH(QStringList, entries);
        QVERIFY(writeFile(m_package, bytes));
        QCOMPARE(datasPackager::extractFiles(), readable);
        QVERIFY(datasPackager::datasDict.has_value());
        QCOMPARE(describe(*datasPackager::datasDict), entries);

        // The in-memory parser follows the same rules.
        const auto parsed = datasPackager::parsePackage(bytes);
        QCOMPARE(parsed.has_value(), readable);
        if (parsed)
            QCOMPARE(describe(*parsed), entries);
    }

    // Every prefix of a package: below the magic it is unreadable; from there on it keeps
    // exactly the entries that are complete, and never reads on or loops.
    void truncatedAtEveryLength()
    {
        // The last of the three entries has an empty value, so the prefix that completes it holds
        // no value bytes for it at all.
        const std::vector<Entry> entries{{QStringLiteral("model-04.png"), QByteArray("frame bytes")},
                                         {QStringLiteral("vignettage-01.png"), QByteArray("vignetting")},
                                         {QStringLiteral("empty"), QByteArray()}};
        const auto full = datasPackager::encodePackage(entries);
        QVERIFY(full);
        std::vector<qsizetype> ends; // where each entry's bytes end
        // After the 8-byte header, each entry takes 9 bytes (8 for the length, 1 for the key
        // length) plus the Base64 name and the value. "model-04.png" has 12 characters, 16 in
        // Base64, and an 11-byte value: 9 + 16 + 11 = 36, so the first entry ends at 44. The
        // second ends at 87 and the empty one at 104.
        qsizetype pos = 8;
        for (const auto& [name, value] : entries) {
            pos += 9 + name.toLatin1().toBase64().size() + value.size();
            ends.push_back(pos);
        }
        // Confirms that the writer uses exactly this layout, so the ends above are the true cut
        // points.
        QCOMPARE(pos, full->size());

        for (qsizetype length = 0; length <= full->size(); ++length) {
            const QByteArray prefix = full->left(length);
            QStringList expected;
            for (size_t i = 0; i < entries.size(); ++i)
                if (ends[i] <= length)
                    expected << entries[i].first + QLatin1Char('=') + QString::fromLatin1(entries[i].second);
            expected.sort();

            const auto parsed = datasPackager::parsePackage(prefix);
            // The four magic bytes alone make a prefix readable. Lengths 4 to 7, where the count
            // is cut short, still parse and hold no entries.
            QVERIFY2(parsed.has_value() == (length >= 4), qPrintable(QString::number(length)));
            QVERIFY(writeFile(m_package, prefix));
            QCOMPARE(datasPackager::extractFiles(), length >= 4);
            // Both sides are sorted, so the comparison does not depend on the dictionary's order.
            QStringList got = describe(*datasPackager::datasDict);
            got.sort();
            QVERIFY2(got == expected, qPrintable(QStringLiteral("length %1: %2").arg(length).arg(got.join(u','))));
            if (parsed) {
                QStringList inMemory = describe(*parsed);
                inMemory.sort();
                QCOMPARE(inMemory, expected);
            }
        }
    }

    void noPackage()
    {
        // init removed the package, so there is nothing to read.
        QVERIFY(!datasPackager::extractFiles());
        QVERIFY(datasPackager::datasDict.has_value()); // init ran anyway
        QVERIFY(datasPackager::datasDict->isEmpty());

        // A bundle under a folder that does not exist also reports failure.
        platform::setApplicationBundle(platform::FolderItem(m_dir.filePath(QStringLiteral("nowhere/Kelvara"))));
        QVERIFY(!datasPackager::extractFiles());
    }

    // A folder at the package path exists but cannot be read as a package. It is removed at the
    // end because init's QFile::remove deletes only files, and later writes to this path would
    // fail.
    void packageIsAFolder()
    {
        QVERIFY(QDir().mkpath(m_package));
        QVERIFY(!datasPackager::extractFiles());
        QVERIFY(QDir(m_package).removeRecursively());
    }

    // A bundle name containing "debug" in any case, even inside a word, makes the lookup read
    // "datas" from the working folder instead of the one beside the bundle.
    void packageLookup_data()
    {
        QTest::addColumn<QString>("bundleName");
        QTest::addColumn<bool>("fromWorkingFolder");
        QTest::newRow("release bundle") << "Kelvara" << false;
        QTest::newRow("Debug in the name") << "Kelvara Debug" << true;
        QTest::newRow("debug in lower case") << "kelvara-debug" << true;
        QTest::newRow("DEBUG inside a word") << "KelvaraDEBUGbuild" << true;
    }

    // Two packages that differ only in the value of "where" show which one was read. The working
    // folder is restored right after the read and before any check, so a failing check cannot
    // leave later tests inside a folder that QTemporaryDir deletes.
    void packageLookup()
    {
        QFETCH(QString, bundleName);
        QFETCH(bool, fromWorkingFolder);
        QTemporaryDir work;
        // Created under m_dir, so its parent holds m_package just like the release bundle's parent
        // does.
        const QString bundle = m_dir.filePath(bundleName);
        QVERIFY(QDir().mkpath(bundle));
        const auto besideBundle = datasPackager::encodePackage({{QStringLiteral("where"), QByteArray("beside")}});
        const auto inWorkFolder = datasPackager::encodePackage({{QStringLiteral("where"), QByteArray("working")}});
        QVERIFY(writeFile(m_package, *besideBundle));
        QVERIFY(writeFile(QDir(work.path()).filePath(QStringLiteral("datas")), *inWorkFolder));

        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        platform::setApplicationBundle(platform::FolderItem(bundle));
        const bool ok = datasPackager::extractFiles();
        QDir::setCurrent(previous);

        QVERIFY(ok);
        QCOMPARE(datasPackager::datasDict->value({QStringLiteral("where")}),
                 QByteArray(fromWorkingFolder ? "working" : "beside"));
    }

    void writerRoundTrip()
    {
        // The first value is a real PNG and the second is 300 bytes of 0xFF, so bytes above 0x7F
        // must come back unchanged.
        const std::vector<Entry> entries{{QStringLiteral("model-04.png"), pngOfSize(4, 5)},
                                         {QStringLiteral("b"), QByteArray(300, '\xFF')}};
        QVERIFY(datasPackager::writePackage(m_package, entries));
        QVERIFY(datasPackager::extractFiles());
        QCOMPARE(datasPackager::datasDict->size(), 2);
        QCOMPARE(datasPackager::datasDict->value({QStringLiteral("model-04.png")}), entries[0].second);
        QCOMPARE(datasPackager::datasDict->value({QStringLiteral("b")}), entries[1].second);

        QFile f(m_package);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file starts with the upper-case magic "DTCC" and the count 2, and the first entry is
        // written first. Its value length takes 8 big-endian bytes, and its key-length byte, read
        // as signed, equals the 16-character Base64 form of "model-04.png".
        QCOMPARE(f.read(8), header(2));
        QByteArray length(8, 0);
        qToBigEndian(quint64(entries[0].second.size()), length.data());
        QCOMPARE(f.read(8), length);
        QCOMPARE(int(qint8(f.read(1).at(0))), QByteArray("model-04.png").toBase64().size());
    }

    void writerRefusesWhatTheFormatCannotHold()
    {
        // A name whose Base64 form is longer than 127 characters.
        QVERIFY(!datasPackager::encodePackage({{QString(94, QLatin1Char('n')), QByteArray("v")}}));
        // Base64 turns every 3 bytes into 4 characters: 93 characters give 31 groups, or 124
        // characters, which fits. 94 give 32 groups, or 128, one more than a signed key-length
        // byte can hold.
        QVERIFY(datasPackager::encodePackage({{QString(93, QLatin1Char('n')), QByteArray("v")}}));
        QVERIFY(!datasPackager::writePackage(m_package, {{QString(94, QLatin1Char('n')), QByteArray("v")}}));
        // A refused write creates no file, not even an empty one.
        QVERIFY(!QFile::exists(m_package));
    }

    // Each row gives the package (empty means none is written, since init removed it), the
    // messages shown in order, and the sizes of the decoded frame and vignetting. A missing
    // picture has size 0 x 0.
    void prepareVexaEngine_data()
    {
        QTest::addColumn<QByteArray>("package"); // empty: no file at all
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("vignetting");

        const QString install = QStringLiteral("Error during opening datas. Please make a new installation.");
        const QString noFrame = QStringLiteral("ERROR : mask picture file #1 missing - 1");
        const QString noVignetting = QStringLiteral("ERROR : effect picture file #1 missing - 1");
        const QByteArray frame = rawEntry("model-04.png", pngOfSize(14, 17));
        const QByteArray vignetting = rawEntry("vignettage-01.png", pngOfSize(7, 9));

        QTest::newRow("complete") << header(2) + frame + vignetting << QStringList{} << QSize(14, 17) << QSize(7, 9);
        QTest::newRow("no package") << QByteArray() << QStringList{install, noFrame, noVignetting} << QSize(0, 0)
                                    << QSize(0, 0);
        QTest::newRow("wrong magic") << header(2, "XXXX") + frame + vignetting
                                     << QStringList{install, noFrame, noVignetting} << QSize(0, 0) << QSize(0, 0);
        // Readable but with no entries: no install message and no quit, only the two
        // missing-picture messages.
        QTest::newRow("count 0") << header(0) << QStringList{noFrame, noVignetting} << QSize(0, 0) << QSize(0, 0);
        QTest::newRow("no vignetting") << header(1) + frame << QStringList{noVignetting} << QSize(14, 17)
                                       << QSize(0, 0);
        QTest::newRow("no frame") << header(1) + vignetting << QStringList{noFrame} << QSize(0, 0) << QSize(7, 9);
        // Entries are read in file order and the duplicate replaces the first frame, so the frame
        // is 3 x 2.
        QTest::newRow("the later frame wins")
            << header(3) + frame + vignetting + rawEntry("model-04.png", pngOfSize(3, 2)) << QStringList{}
            << QSize(3, 2) << QSize(7, 9);
        QTest::newRow("extra entries, silently")
            << header(3) + rawEntry("x", "y") + frame + vignetting << QStringList{} << QSize(14, 17) << QSize(7, 9);
        // An entry that is present but does not decode gives an empty frame and, unlike a missing
        // entry, no message.
        QTest::newRow("bytes that are no PNG, silently")
            << header(2) + rawEntry("model-04.png", "not a png") + vignetting << QStringList{} << QSize(0, 0)
            << QSize(7, 9);
    }

    void prepareVexaEngine()
    {
        QFETCH(QByteArray, package);
        QFETCH(QStringList, messages);
        QFETCH(QSize, frame);
        QFETCH(QSize, vignetting);
        if (!package.isEmpty())
            QVERIFY(writeFile(m_package, package));

        testsupport::ScopedFakeDesktop fake;
        QStringList order;
        // Each shown message is recorded with a prefix when gQuitNow was already set at the moment
        // it appeared. The quit hook records its own call, so order captures how the two
        // interleave.
        fake->onShown = [&order](const testsupport::Shown& s) {
            order << (globals::gQuitNow ? QStringLiteral("quit flag set, ") : QString()) + s.text;
        };
        shellHooks::requestQuit = [&order] { order << QStringLiteral("quit requested"); };

        vexaGlobal::prepareVexaEngine();
        // Cleared at once because the hook captures order, a local of this function.
        shellHooks::requestQuit = nullptr;

        // An unreadable package is recognised by its first message. messages.value(0) gives an
        // empty string for rows with no messages.
        const bool unreadable = messages.value(0).startsWith(QLatin1String("Error during opening datas"));
        QStringList expected;
        // For an unreadable package the quit flag is already set when the first message appears,
        // and the quit request comes right after that message, before the missing-picture ones.
        // For "no package": the flagged install message, "quit requested", then the two flagged
        // missing messages.
        for (int i = 0; i < messages.size(); ++i) {
            expected << (unreadable ? QStringLiteral("quit flag set, ") : QString()) + messages[i];
            if (unreadable && i == 0)
                expected << QStringLiteral("quit requested");
        }
        QCOMPARE(order, expected);
        QCOMPARE(globals::gQuitNow, unreadable);
        QCOMPARE(fake->messages(), messages);
        QCOMPARE(vexaGlobal::gVexaMask.rgba.size(), frame);
        QCOMPARE(vexaGlobal::gVexaVignettage.rgba.size(), vignetting);
        // The raw bytes are gone; the dictionary stays.
        QVERIFY(datasPackager::datasDict.has_value());
        QVERIFY(datasPackager::datasDict->isEmpty());
    }

    // Every input that ever failed the package fuzz target, through the target's own check.
    void fuzzRegressions_data()
    {
        // Rows come from the regressions folder in the source tree; the macro and the path join
        // into one string literal.
        testsupport::addRegressionRows(QStringLiteral(KELVARA_SOURCE_DIR "/tests/engine/regressions"));
    }
    void fuzzRegressions()
    {
        // Each stored input goes through the same check the fuzz target makes, and
        // packageroundtrip::fault decides what counts as a failure.
        testsupport::replayRegression([](const QByteArray& input) { return packageroundtrip::fault(input); });
    }

    void entryNames()
    {
        // These are the names the engine looks up, and they match those the start-up rows write;
        // with any other names those rows would report missing pictures.
        QCOMPARE(vexaGlobal::fichierVexa, QStringLiteral("model-04.png"));
        QCOMPARE(vexaGlobal::fichierVignettage, QStringLiteral("vignettage-01.png"));
    }

    void cleanEmptiesButKeeps()
    {
        // clean keeps the dictionary allocated, so code that dereferences datasDict after the raw
        // bytes are gone still finds an empty one.
        datasPackager::init();
        datasPackager::datasDict->insert({QStringLiteral("a")}, "b");
        datasPackager::clean();
        QVERIFY(datasPackager::datasDict.has_value());
        QVERIFY(datasPackager::datasDict->isEmpty());
    }
};

// Creates the application object and runs each private slot with its data rows; the moc include is
// needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestDataPackage)
#include "test_data_package.moc"
