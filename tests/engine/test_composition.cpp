// The composed print as it is written: its pixels read back from the JPEG file (development,
// vignetting, tint, blur, frame, stripes), its density, quality and size, and what a save does
// beside the file (frames, sound, opening, a missing picture, the exporter's reports).

#include "test_composition_fixture.h"

#include "common/resources/resources.h"
#include "engine/jpeg_exporter_event.h"
#include "fake_desktop.h"
#include "platform/desktop/special_folders.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

using fixture::TestHost;

namespace {

constexpr QRgb kPhotoColour = qRgb(200, 100, 50);
// Per-channel tint amounts, set on the prepared print in developmentAndVignetting only.
constexpr double kTintR = 0.5, kTintG = -0.2, kTintB = 0.4;

// The photo's colour after the tint: c' = 128 + (c - 128)(1 + x).
double tinted(int c, double x)
{
    // For kPhotoColour this gives red 128 + 72 × 1.5 = 236, green 128 − 28 × 0.8 = 105.6 and blue
    // 128 − 78 × 1.4 = 18.8, which is the colour at level 400.
    return std::clamp(128.0 + (c - 128) * (1.0 + x), 0.0, 255.0);
}

// What the photo window shows at a level over a vignetting grey, channel by channel, with the
// vignetting brightness b.
QRgb expectedWindow(double level, double b, int vignettingGrey)
{
    // t mixes the tinted photo with the paper colour (142, 94, 29), and cover darkens the result
    // by the vignetting mask. At level 400, grey 255 and b 0: mask 0, cover 1, t 1, so the window
    // is the tinted photo. At level 0, b is −255, the mask clamps to 0 and the window is plain
    // paper.
    const double t = level / 400.0;
    const double mask = std::clamp(255.0 - vignettingGrey + b, 0.0, 255.0);
    const double cover = (255.0 - mask) / 255.0;
    auto channel = [&](double photo, int paper) { return int(std::lround((photo * t + paper * (1 - t)) * cover)); };
    return qRgb(channel(tinted(qRed(kPhotoColour), kTintR), 142), channel(tinted(qGreen(kPhotoColour), kTintG), 94),
                channel(tinted(qBlue(kPhotoColour), kTintB), 29));
}

// The stripe texture of these tests: white with one black block in its top-left, so each of the
// six transforms puts the block somewhere else.
constexpr int kNoiseSize = 200;
// The black block in the texture's top-left: 100 wide and 50 high, in a 200-pixel square.
const QRect kNoiseBlock(0, 0, 100, 50);

QRect transformedBlock(int k)
{
    // k comes from a draw in 0 to 5; 5, like any other value, leaves the block where it is.
    // Example: a quarter turn counter-clockwise moves the 100 × 50 block from the top-left to the
    // left edge at y 100, now 50 × 100.
    switch (k) {
    case 0:
        return {0, 100, 50, 100}; // quarter turn counter-clockwise
    case 1:
        return {150, 0, 50, 100}; // quarter turn clockwise
    case 2:
        return {100, 150, 100, 50}; // half turn
    case 3:
        return {100, 0, 100, 50}; // left to right
    case 4:
        return {0, 150, 100, 50}; // top to bottom
    default:
        return kNoiseBlock;
    }
}

bool inPhotoWindow(int x, int y, int margin)
{
    // A positive margin shrinks the window and a negative one grows it, so both helpers keep
    // samples away from the window's border.
    return printGeometry::kPhotoWindow.adjusted(margin, margin, -margin, -margin).contains(x, y);
}

bool onCard(int x, int y, int margin)
{
    // The card is the frame area outside the photo window after that window has been grown by the
    // margin.
    return !inPhotoWindow(x, y, -margin) && x >= 0 && y >= 0 && x < fixture::kFrameWidth && y < fixture::kFrameHeight;
}

QString onlyFile(const QString& folder)
{
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // Empty unless exactly one file is present, so save yields a null image when createVexa wrote
    // nothing or more than one file.
    return files.size() == 1 ? QDir(folder).filePath(files[0]) : QString();
}

} // namespace

