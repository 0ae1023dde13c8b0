// Writes the fuzz targets' first inputs, each made by the program's own writers or by the tests'
// fixtures, with the inputs that once made a target fail, so a clean clone can fuzz with nothing
// else:
//   fuzz_seeds <folder> [sample photo folder...]
// fills <folder>/metadata_fuzz, <folder>/package_fuzz, <folder>/preferences_fuzz and
// <folder>/picture_fuzz. Photos found in the sample folders join the metadata inputs, both as they
// are and with their TIFF block wrapped in each of the other ways the reader is given.

#include "common/state/state.h"
#include "engine/data_package.h"
#include "exif_fixtures.h"
#include "fake_desktop.h"
#include "helper_jpeg_fixtures.h"
#include "helper_png_fixtures.h"
#include "image_bytes.h"
#include "platform/desktop/desktop.h"
#include "settings/preferences.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <memory>
#include <random>

#include <jpeglib.h>
#include <png.h>

namespace {

bool save(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QFile f(QDir(folder).filePath(name));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every input that once made the target fail (tests/<folder>/regressions).
bool regressions(const QString& testFolder, const QString& out)
{
    const QDir dir(QStringLiteral(KELVARA_SOURCE_DIR "/tests/") + testFolder + QStringLiteral("/regressions"));
    bool ok = true;
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (!name.endsWith(QLatin1String(".md")))
            ok &= f.open(QIODevice::ReadOnly) && save(out, QStringLiteral("regression-") + name, f.readAll());
    }
    return ok;
}

// One TIFF block laid out in every way of tests/metadata/fuzz_input.h: the first byte picks the
// way, the second (where it matters) the byte order or EPS header, and the way's own header is
// left for the target to add.
QList<std::pair<QString, QByteArray>> everyWay(const QByteArray& tiff)
{
    using namespace fixtures;
    const char order = tiff.startsWith("II") ? '\1' : '\0';
    const QByteArray data = tiff.mid(4);
    const QList<PsdResource> resources = {{1058, QByteArray(), tiff}};
    const QByteArray eps = plainEps(hexRecords(resources), 64, "\r");
    return {
        {QStringLiteral("0.jpg"), '\0' + exifJpeg(tiff)},
        {QStringLiteral("1.app1"), QByteArray("\1") + order + data},
        {QStringLiteral("2.tiff"), QByteArray("\2") + order + data},
        {QStringLiteral("3.psd"), '\3' + photoshopDocument(resources).mid(4)},
        {QStringLiteral("4.eps"), QByteArray("\4\0", 2) + eps.mid(10)},
        {QStringLiteral("4.doseps"), QByteArray("\4\1") + dosEps(eps).mid(4)},
        {QStringLiteral("5.fork"), '\5' + appleDouble("8BIM", 1058, tiff).mid(38)},
    };
}

// The TIFF block of a JPEG photo's Exif segment, when one lies in its first 64 KiB.
QByteArray exifBlock(const QByteArray& jpeg)
{
    const qsizetype at = jpeg.indexOf(QByteArray("Exif\0\0", 6));
    if (at < 4 || at > 65536)
        return {};
    const int length = qFromBigEndian<quint16>(jpeg.constData() + at - 2);
    return jpeg.mid(at + 6, length - 8);
}

bool metadataSeeds(const QString& out, const QStringList& sampleFolders)
{
    using namespace fixtures;
    const QList<TiffEntry> ifd0 = {textEntry(271, "Maker"),
                                   textEntry(272, "Model 7"),
                                   shortEntry(274, 6),
                                   rationalEntry(282, 300, 1),
                                   rationalEntry(283, 72, 0),
                                   shortEntry(296, 2),
                                   textEntry(305, "Editor 2.4"),
                                   textEntry(306, "2008:07:31 10:05:49"),
                                   textEntry(315, "Someone"),
                                   textEntry(33432, "(c) Someone"),
                                   exifPointer()};
    const QList<TiffEntry> exif = {rationalEntry(33434, 1, 125),
                                   rationalEntry(33437, 28, 10),
                                   shortEntry(34850, 2),
                                   shortEntry(34855, 400),
                                   versionEntry(36864, "0210"),
                                   textEntry(36867, "2008:05:30 15:56:01"),
                                   textEntry(36868, "2008:05:30 15:56:01"),
                                   rationalEntry(37122, 5, 2),
                                   rationalEntry(37377, 7, 1, 10),
                                   rationalEntry(37378, 8, 1),
                                   rationalEntry(37379, -2, 3, 10),
                                   rationalEntry(37380, -1, 3, 10),
                                   rationalEntry(37381, 3, 1),
                                   rationalEntry(37382, 1, 7),
                                   shortEntry(37383, 3),
                                   shortEntry(37384, 10),
                                   shortEntry(37385, 7),
                                   rationalEntry(37386, 50, 1),
                                   versionEntry(40960, "0100"),
                                   shortEntry(40961, 1),
                                   shortEntry(40962, 640),
                                   longEntry(40963, 480),
                                   rationalEntry(41486, 4000, 3),
                                   rationalEntry(41487, 1, 2),
                                   shortEntry(41488, 3),
                                   shortEntry(41495, 2)};
    const QList<std::pair<QString, QByteArray>> blocks = {
        {QStringLiteral("full-mm"), tiffBlock(false, ifd0, exif)},
        {QStringLiteral("full-ii"), tiffBlock(true, ifd0, exif)},
        {QStringLiteral("small-ii"), tiffBlock(true, {shortEntry(274, 3), exifPointer()}, {shortEntry(1, 1)})},
    };
    bool ok = true;
    for (const auto& [name, tiff] : blocks) {
        for (const auto& [way, bytes] : everyWay(tiff))
            ok &= save(out, name + QLatin1Char('.') + way, bytes);
    }

    // Sample photos: their beginning as it is (the reader looks no further for the block), and
    // the block of each JPEG in the other ways.
    for (const QString& folder : sampleFolders) {
        QDirIterator it(folder, {QStringLiteral("*.jp*g"), QStringLiteral("*.tif*")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray head = f.read(70000);
            const QString name = QStringLiteral("sample-") + QFileInfo(path).fileName();
            ok &= save(out, name + QStringLiteral(".0"), '\0' + head);
            const QByteArray tiff = exifBlock(head);
            if (tiff.isEmpty())
                continue;
            for (const auto& [way, bytes] : everyWay(tiff)) {
                if (!way.startsWith(QLatin1Char('0')))
                    ok &= save(out, name + QLatin1Char('.') + way, bytes);
            }
        }
    }
    return ok && regressions(QStringLiteral("metadata"), out);
}

bool packageSeeds(const QString& out)
{
    using Entries = std::vector<datasPackager::Entry>;
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452");
    const QList<std::pair<QString, Entries>> packages = {
        {QStringLiteral("empty"), {}},
        {QStringLiteral("two"), {{QStringLiteral("model-04.png"), png}, {QStringLiteral("vignettage-01.png"), "xy"}}},
        {QStringLiteral("empty-name-and-value"), {{QString(), QByteArray()}}},
        // 93 characters: the longest name whose Base64 form the format can hold.
        {QStringLiteral("longest-name"), {{QString(93, QLatin1Char('n')), QByteArray("v")}}},
        {QStringLiteral("duplicate"), {{QStringLiteral("a"), "1"}, {QStringLiteral("A"), "2"}}},
    };
    bool ok = true;
    for (const auto& [name, entries] : packages) {
        const std::optional<QByteArray> bytes = datasPackager::encodePackage(entries);
        ok &= bytes && save(out, name, *bytes);
    }
    // Cut inside an entry, and followed by bytes the reader ignores.
    const QByteArray two = *datasPackager::encodePackage(packages[1].second);
    ok &= save(out, QStringLiteral("cut-short"), two.left(two.size() - 5));
    ok &= save(out, QStringLiteral("trailing-bytes"), two + "trailing");
    return ok && regressions(QStringLiteral("engine"), out);
}

// The preference file as the program writes it for the current settings.
QByteArray writtenPreferences()
{
    preferences::CreatePref();
    QFile f(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(globals::g_prefname));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool preferenceSeeds(const QString& out)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    platform::installDesktop(std::make_unique<testsupport::FakeDesktop>());
    globals::g_prefname = QStringLiteral("Kelvara prefs.plist");

    using namespace globals;
    applySettingDefaults();
    gSavePath = QStringLiteral("/home/user/Pictures");
    QList<std::pair<QString, QByteArray>> files = {{QStringLiteral("defaults"), writtenPreferences()}};
    gDefaultSaveState = true;
    gSavePath = QStringLiteral("/home/u/Vexa & <prints> \"\u00e9\" 'q'\ttab\r\nline]]>");
    gAutoRotation = false;
    gNoisePaper = true;
    gNoisePhoto = true;
    gAlertWindowSmall = true;
    gThumbRotation = -90;
    gAutoOpen = true;
    gSoundEffect = false;
    gVignettingValue = 0;
    gwindPos = QStringLiteral("120,-340,256,256,5");
    gBlur = false;
    gFlash = true;
    files.append({QStringLiteral("every-setting-changed"), writtenPreferences()});

    // Files the program did not write: the reader's other ways in.
    const char* const documents[][2] = {
        {"names-in-any-case", "<prefs><flasheffect>YES</flasheffect><BLUREFFECT>no</BLUREFFECT>"
                              "<thumbrotation>500</thumbrotation><Blur>yes</Blur></prefs>"},
        {"first-child-kinds", "<root><SavePath><!--note-->/x</SavePath><windPos><?pi 1,2,3,4?></windPos>"
                              "<autoOpen><![CDATA[yes]]></autoOpen><soundEffect><a>yes</a></soundEffect></root>"},
        {"numbers", "<root><ThumbRotation> -12.7e1x</ThumbRotation><VignettingValue>&#x31;</VignettingValue>"
                    "<ThumbRotation>1e10</ThumbRotation></root>"},
        {"latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root><SavePath>/caf\xe9</SavePath></root>"},
        {"internal-entity", "<!DOCTYPE root [<!ENTITY p \"/pics &#13;\">]><root><SavePath>&p;</SavePath>"
                            "<windPos>&p;,&p;</windPos></root>"},
        {"element-without-text", "<root><DefaultSaveState>yes</DefaultSaveState><SavePath/><NoisePaper>yes"
                                 "</NoisePaper></root>"},
        {"nested-and-duplicated", "<root><x><FlashEffect>yes</FlashEffect></x><FlashEffect>no</FlashEffect>"
                                  "<FlashEffect>yes</FlashEffect>\n  <windPos>\r\n1,2\r\n</windPos></root>"},
        {"not-well-formed", "<root><FlashEffect>yes</FlashEffect><SavePath>/x</Save"},
    };
    for (const auto& [name, text] : documents)
        files.append({QString::fromLatin1(name), QByteArray(text)});
    // The same document in UTF-16, with its byte order mark.
    const QString utf16 = QStringLiteral("<root><SavePath>/\u00e9\u4e2d</SavePath><windPos>1,2,3,4</windPos></root>");
    files.append({QStringLiteral("utf-16"),
                  QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2)});

    bool ok = true;
    for (const auto& [name, bytes] : files)
        ok &= !bytes.isEmpty() && save(out, name, bytes);
    return ok && regressions(QStringLiteral("settings"), out);
}

// Photos of every kind the decoders take, behind the byte that picks the decoder (see
// tests/platform/picture_decoding_check.h): JPEGs refused when damaged, repaired, and scaled to a
// minimum size; PNGs of every colour type, bit depth and transparency, plain and interlaced.
bool pictureSeeds(const QString& out)
{
    using fixtures::JpegCoding;
    // Gradients, one per component.
    const auto jpeg = [](int width, int height, int components, int colourSpace, JpegCoding coding) {
        std::vector<uchar> samples;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < components; ++c)
                    samples.push_back(uchar((x * (c + 1) * 255 / width + y * 255 / height * c) & 0xFF));
        return fixtures::encodeJpeg(width, height, components, colourSpace, samples, 90, coding);
    };
    const QByteArray rgb = fixtures::rgbJpeg(48, 32);
    // The file is read in chunks of 64 KiB: an application segment (the decoder skips it) put after
    // the start marker makes the skip cross the first chunk's end when it is as long as segments
    // go, or moves that end into the middle of the picture's data.
    const auto withSegment = [&rgb](qsizetype length) {
        return rgb.left(2) + QByteArray::fromHex("FFE4") + char((length + 2) >> 8) + char((length + 2) & 0xFF) +
               QByteArray(length, 'x') + rgb.mid(2);
    };
    const qsizetype middleOfScan = (rgb.indexOf("\xFF\xDA") + rgb.size()) / 2;
    // The small file's header claiming a size: the decoder's large buffers (or, above the limit,
    // its refusal), the missing data repaired where damage is accepted.
    const auto claiming = [&rgb](int width, int height) {
        QByteArray bytes = rgb;
        return fixtures::setFrameSize(bytes, width, height) ? bytes : QByteArray();
    };
    const QList<std::pair<QString, QByteArray>> jpegs = {
        {QStringLiteral("rgb"), rgb},
        {QStringLiteral("rgb-progressive"), jpeg(48, 32, 3, JCS_RGB, JpegCoding::Progressive)},
        {QStringLiteral("rgb-arithmetic"), jpeg(48, 32, 3, JCS_RGB, JpegCoding::Arithmetic)},
        {QStringLiteral("grey"), jpeg(40, 24, 1, JCS_GRAYSCALE, JpegCoding::Baseline)},
        {QStringLiteral("grey-progressive"), jpeg(40, 24, 1, JCS_GRAYSCALE, JpegCoding::Progressive)},
        {QStringLiteral("cmyk"), jpeg(32, 16, 4, JCS_CMYK, JpegCoding::Baseline)},
        {QStringLiteral("cmyk-progressive"), jpeg(32, 16, 4, JCS_CMYK, JpegCoding::Progressive)},
        {QStringLiteral("cut-in-the-scan"), rgb.left(rgb.size() * 2 / 3)},
        {QStringLiteral("segment-across-chunks"), withSegment(65533)},
        {QStringLiteral("scan-across-chunks"), withSegment(65536 - 4 - middleOfScan)},
        {QStringLiteral("claims-3-megapixels"), claiming(2048, 1536)},
        {QStringLiteral("claims-121-megapixels"), claiming(11000, 11000)},
    };
    bool ok = true;
    for (const auto& [name, bytes] : jpegs) {
        ok &= !bytes.isEmpty();
        // Refused when damaged; repaired; scaled to 1/8; to at least 12 x 8 with damage repaired;
        // to at least 8 x 12.
        for (const int road : {0, 1, 2 + 4, 2 + 8 + 16, 2 + 12})
            ok &= save(out, QStringLiteral("jpeg%1-").arg(road) + name, char(road) + bytes);
    }

