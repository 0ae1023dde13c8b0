// The full-size print: composing and exporting from a prepared print, with and without stripes
// and blur, and the whole road of a 24 MP photo (decode reduced in the DCT domain, compose,
// export). Also reports the peak resident memory one composition adds beyond the prepared print.
//
//   bench_composition                       # all benchmarks
//   bench_composition --memory              # one composition, peak memory only
//   bench_composition --write-photo=PATH    # writes the 24 MP test photo (for compare_composition.sh)
//   bench_composition --sample=DIR PHOTO     # full-level prints of PHOTO without and with stripes
//   bench_composition --photo=PATH [...]    # the benchmarks, --memory and --write-photo on that
//                                           # JPEG instead of the generated 24 MP photo
// KELVARA_BUNDLE names another bundle folder (with "datas" beside it).

#include "bench_support.h"
#include "common/resources/resources.h"
#include "engine/data_package.h"
#include "engine/frames.h"
#include "engine/jpeg_exporter_event.h"
#include "engine/print_composer.h"
#include "engine/print_geometry.h"
#include "platform/picture/picture.h"
#include "print_pictures.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>

#include <iostream>
#include <random>

namespace {

// A photo-like picture: smooth gradients with fine noise, so the codec has real work.
QImage photoLike(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    std::mt19937 rng(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(rng() & 15);
            line[x] = qRgb((x * 255 / width + n) & 255, (y * 255 / height + n) & 255,
                           ((x + y) * 127 / (width + height) + 64 + n) & 255);
        }
    }
    return img;
}

// The file given with --photo=PATH; empty for the generated photo.
QByteArray givenPhoto;

QByteArray photo24MpJpeg()
{
    if (!givenPhoto.isEmpty())
        return givenPhoto;
    static const QByteArray bytes = [] {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        writer.write(photoLike(6000, 4000));
        return out;
    }();
    return bytes;
}

// As the engine decodes a photo: reduced in the DCT domain while both sides stay at least the
// window's height, so the photo covers the window either way round.
platform::JpegDecodeOptions roadDecodeOptions()
{
    platform::JpegDecodeOptions options;
    options.minimumSize = QSize(printGeometry::kPhotoHeight, printGeometry::kPhotoHeight);
    return options;
}

// Reads the photo for --photo=PATH; false, with the reason on stderr, when it cannot be used.
bool useGivenPhoto(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "cannot read " << path.toStdString() << ": " << file.errorString().toStdString() << "\n";
        return false;
    }
    const QByteArray bytes = file.readAll();
    const platform::Picture decoded = platform::jpegFromBytes(bytes, roadDecodeOptions());
    if (decoded.isNull()) {
        std::cerr << path.toStdString() << " is not a JPEG photo the program can decode\n";
        return false;
    }
    givenPhoto = bytes;
    const QSize size = QImageReader(path).size();
    benchmark::AddCustomContext("photo", QStringLiteral("%1 (%2 x %3, decoded at %4 x %5)")
                                             .arg(path)
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(decoded.width())
                                             .arg(decoded.height())
                                             .toStdString());
    return true;
}

// The data package's pictures when the build made them, otherwise pictures of the same geometry.
struct Assets {
    platform::PngPicture frame;
    platform::PngPicture vignetting;
    platform::Picture noise;
};

const Assets& assets()
{
    static const Assets a = [] {
        Assets out;
        if (testsupport::installPrintPictures(benchsupport::bundleFolder()))
            out.noise = resources::noisesNB();
        else
            std::cerr << "datas not found beside the bundle: using made-up frame pictures\n";
        out.frame = vexaGlobal::gVexaMask;
        out.vignetting = vexaGlobal::gVexaVignettage;
        if (out.noise.isNull())
            out.noise = platform::Picture(
                photoLike(512, 512).convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32));
        return out;
    }();
    return a;
}

compose::PrintAssets printAssets()
{
    const Assets& a = assets();
    return compose::PrintAssets{&a.frame, &a.vignetting, &a.noise};
}

compose::PreparedPrint prepared(const platform::Picture& photo)
{
    compose::PreparedPrint p;
    p.gOriginal = photo;
    p.gFichier = QStringLiteral("holiday.jpeg");
    p.colorR = -0.2;
    p.colorG = 0.6;
    p.colorB = 0.4;
    return p;
}

QByteArray composeAndExport(const compose::PreparedPrint& print, const compose::CompositionSettings& settings)
{
    platform::Picture composed =
        compose::composePrint(print, 400, settings, compose::StripeDraws{2, 123, 321}, printAssets());
    JPEGExporterMBSEvent exporter;
    exporter.HorizontalResolution = 402;
    exporter.VerticalResolution = 402;
    exporter.ResolutionUnit = 1;
    exporter.Quality = 90;
    exporter.Picture = platform::BitmapMBS(composed);
    QByteArray bytes;
    exporter.exportToBytes(bytes);
    return bytes;
}