class TestComposition : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void developmentAndVignetting_data();
    void developmentAndVignetting();
    void blurIsAFiveTapBox_data();
    void blurIsAFiveTapBox();
    void stripes_data();
    void stripes();
    void fileFormat();
    void finalSaveReleasesFrames_data();
    void finalSaveReleasesFrames();
    void soundAndOpening();
    void missingPicture_data();
    void missingPicture();
    void exporterReports();
    void realPackage();

private:
    // The test's own bundle, holding the stripe texture and the sound file. It lives for the whole
    // test case.
    QTemporaryDir m_bundle;
    // One save with the current state into a fresh folder; the written file read back.
    QImage save(const compose::PreparedPrint& print, double level, QString* path = nullptr);
    QTemporaryDir* m_out = nullptr;
};

void TestComposition::initTestCase()
{
    // A bundle of our own whose stripe texture has known pixels.
    QVERIFY(QDir().mkpath(m_bundle.filePath("Resources")));
    QImage noise(kNoiseSize, kNoiseSize, QImage::Format_RGB32);
    noise.fill(Qt::white);
    for (int y = kNoiseBlock.top(); y <= kNoiseBlock.bottom(); ++y)
        for (int x = kNoiseBlock.left(); x <= kNoiseBlock.right(); ++x)
            noise.setPixel(x, y, qRgb(0, 0, 0));
    // Saved at quality 100 so the block's edges stay close to pure black and white.
    QVERIFY(noise.save(m_bundle.filePath("Resources/noisesNB.jpg"), "JPEG", 100));
    QFile sound(m_bundle.filePath("Resources/bonus-2.mp3"));
    QVERIFY(sound.open(QIODevice::WriteOnly));
    sound.write("ID3\x03\x00\x00\x00\x00\x00\x00");
    sound.close();
    platform::setApplicationBundle(platform::FolderItem(m_bundle.path()));
    // The cache is cleared after the bundle is switched, so the next resource lookup reads this
    // bundle.
    resources::resetResourceCache();
}

QImage TestComposition::save(const compose::PreparedPrint& print, double level, QString* path)
{
    // The static list keeps every output folder alive until the program ends, so a path handed
    // back through path can still be opened after save returns (fileFormat does this).
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    folders.push_back(std::make_unique<QTemporaryDir>());
    globals::gDefaultSavefolder = platform::FolderItem(folders.back()->path());
    TestHost host;
    // An empty target item; the file is then looked for only in gDefaultSavefolder.
    compose::createVexa(print, platform::FolderItem(), level, host);
    const QString file = onlyFile(folders.back()->path());
    if (path)
        *path = file;
    return file.isEmpty() ? QImage() : fixture::readBack(file);
}

void TestComposition::developmentAndVignetting_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("vignetting");
    // Worked through the formula: level 200 with value 1 gives (0.5 − 1) × 255 = −127.5; level 400
    // with value 0 gives −128.
    QTest::addColumn<double>("brightness"); // of the vignetting: (level / 400 - 1) 255 - 128 level (1 - value) / 400
    QTest::newRow("level 0, strong") << 0.0 << 1 << -255.0;
    QTest::newRow("level 0, lite") << 0.0 << 0 << -255.0;
    QTest::newRow("level 200, strong") << 200.0 << 1 << -127.5;
    QTest::newRow("level 400, strong") << 400.0 << 1 << 0.0;
    QTest::newRow("level 400, lite") << 400.0 << 0 << -128.0;
    // The preference file holds any number: the ends of the int range, where 1 - value does not fit.
    constexpr int kLowest = std::numeric_limits<int>::min(), kHighest = std::numeric_limits<int>::max();
    // 1 − value overflows int here, so these rows hold the exact results: 128 × 2147483649 =
    // 274877907072, negated, and 128 × 2147483646 = 274877906688.
    QTest::newRow("level 400, lowest int") << 400.0 << kLowest << -274877907072.0;
    QTest::newRow("level 200, lowest int + 1") << 200.0 << kLowest + 1 << -137438953599.5;
    QTest::newRow("level 400, highest int") << 400.0 << kHighest << 274877906688.0;
    QTest::newRow("level 200, highest int - 1") << 200.0 << kHighest - 1 << 137438953152.5;
}

