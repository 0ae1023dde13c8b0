// Bundle resources: each accessor reads its own file from the bundle's Resources folder, keeps
// what it loaded, tries a failed picture again and a sound only once; the two tilt pictures get
// their mask resource drawn into their mask once.

#include "common/resources/resources.h"
#include "fake_desktop.h"
#include "platform/desktop/folder_item.h"
#include "platform/desktop/special_folders.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using Accessor = platform::Picture (*)();
// Registering the function-pointer type lets it be a QTest data column; addColumn and QFETCH need
// a known metatype.
Q_DECLARE_METATYPE(Accessor)

namespace {

// Writes a picture of one flat colour. Tests compare sizes exactly but colours only loosely, since
// JPEG is lossy.
bool writeJpeg(const QString& path, QSize size, QColor colour = Qt::white)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    return img.save(path, "jpg", 95);
}

// True only when the file opens and every byte is written. An empty array still creates an empty
// file, so callers skip the call when they want no file at all.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Left half black, right half white.
bool writeHalfMask(const QString& path, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The temporary QPainter is destroyed at the end of this statement, so painting has finished
    // before save. For a width of 29, columns 0 to 13 are black.
    QPainter(&img).fillRect(0, 0, size.width() / 2, size.height(), Qt::black);
    // Full quality keeps the black and white halves close to their true values, so the tests' gray
    // thresholds hold on both sides of the edge.
    return img.save(path, "jpg", 100);
}

} // namespace