compose::CompositionSettings effects(bool on)
{
    compose::CompositionSettings s;
    s.blur = on;
    s.noisePaper = on;
    s.noisePhoto = on;
    return s;
}

// The prepared photo: arg 0 the window's own size, arg 1 a 24 MP photo decoded at half size
// (the --photo file as decoded when one is given).
platform::Picture preparedPhoto(int which)
{
    static const platform::Picture exact(photoLike(printGeometry::kPhotoWidth, printGeometry::kPhotoHeight));
    static const platform::Picture reduced = givenPhoto.isEmpty()
                                                 ? platform::Picture(photoLike(3000, 2000))
                                                 : platform::jpegFromBytes(givenPhoto, roadDecodeOptions());
    return which == 0 ? exact : reduced;
}

void BM_ComposeExport(benchmark::State& state)
{
    const compose::PreparedPrint print = prepared(preparedPhoto(int(state.range(0))));
    const compose::CompositionSettings settings = effects(state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(composeAndExport(print, settings));
}
BENCHMARK(BM_ComposeExport)
    ->ArgNames({"photo3000", "stripesBlur"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_Decode24MpComposeExport(benchmark::State& state)
{
    const QByteArray jpeg = photo24MpJpeg();
    const platform::JpegDecodeOptions options = roadDecodeOptions();
    printAssets();
    for (auto _ : state) {
        const compose::PreparedPrint print = prepared(platform::jpegFromBytes(jpeg, options));
        benchmark::DoNotOptimize(composeAndExport(print, effects(false)));
    }
}
BENCHMARK(BM_Decode24MpComposeExport)->Unit(benchmark::kMillisecond);

void BM_Decode24MpOnly(benchmark::State& state)
{
    const QByteArray jpeg = photo24MpJpeg();
    const platform::JpegDecodeOptions options = roadDecodeOptions();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::jpegFromBytes(jpeg, options));
}
BENCHMARK(BM_Decode24MpOnly)->Unit(benchmark::kMillisecond);

// Peak resident memory of one composition and export beyond the prepared print: the kernel's
// high-water mark is reset once the print is prepared.
int measureMemory(bool effectsOn)
{
    const compose::PreparedPrint print = prepared(preparedPhoto(1));
    printAssets();
    const long before = benchsupport::statusKb("VmRSS");
    benchsupport::resetPeakMemory();
    const QByteArray bytes = composeAndExport(print, effects(effectsOn));
    const long peak = benchsupport::statusKb("VmHWM");
    std::cout << "composition " << (effectsOn ? "with" : "without") << " stripes and blur: resident before "
              << before / 1024 << " MB, peak " << peak / 1024 << " MB, added " << (peak - before) / 1024.0 << " MB ("
              << bytes.size() << " bytes of JPEG)\n";
    return 0;
}

int writeSamples(const QString& folder, const QString& photoPath)
{
    platform::Picture photo = platform::openAsJpeg(photoPath);
    if (photo.isNull())
        return 1;
    // As the engine prepares it: a small photo is first brought up to the window's size.
    if (const std::optional<QSize> size = frames::enlargedSize(photo.size()))
        photo = platform::ScaleMBS(photo, size->width(), size->height());
    compose::PreparedPrint print = prepared(photo);
    int failures = 0;
    for (const bool on : {false, true}) {
        JPEGExporterMBSEvent exporter;
        exporter.File = folder + (on ? QStringLiteral("/print-stripes.jpg") : QStringLiteral("/print-plain.jpg"));
        exporter.HorizontalResolution = exporter.VerticalResolution = 402;
        exporter.Quality = 90;
        exporter.Picture =
            compose::composePrint(print, 400, effects(on), compose::StripeDraws{2, 123, 321}, printAssets());
        exporter.Export();
        failures += exporter.ErrorCode != 0;
    }
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::prepareProcess();
    const std::optional<std::string> photo = benchsupport::takeOption(argc, argv, "--photo=");
    QGuiApplication app(argc, argv);
    if (photo && !useGivenPhoto(QString::fromLocal8Bit(photo->c_str())))
        return 1;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QStringLiteral("--memory"))
            return measureMemory(false) + measureMemory(true);
        if (arg.startsWith(QStringLiteral("--sample=")) && i + 1 < argc)
            return writeSamples(arg.mid(9), QString::fromLocal8Bit(argv[i + 1]));
        if (arg.startsWith(QStringLiteral("--write-photo="))) {
            QFile out(arg.mid(14));
            return out.open(QIODevice::WriteOnly) && out.write(photo24MpJpeg()) > 0 ? 0 : 1;
        }
    }
    return benchsupport::runBenchmarks(argc, argv);
}