void TestComposition::developmentAndVignetting()
{
    QFETCH(double, level);
    QFETCH(int, vignetting);
    QFETCH(double, brightness);
    // The formula is checked first, and the composed pixels are then checked against
    // expectedWindow fed with that same brightness.
    QCOMPARE(compose::vignettingBrightness(level, 400, vignetting), brightness);
    fixture::setUpState(QString());
    globals::gVignettingValue = vignetting;
    testsupport::ScopedFakeDesktop desktop;
    compose::PreparedPrint print = fixture::preparedPrint("Clipboard", fixture::solidPhoto(kPhotoColour));
    print.colorR = kTintR;
    print.colorG = kTintG;
    print.colorB = kTintB;
    const QImage img = save(print, level);
    QCOMPARE(img.size(), QSize(fixture::kFrameWidth, fixture::kFrameHeight));
    QCOMPARE(desktop->log(), QStringList{});

    // (700, 800) lies where the vignetting picture is white (grey 255). The tolerance of 6 allows
    // for JPEG loss.
    COMPARE_NEAR(img.pixel(700, 800), expectedWindow(level, brightness, 255), 6);
    const QPoint corner = fixture::kVignettedBlock.center();
    COMPARE_NEAR(img.pixel(corner), expectedWindow(level, brightness, fixture::kVignettedGrey), 6);
    // At level 0 the vignetting's own corner shows plain paper as well, because the mask clamps to
    // 0.
    if (level == 0)
        COMPARE_NEAR(img.pixel(corner), qRgb(142, 94, 29), 4);
    // Outside the photo window the print is the frame picture.
    for (const QPoint p : {QPoint(20, 20), QPoint(1380, 900), QPoint(700, 1500), QPoint(60, 1650)})
        COMPARE_NEAR(img.pixel(p), fixture::cardColour(p.x(), p.y()), 4);
}

void TestComposition::blurIsAFiveTapBox_data()
{
    QTest::addColumn<bool>("blur");
    QTest::addColumn<QList<int>>("ramp"); // photo columns 605 to 610 across a black-to-white edge at 608
    QTest::newRow("sharp") << false << QList<int>{0, 0, 0, 255, 255, 255};
    // A five-wide box over the edge at 608: column 606 averages 604 to 608, of which one is white,
    // giving 255 / 5 = 51. Column 605 sees no white and 610 sees only white.
    QTest::newRow("blurred") << true << QList<int>{0, 51, 102, 153, 204, 255};
}

void TestComposition::blurIsAFiveTapBox()
{
    QFETCH(bool, blur);
    QFETCH(QList<int>, ramp);
    fixture::setUpState(QString());
    globals::gBlur = blur;
    testsupport::ScopedFakeDesktop desktop;
    platform::Picture photo = fixture::solidPhoto(qRgb(0, 0, 0));
    photo.fillRect(QRect(608, 0, printGeometry::kPhotoWidth - 608, printGeometry::kPhotoHeight), Qt::white);
    const QImage img = save(fixture::preparedPrint("Clipboard", photo), 400);
    QVERIFY(!img.isNull());
    // One row well inside the photo, so the vertical direction adds nothing to the ramp.
    const int y = printGeometry::kPhotoTop + 900;
    for (int i = 0; i < ramp.size(); ++i) {
        const int x = printGeometry::kPhotoLeft + 605 + i;
        COMPARE_NEAR(img.pixel(x, y), qRgb(ramp[i], ramp[i], ramp[i]), 12);
    }
}