    std::mt19937 random(7);
    const auto png = [&random](fixtures::PngSpec spec, int highest) {
        std::uniform_int_distribution<int> value(0, highest);
        std::vector<int> samples(size_t(spec.width * spec.height * fixtures::channelsOf(spec.colourType)));
        for (int& sample : samples)
            sample = value(random);
        return fixtures::encodePng(spec, samples);
    };
    const std::pair<int, std::vector<int>> kinds[] = {{PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},
                                                      {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
                                                      {PNG_COLOR_TYPE_RGB, {8, 16}},
                                                      {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
                                                      {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}}};
    QByteArray last;
    for (const auto& [type, depths] : kinds) {
        for (const int depth : depths)
            for (const bool interlaced : {false, true})
                for (const bool transparent : {false, true}) {
                    if (transparent && (type & PNG_COLOR_MASK_ALPHA))
                        continue; // its own alpha channel already
                    const int highest = (1 << depth) - 1;
                    fixtures::PngSpec spec{.width = 13, .height = 7, .colourType = type, .bitDepth = depth};
                    spec.interlaced = interlaced;
                    if (type == PNG_COLOR_TYPE_PALETTE) {
                        for (int i = 0; i <= highest; ++i)
                            spec.palette.push_back(qRgb(i * 37 % 256, 255 - i * 11 % 256, i * 5 % 256));
                        if (transparent)
                            spec.paletteAlphas = {0, 128, 255};
                    } else if (transparent) {
                        spec.transparent.assign(type == PNG_COLOR_TYPE_RGB ? 3 : 1, highest / 3);
                    }
                    last = png(spec, highest);
                    const QString name = QStringLiteral("png-%1-%2%3%4")
                                             .arg(type)
                                             .arg(depth)
                                             .arg(QLatin1String(interlaced ? "-interlaced" : ""),
                                                  QLatin1String(transparent ? "-transparent" : ""));
                    ok &= !last.isEmpty() && save(out, name, '\3' + last);
                }
    }
    // The end chunk without its checksum (taken), and a text chunk with a wrong one (dropped).
    ok &= save(out, QStringLiteral("png-without-end-checksum"), '\3' + last.chopped(4));
    ok &= save(out, QStringLiteral("png-damaged-text"), '\3' + testsupport::pngWithDamagedText(last));
    // The chunks a photo carries beside its pixels (text, gamma, ...), for the fuzzer to vary.
    const fixtures::PngSpec described{
        .width = 13, .height = 7, .colourType = PNG_COLOR_TYPE_RGB_ALPHA, .bitDepth = 16, .described = true};
    ok &= save(out, QStringLiteral("png-described"), '\3' + png(described, 65535));
    return ok && regressions(QStringLiteral("platform"), out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [sample photo folder...]\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QStringList samples;
    for (int i = 2; i < argc; ++i)
        samples << QString::fromLocal8Bit(argv[i]);
    const QString metadata = out.filePath(QStringLiteral("metadata_fuzz"));
    const QString package = out.filePath(QStringLiteral("package_fuzz"));
    const QString prefs = out.filePath(QStringLiteral("preferences_fuzz"));
    const QString pictures = out.filePath(QStringLiteral("picture_fuzz"));
    for (const QString& folder : {metadata, package, prefs, pictures}) {
        if (!QDir().mkpath(folder))
            return 1;
    }
    // Every kind is written even when one fails, so the message covers them all.
    const bool metadataWritten = metadataSeeds(metadata, samples);
    const bool packagesWritten = packageSeeds(package);
    const bool preferencesWritten = preferenceSeeds(prefs);
    const bool picturesWritten = pictureSeeds(pictures);
    if (!metadataWritten || !packagesWritten || !preferencesWritten || !picturesWritten) {
        std::fprintf(stderr, "%s: could not write every seed into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