// Each test function and data row starts with an empty Resources folder and an empty resource
// cache. A result kept by an earlier row therefore cannot answer for this one.
class TestResources : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the bundle's Resources folder, set once in initTestCase; every file the tests write
    // goes here.
    QString m_resources;

    QString file(const QString& name) const { return QDir(m_resources).filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString bundle = m_dir.filePath(QStringLiteral("Kelvara"));
        m_resources = bundle + QStringLiteral("/Resources");
        // Points the resource accessors at a bundle folder inside the temporary directory, so they
        // never read the real bundle.
        platform::setApplicationBundle(platform::FolderItem(bundle));
    }

    void init()
    {
        QDir(m_resources).removeRecursively();
        QVERIFY(QDir().mkpath(m_resources));
        // Without this reset, an accessor would return what an earlier test loaded, whatever is
        // now on disk.
        resources::resetResourceCache();
    }

    void cleanupTestCase()
    {
        resources::resetResourceCache();
        // Drops the cache and the bundle path before the temporary directory is removed, so
        // nothing keeps pointing into a deleted folder.
        platform::setApplicationBundle({});
    }

    void eachAccessorReadsItsFile_data()
    {
        QTest::addColumn<Accessor>("accessor");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("splashScreen1") << &resources::splashScreen1 << "splashScreen1.jpg";
        QTest::newRow("splashScreenmask") << &resources::splashScreenmask << "splashScreen-mask.jpg";
        QTest::newRow("zorvikicone256") << &resources::zorvikicone256 << "zorvik-icone256.jpg";
        QTest::newRow("zorvikicone256mask") << &resources::zorvikicone256mask << "zorvik-icone256-mask.jpg";
        QTest::newRow("vexaZonemessage") << &resources::vexaZonemessage << "vexaZone-message.jpg";
        QTest::newRow("vexaZone00") << &resources::vexaZone00 << "vexaZone-00.jpg";
        QTest::newRow("vexaZone01") << &resources::vexaZone01 << "vexaZone-01.jpg";
        QTest::newRow("vexaZone02") << &resources::vexaZone02 << "vexaZone-02.jpg";
        QTest::newRow("vexaZone03") << &resources::vexaZone03 << "vexaZone-03.jpg";
        QTest::newRow("vexaZone04") << &resources::vexaZone04 << "vexaZone-04.jpg";
        QTest::newRow("vexaZone05") << &resources::vexaZone05 << "vexaZone-05.jpg";
        QTest::newRow("vexaZone06") << &resources::vexaZone06 << "vexaZone-06.jpg";
        QTest::newRow("vexaZone07") << &resources::vexaZone07 << "vexaZone-07.jpg";
        QTest::newRow("thumbrotation") << &resources::thumbrotation << "thumbrotation.jpg";
        QTest::newRow("thumbrotationmask") << &resources::thumbrotationmask << "thumbrotationmask.jpg";
        QTest::newRow("thumbrotationhigh") << &resources::thumbrotationhigh << "thumbrotation-high.jpg";
        QTest::newRow("thumbrotationhighmask") << &resources::thumbrotationhighmask << "thumbrotation-highmask.jpg";
        QTest::newRow("noisesNB") << &resources::noisesNB << "noisesNB.jpg";
        QTest::newRow("croixmask") << &resources::croixmask << "croix-mask.jpg";
    }

    // Every picture file at once, each of its own size: an accessor reading another's file shows.
    void eachAccessorReadsItsFile()
    {
        QFETCH(Accessor, accessor);
        QFETCH(QString, fileName);
        // This first call fails because there is no file. The later call succeeds only because a
        // failed picture is tried again.
        QVERIFY(accessor().isNull()); // nothing there yet

        const QStringList all{"splashScreen1.jpg",
                              "splashScreen-mask.jpg",
                              "zorvik-icone256.jpg",
                              "zorvik-icone256-mask.jpg",
                              "vexaZone-message.jpg",
                              "vexaZone-00.jpg",
                              "vexaZone-01.jpg",
                              "vexaZone-02.jpg",
                              "vexaZone-03.jpg",
                              "vexaZone-04.jpg",
                              "vexaZone-05.jpg",
                              "vexaZone-06.jpg",
                              "vexaZone-07.jpg",
                              "thumbrotation.jpg",
                              "thumbrotationmask.jpg",
                              "thumbrotation-high.jpg",
                              "thumbrotation-highmask.jpg",
                              "noisesNB.jpg",
                              "croix-mask.jpg"};
        // File i gets a width of 10 + i, so every file's width is unique. For example,
        // vexaZone-00.jpg at index 5 is 15×20, and its accessor must return width 15.
        for (int i = 0; i < all.size(); ++i)
            QVERIFY(writeJpeg(file(all[i]), QSize(10 + i, 20)));
        const platform::Picture picture = accessor();
        QVERIFY(!picture.isNull());
        // The expected width is found from the file name's index, so a wrong file shows up as a
        // wrong width.
        QCOMPARE(picture.size(), QSize(10 + int(all.indexOf(fileName)), 20));
    }

    void loadedOnceAndKept()
    {
        QVERIFY(writeJpeg(file(QStringLiteral("splashScreen1.jpg")), QSize(70, 25)));
        const platform::Picture first = resources::splashScreen1();
        QVERIFY(!first.isNull());
        // Gone from disk: the kept picture is returned, the very same one.
        QVERIFY(QFile::remove(file(QStringLiteral("splashScreen1.jpg"))));
        const platform::Picture second = resources::splashScreen1();
        // An equal cacheKey means the same QImage data is returned. A fresh read would fail, since
        // the file is gone.
        QCOMPARE(second.image.cacheKey(), first.image.cacheKey());
    }

    void failedPictureTriedAgain_data()
    {
        // An empty array means no file is written, which tests the missing case.
        QTest::addColumn<QByteArray>("firstContents"); // empty: no file
        QTest::newRow("missing at first") << QByteArray();
        QTest::newRow("undecodable at first") << QByteArray("this is not a JPEG");
    }

    void failedPictureTriedAgain()
    {
        QFETCH(QByteArray, firstContents);
        const QString path = file(QStringLiteral("noisesNB.jpg"));
        if (!firstContents.isEmpty())
            QVERIFY(writeBytes(path, firstContents));
        QVERIFY(resources::noisesNB().isNull());
        // A second failed call stays null too, so repeated failures leave nothing behind that
        // would stop the later success.
        QVERIFY(resources::noisesNB().isNull());
        // The result is not checked: in the missing row there is no file to remove.
        QFile::remove(path);
        QVERIFY(writeJpeg(path, QSize(35, 42)));
        QCOMPARE(resources::noisesNB().size(), QSize(35, 42));
    }

    void noResourcesFolder()
    {
        QVERIFY(QDir(m_resources).removeRecursively());
        QVERIFY(resources::croixmask().isNull());
        // With no folder at all, a picture accessor and a sound accessor both return null instead
        // of failing.
        QVERIFY(resources::sonzorvik().isNull());
    }

    void tiltPicturesGetTheirMask_data()
    {
        QTest::addColumn<Accessor>("accessor");
        QTest::addColumn<QString>("pictureFile");
        QTest::addColumn<QString>("maskFile");
        QTest::addColumn<QSize>("size");
        // For 29×31 the mask's black half covers columns 0 to 13. The checks read row 15 at column
        // 2 (black) and column 26 (white).
        QTest::newRow("thumbrotation") << &resources::thumbrotation << "thumbrotation.jpg"
                                       << "thumbrotationmask.jpg" << QSize(29, 31);
        QTest::newRow("thumbrotationhigh") << &resources::thumbrotationhigh << "thumbrotation-high.jpg"
                                           << "thumbrotation-highmask.jpg" << QSize(56, 43);
    }

    void tiltPicturesGetTheirMask()
    {
        QFETCH(Accessor, accessor);
        QFETCH(QString, pictureFile);
        QFETCH(QString, maskFile);
        QFETCH(QSize, size);
        QVERIFY(writeJpeg(file(pictureFile), size, Qt::red));
        QVERIFY(writeHalfMask(file(maskFile), size));

        const platform::Picture first = accessor();
        QVERIFY(first.hasMask());
        QCOMPARE(first.mask.size(), size);
        const int y = size.height() / 2;
        // The thresholds leave room for JPEG error near pure black and pure white.
        QVERIFY(qGray(first.mask.pixel(2, y)) < 16);                 // black: shows
        QVERIFY(qGray(first.mask.pixel(size.width() - 3, y)) > 239); // white: hides

        // Drawn once: later calls give the same masked picture, untouched.
        QVERIFY(writeJpeg(file(maskFile), size, Qt::black));
        const platform::Picture second = accessor();
        QCOMPARE(second.image.cacheKey(), first.image.cacheKey());
        QCOMPARE(second.mask.cacheKey(), first.mask.cacheKey());
        QVERIFY(qGray(second.mask.pixel(size.width() - 3, y)) > 239);
    }

    void tiltPictureWithoutMaskResource()
    {
        QVERIFY(writeJpeg(file(QStringLiteral("thumbrotation.jpg")), QSize(29, 31)));
        const platform::Picture picture = resources::thumbrotation();
        QVERIFY(!picture.isNull());
        // The mask is created, all showing, and nothing is drawn into it.
        QVERIFY(picture.hasMask());
        // A gray of exactly 0 means the created mask is fully black, so the whole picture shows.
        QCOMPARE(qGray(picture.mask.pixel(20, 15)), 0);
    }

    void soundTriedOncePerRun()
    {
        QVERIFY(resources::sonzorvik().isNull());
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_SOURCE_DIR "/assets/sounds/son-zorvik.mp3"),
                            file(QStringLiteral("son-zorvik.mp3"))));
        // Unlike a picture, a sound's failure is kept: copying the file in afterwards does not
        // make it available.
        QVERIFY(resources::sonzorvik().isNull()); // still unavailable: it was tried

        // bonus-2 is there from the start and stays even when the file goes.
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_SOURCE_DIR "/assets/sounds/bonus-2.mp3"),
                            file(QStringLiteral("bonus-2.mp3"))));
        // Copied before the first call, so this sound loads on its first try.
        const platform::Sound chime = resources::bonus2();
        QVERIFY(!chime.isNull());
        QCOMPARE(chime.path, file(QStringLiteral("bonus-2.mp3")));
        QVERIFY(QFile::remove(file(QStringLiteral("bonus-2.mp3"))));
        // The path is the kept one, even though the file has been removed.
        QCOMPARE(resources::bonus2().path, chime.path);
    }

    void soundMustLookLikeMp3_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodable");
        // Only these few leading bytes are written, so the accessor accepts or refuses a file from
        // its start alone. The explicit lengths here and in the WAV row are needed because the
        // literals contain zero bytes.
        QTest::newRow("ID3 tag") << QByteArray("ID3\x04\x00\x00\x00\x00\x00\x00", 10) << true;
        QTest::newRow("MPEG-1 layer III frame") << QByteArray::fromHex("FFFB9064000000") << true;
        QTest::newRow("MPEG-2 layer III frame") << QByteArray::fromHex("FFF3900000") << true;
        QTest::newRow("reserved version") << QByteArray::fromHex("FFEB900000") << false;
        QTest::newRow("reserved layer") << QByteArray::fromHex("FFF9900000") << false;
        QTest::newRow("WAV") << QByteArray("RIFF\x24\x00\x00\x00WAVE", 12) << false;
        QTest::newRow("one byte") << QByteArray::fromHex("FF") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void soundMustLookLikeMp3()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodable);
        // init runs before each row, so bonus2 reads this row's bytes rather than a result kept
        // from an earlier row.
        QVERIFY(writeBytes(file(QStringLiteral("bonus-2.mp3")), bytes));
        QCOMPARE(!resources::bonus2().isNull(), decodable);
    }

    void soundPlaysThroughTheDesktop()
    {
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_SOURCE_DIR "/assets/sounds/son-zorvik.mp3"),
                            file(QStringLiteral("son-zorvik.mp3"))));
        testsupport::ScopedFakeDesktop fake;
        platform::Sound sound = resources::sonzorvik();
        // The volume set on this copy is what the desktop receives; the fake records the path as
        // text, along with the volume.
        sound.volume = 60;
        sound.play();
        QCOMPARE(fake->count(testsupport::Shown::Sound), 1);
        QCOMPARE(fake->shown.back().text, file(QStringLiteral("son-zorvik.mp3")));
        QCOMPARE(fake->shown.back().volume, 60);

        // A default Sound is null; play must record nothing, so the count stays at 1.
        platform::Sound{}.play(); // no sound: nothing to play
        QCOMPARE(fake->count(testsupport::Shown::Sound), 1);
    }

    void finderToFront_data()
    {
        QTest::addColumn<QVariantList>("params");
        QTest::newRow("no parameters") << QVariantList{};
        QTest::newRow("an integer, then a text") << QVariantList{3, QStringLiteral("text")};
    }

    void finderToFront()
    {
        QFETCH(QVariantList, params);
        // Both rows expect "ok", whatever parameters are passed.
        QCOMPARE(resources::FinderToFront(params), QStringLiteral("ok"));
    }
};

QTEST_MAIN(TestResources)
#include "test_resources.moc"