void TestComposition::stripes_data()
{
    QTest::addColumn<bool>("paper");
    QTest::addColumn<bool>("photo");
    // A different seed for each row, so the block lands at different places.
    QTest::addColumn<uint>("seed");
    QTest::newRow("paper") << true << false << 11u;
    QTest::newRow("photo") << false << true << 12u;
    QTest::newRow("both") << true << true << 13u;
    QTest::newRow("both, other draws") << true << true << 14u;
    QTest::newRow("none") << false << false << 15u;
}

// The draws come in the order k, dx, dy: a replica of the generator predicts where the texture's
// block lands. Paper stripes take the stripe colour on the card, photo stripes turn the photo
// white, each only where the texture is dark.
void TestComposition::stripes()
{
    QFETCH(bool, paper);
    QFETCH(bool, photo);
    QFETCH(uint, seed);
    fixture::setUpState(QString(), seed);
    globals::gNoisePaper = paper;
    globals::gNoisePhoto = photo;
    testsupport::ScopedFakeDesktop desktop;
    const QImage img = save(fixture::preparedPrint("Clipboard", fixture::solidPhoto(kPhotoColour)), 400);
    QVERIFY(!img.isNull());
    QCOMPARE(desktop->log(), QStringList{});

    platform::Random replica(seed);
    // The replica takes the same three draws in the same order the engine takes them.
    const int k = replica.InRange(0, 5);
    const int dx = replica.InRange(0, 500);
    const int dy = replica.InRange(0, 500);
    // Both sources continue with a fourth draw; equal values show the engine took exactly three.
    QCOMPARE(globals::g_random->InRange(0, 1000000), replica.InRange(0, 1000000)); // exactly three draws
    const QRect block = transformedBlock(k);
    // The 200-pixel texture is stretched to the frame size plus the offset and then shifted back
    // by dx and dy, and the block's rectangle is mapped the same way.
    const double sx = double(fixture::kFrameWidth + dx) / kNoiseSize;
    const double sy = double(fixture::kFrameHeight + dy) / kNoiseSize;
    const QRect mark(int(-dx + block.x() * sx), int(-dy + block.y() * sy), int(block.width() * sx),
                     int(block.height() * sy));
    // 12 pixels in and out of the stretched block separate the surely dark samples from the surely
    // light ones.
    const QRect inside = mark.adjusted(12, 12, -12, -12);
    const QRect outside = mark.adjusted(-12, -12, 12, 12);

    const QRgb photoColour = kPhotoColour; // untinted here
    int cardMarks = 0, photoMarks = 0;
    // A sparse grid, one sample every 29 pixels starting at 3, over the whole print.
    for (int y = 3; y < img.height(); y += 29) {
        for (int x = 3; x < img.width(); x += 29) {
            const bool dark = inside.contains(x, y);
            if (!dark && outside.contains(x, y))
                continue; // the stretched block's soft edge
            if (onCard(x, y, 6)) {
                const bool striped = paper && dark;
                cardMarks += striped;
                COMPARE_NEAR(img.pixel(x, y), striped ? compose::kPaperStripeColour : fixture::cardColour(x, y), 8);
            } else if (inPhotoWindow(x, y, 6) && !fixture::kVignettedBlock.adjusted(-8, -8, 8, 8).contains(x, y)) {
                const bool striped = photo && dark;
                photoMarks += striped;
                COMPARE_NEAR(img.pixel(x, y), striped ? qRgb(255, 255, 255) : photoColour, 8);
            }
        }
    }
    // The seeds are chosen so the block reaches the card and the photo.
    QCOMPARE(cardMarks > 0, paper);
    QCOMPARE(photoMarks > 0, photo);
}

void TestComposition::fileFormat()
{
    fixture::setUpState(QString());
    testsupport::ScopedFakeDesktop desktop;
    QString path;
    const QImage img = save(fixture::preparedPrint("holiday.jpeg"), 400, &path);
    QCOMPARE(img.size(), QSize(fixture::kFrameWidth, fixture::kFrameHeight));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(20);
    // SOI, then the JFIF APP0 segment: identifier, version, unit, X and Y density.
    QCOMPARE(head.left(4), QByteArray("\xFF\xD8\xFF\xE0", 4));
    QCOMPARE(head.mid(6, 5), QByteArray("JFIF\0", 5));
    QCOMPARE(int(uchar(head[13])), 1);
    // Unit 1 means dots per inch, so both densities must read 402.
    QCOMPARE((uchar(head[14]) << 8) | uchar(head[15]), 402);
    QCOMPARE((uchar(head[16]) << 8) | uchar(head[17]), 402);

    const QString identify = QStandardPaths::findExecutable("identify");
    if (identify.isEmpty())
        QSKIP("ImageMagick's identify is not installed: quality not checked");
    QProcess p;
    p.start(identify, {"-format", "%Q", path});
    QVERIFY(p.waitForFinished(30000));
    const int quality = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toInt();
    // identify estimates the quality from the quantisation tables, so a band around 90 is
    // accepted.
    QVERIFY2(quality >= 88 && quality <= 92, qPrintable(QString::number(quality)));
}

void TestComposition::finalSaveReleasesFrames_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("releases");
    // Levels below 400 count as samples: they are saved but release no frames. Only the full level
    // releases them once.
    QTest::newRow("sample at 0") << 0.0 << 0;
    QTest::newRow("sample at 399") << 399.0 << 0;
    QTest::newRow("full level") << 400.0 << 1;
}

void TestComposition::finalSaveReleasesFrames()
{
    QFETCH(double, level);
    QFETCH(int, releases);
    QTemporaryDir dir;
    fixture::setUpState(dir.path());
    testsupport::ScopedFakeDesktop desktop;
    TestHost host;
    compose::createVexa(fixture::preparedPrint("holiday.jpeg"), platform::FolderItem(dir.filePath("holiday.jpeg")),
                        level, host);
    QCOMPARE(host.saved.size(), 1);
    QCOMPARE(host.releases, releases);
}

void TestComposition::soundAndOpening()
{
    QTemporaryDir dir;
    fixture::setUpState(dir.path());
    globals::gSoundEffect = true;
    globals::gAutoOpen = true;
    testsupport::ScopedFakeDesktop desktop;
    TestHost host;
    compose::createVexa(fixture::preparedPrint("holiday.jpeg"), platform::FolderItem(dir.filePath("holiday.jpeg")), 0,
                        host);
    QCOMPARE(host.saved.size(), 1);
    // The sound comes first in the log and the opening second; the opened file sits beside the
    // source, named with the -vexa suffix.
    QCOMPARE(desktop->count(testsupport::Shown::Sound), 1);
    QVERIFY(desktop->shown[0].text.endsWith(QStringLiteral("bonus-2.mp3")));
    QCOMPARE(desktop->count(testsupport::Shown::Open), 1);
    QCOMPARE(desktop->shown[1].text, dir.filePath("holiday-vexa.jpg"));
}

void TestComposition::missingPicture_data()
{
    QTest::addColumn<bool>("frame");
    QTest::addColumn<bool>("vignetting");
    QTest::newRow("no frame") << false << true;
    QTest::newRow("no vignetting") << true << false;
}

void TestComposition::missingPicture()
{
    QFETCH(bool, frame);
    QFETCH(bool, vignetting);
    QTemporaryDir dir;
    fixture::setUpState(dir.path());
    // Clearing either picture must stop the save: an error message is shown, nothing is saved or
    // released, and no file is written.
    if (!frame)
        vexaGlobal::gVexaMask = {};
    if (!vignetting)
        vexaGlobal::gVexaVignettage = {};
    testsupport::ScopedFakeDesktop desktop;
    TestHost host;
    compose::createVexa(fixture::preparedPrint("holiday.jpeg"), platform::FolderItem(dir.filePath("holiday.jpeg")), 400,
                        host);
    QCOMPARE(desktop->log(), QStringList{"message: Nil Object Exception >> Thread VexaEngine Error"});
    QVERIFY(host.saved.isEmpty());
    QCOMPARE(host.releases, 0);
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestComposition::exporterReports()
{
    testsupport::ScopedFakeDesktop desktop;
    JPEGExporterMBSEvent exporter;
    exporter.Event_Error(QStringLiteral("disk full"));
    exporter.Event_Info(QStringLiteral("note"), 42);
    exporter.Event_Warning(QStringLiteral("odd data"));
    // Only the error beeps; each report becomes one message with its prefix, and the info message
    // carries its number after #.
    QCOMPARE(desktop->log(),
             (QStringList{"beep", "message: Saving JPEG error : disk full", "message: Saving JPEG info : note #42",
                          "message: Saving JPEG warning : odd data"}));
}

// The frame and vignetting pictures the build put in the data package.
void TestComposition::realPackage()
{
    const QString bundle = QStringLiteral(KELVARA_BINARY_DIR "/Kelvara");
    if (!QFile::exists(QStringLiteral(KELVARA_BINARY_DIR "/datas")))
        QSKIP("the build has not made the data package");
    fixture::setUpState(QString());
    testsupport::ScopedFakeDesktop desktop;
    // The real pictures are loaded from the build's bundle, then the test's own bundle is put
    // back, so the stripe texture and the sound still come from it.
    platform::setApplicationBundle(platform::FolderItem(bundle));
    vexaGlobal::prepareVexaEngine();
    platform::setApplicationBundle(platform::FolderItem(m_bundle.path()));
    const platform::PngPicture frame = vexaGlobal::gVexaMask;
    QVERIFY(!frame.isNull());
    QVERIFY(!vexaGlobal::gVexaVignettage.isNull());
    QCOMPARE(desktop->log(), QStringList{});

    const QImage paperOnly = save(fixture::preparedPrint("Clipboard"), 0);
    QCOMPARE(paperOnly.size(), frame.rgba.size());
    // At level 0 the photo window shows plain paper, both in its middle and near its top-left
    // corner.
    COMPARE_NEAR(paperOnly.pixel(700, 722), qRgb(142, 94, 29), 4);
    COMPARE_NEAR(paperOnly.pixel(printGeometry::kPhotoLeft + 20, printGeometry::kPhotoTop + 20), qRgb(142, 94, 29), 4);
    // Where the frame is opaque the print is the frame.
    const QImage colours = frame.Pict().image;
    int checked = 0;
    for (int y = 5; y < colours.height(); y += 97)
        for (int x = 5; x < colours.width(); x += 89)
            if (qAlpha(frame.rgba.pixel(x, y)) == 255 &&
                qAlpha(frame.rgba.pixel(std::max(0, x - 3), std::max(0, y - 3))) == 255) {
                COMPARE_NEAR(paperOnly.pixel(x, y), colours.pixel(x, y), 10);
                ++checked;
            }
    // More than 50 checked samples ensure the grid really crossed opaque frame areas.
    QVERIFY(checked > 50);

    // At the full level the photo shows, darker towards the corners than in the middle.
    const QImage developed = save(fixture::preparedPrint("Clipboard", fixture::solidPhoto(qRgb(180, 180, 180))), 400);
    const int middle = qGray(developed.pixel(700, 722));
    const int corner = qGray(developed.pixel(printGeometry::kPhotoLeft + 8, printGeometry::kPhotoTop + 8));
    // At level 400 the middle stays within 6 of the photo's 180 grey, and a corner 8 pixels inside
    // the window must be more than 10 darker.
    QVERIFY2(std::abs(middle - 180) <= 6, qPrintable(QString::number(middle)));
    QVERIFY2(corner < middle - 10, qPrintable(QStringLiteral("%1 %2").arg(corner).arg(middle)));
}

QTEST_MAIN(TestComposition)
#include "test_composition.moc"
