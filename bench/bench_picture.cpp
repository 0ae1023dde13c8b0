// Picture operations at the print's size, the card's turn, the 24-megapixel decode at full and
// reduced DCT scales, a 16-bit PNG of that size, and the print's export. A plain copy of the print-sized picture is the
// memory-speed yardstick for the per-pixel operations.
//
//   bench_picture                    # all benchmarks
//   bench_picture --memory=full      # peak resident memory of one decode of the 24-megapixel
//   bench_picture --memory=reduced   # file, at full size or at the print engine's DCT scale
//   bench_picture --memory=png16     # peak of one decode of a 24-megapixel 16-bit RGBA PNG
//   bench_picture --memory=pngclaims # peak of decoding each tiny PNG whose chunk claims 2 GB
//
// KELVARA_BENCH_DIR, when set, keeps the generated files there (bench/compare_jpeg.sh times
// djpeg and cjpeg on the same files).
#include "bench_support.h"
#include "platform/picture/jpeg_exporter.h"
#include "platform/picture/picture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <random>

using platform::Picture;

namespace {

// A photo-like picture: gradients, a few shapes, and mild noise so it does not compress to nothing.
Picture photoLike(int width, int height, unsigned seed)
{
    QImage img(width, height, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> noise(-10, 10);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int r = 40 + 180 * x / width + noise(rng);
            const int g = 30 + 160 * y / height + noise(rng);
            const int b = ((x / 97 + y / 61) % 2 ? 180 : 60) + noise(rng);
            row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return Picture(img);
}

const Picture& print()
{
    static const Picture p = photoLike(1400, 1700, 1);
    return p;
}

const Picture& paper()
{
    static const Picture p = Picture::filled(1400, 1700, QColor(142, 94, 29));
    return p;
}

// The folder of generated files and the 24-megapixel JPEG in it.
struct Files {
    std::unique_ptr<QTemporaryDir> temp;
    QString dir;
    QString photo;
    QString printPpm;

    Files()
    {
        dir = qEnvironmentVariable("KELVARA_BENCH_DIR");
        if (dir.isEmpty()) {
            temp = std::make_unique<QTemporaryDir>();
            dir = temp->path();
        }
        QDir().mkpath(dir);
        photo = QDir(dir).filePath("photo-6000x4000-q90.jpg");
        printPpm = QDir(dir).filePath("print-1400x1700.ppm");
        if (!QFile::exists(photo)) {
            platform::JPEGExporterMBS e;
            e.File = photo;
            e.Quality = 90;
            e.Picture = photoLike(6000, 4000, 2);
            e.Export();
        }
        if (!QFile::exists(printPpm))
            print().image.convertToFormat(QImage::Format_RGB888).save(printPpm, "PPM");
    }
};

const Files& files()
{
    static const Files f;
    return f;
}

void setPixels(benchmark::State& state, const Picture& p)
{
    state.SetItemsProcessed(state.iterations() * p.width() * p.height());
    state.SetBytesProcessed(state.iterations() * p.width() * p.height() * 4);
}

} // namespace

static void BM_CopyYardstick(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::BitmapMBS(print()));
    setPixels(state, print());
}
BENCHMARK(BM_CopyYardstick)->Unit(benchmark::kMillisecond);

static void BM_Blend(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::BlendPicturesMBS(print(), 0.6, paper(), 0.4));
    setPixels(state, print());
}
BENCHMARK(BM_Blend)->Unit(benchmark::kMillisecond);

static void BM_Contrast(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::ChangeContrastMBS(print(), -0.2, 0.6, 0.4));
    setPixels(state, print());
}
BENCHMARK(BM_Contrast)->Unit(benchmark::kMillisecond);

static void BM_Invert(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::InvertMBS(print()));
    setPixels(state, print());
}
BENCHMARK(BM_Invert)->Unit(benchmark::kMillisecond);

static void BM_Brightness(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::ChangeBrightnessLinearMBS(print(), -128));
    setPixels(state, print());
}
BENCHMARK(BM_Brightness)->Unit(benchmark::kMillisecond);

static void BM_Convolution5x5(benchmark::State& state)
{
    const platform::Convolution box{std::vector<double>(5, 0.2), std::vector<double>(5, 0.2), 7};
    for (auto _ : state) {
        Picture out;
        platform::convolve(print(), box, out);
        benchmark::DoNotOptimize(out);
    }
    setPixels(state, print());
}
BENCHMARK(BM_Convolution5x5)->Unit(benchmark::kMillisecond);

static void BM_RotateCard17(benchmark::State& state)
{
    Picture card = photoLike(150, 182, 3);
    card.ensureMask();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::RotateMBS(card, 17, Qt::black));
    setPixels(state, card);
}
BENCHMARK(BM_RotateCard17)->Unit(benchmark::kMicrosecond);

static void BM_DecodeJpeg24MP(benchmark::State& state)
{
    // 0: full size; otherwise the smallest DCT scale keeping 6000 / n x 4000 / n.
    const int divisor = int(state.range(0));
    platform::JpegDecodeOptions options;
    if (divisor > 1)
        options.minimumSize = QSize(6000 / divisor, 4000 / divisor);
    const QString path = files().photo;
    for (auto _ : state) {
        const Picture p = platform::openAsJpeg(path, options);
        if (p.isNull())
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(p);
    }
    state.SetLabel(divisor > 1 ? QStringLiteral("1/%1").arg(divisor).toStdString() : "full");
}
BENCHMARK(BM_DecodeJpeg24MP)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

static void BM_ExportPrintQ90(benchmark::State& state)
{
    platform::JPEGExporterMBS e;
    e.Picture = print();
    e.Quality = 90;
    e.HorizontalResolution = e.VerticalResolution = 402;
    e.ResolutionUnit = 1;
    for (auto _ : state) {
        QByteArray bytes;
        e.exportToBytes(bytes);
        benchmark::DoNotOptimize(bytes);
    }
    setPixels(state, print());
}
BENCHMARK(BM_ExportPrintQ90)->Unit(benchmark::kMillisecond);

// A 24-megapixel PNG of 16 bits a sample with alpha, made once in the files' folder.
QString png16Photo()
{
    const QString path = QDir(files().dir).filePath("photo-6000x4000-rgba16.png");
    if (!QFile::exists(path))
        photoLike(6000, 4000, 3).image.convertToFormat(QImage::Format_RGBA64).save(path, "PNG", 0);
    return path;
}

static void BM_DecodePng16(benchmark::State& state)
{
    const QString path = png16Photo();
    for (auto _ : state) {
        const platform::PngPicture p = platform::openAsPng(path);
        benchmark::DoNotOptimize(p.rgba.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_DecodePng16)->Unit(benchmark::kMillisecond);

// The kernel's high-water mark over one decode of the 24-megapixel file, beyond what was resident
// before: the decoded picture plus whatever the decoder holds of the file meanwhile. One decode
// per process, after nothing else, so that no freed heap hides the cost: make the photo first
// (KELVARA_BENCH_DIR=DIR bench_picture --benchmark_filter=Decode), then measure with the same DIR.
int measureDecodeMemory(bool reduced)
{
    const QString path = files().photo;
    platform::JpegDecodeOptions options;
    if (reduced) // the print engine's request: both sides at least the print's photo height
        options.minimumSize = QSize(1252, 1252);
    const long before = benchsupport::statusKb("VmRSS");
    benchsupport::resetPeakMemory();
    const Picture p = platform::openAsJpeg(path, options);
    const long peak = benchsupport::statusKb("VmHWM");
    std::cout << "decode of " << QFileInfo(path).size() / 1024 << " kB to " << p.width() << " x " << p.height()
              << ": peak adds " << (peak - before) / 1024.0 << " MB, of which the picture "
              << double(p.image.sizeInBytes()) / (1024 * 1024) << " MB\n";
    return p.isNull() ? 1 : 0;
}

// The same for the 16-bit PNG (KELVARA_BENCH_DIR=DIR bench_picture --benchmark_filter=Png16 makes
// it): the picture at 4 bytes a pixel and a few of libpng's rows, never the 16-bit picture whole.
int measurePng16Memory()
{
    const QString path = QDir(files().dir).filePath("photo-6000x4000-rgba16.png");
    const long before = benchsupport::statusKb("VmRSS");
    benchsupport::resetPeakMemory();
    const platform::PngPicture p = platform::openAsPng(path);
    const long peak = benchsupport::statusKb("VmHWM");
    std::cout << "16-bit PNG decode to " << p.width() << " x " << p.height() << ": peak adds "
              << (peak - before) / 1024.0 << " MB, "
              << (p.isNull() ? 0.0 : (peak - before) * 1024.0 / (double(p.width()) * p.height())) << " bytes a pixel\n";
    return p.isNull() ? 1 : 0;
}

// The recorded fuzz inputs of a PNG whose text (or other ancillary) chunk claims 2^31 - 1 bytes
// and ends after a few: each decode, refused, must hold no more than a few of libpng's rows, as
// the decoder promises. Fails when one adds more than kMaxPeakMb to the peak.
int measureClaimedChunkMemory()
{
    constexpr double kMaxPeakMb = 16;
    const QDir dir(QStringLiteral(KELVARA_SOURCE_DIR "/tests/platform/regressions"));
    const QStringList names = dir.entryList({QStringLiteral("png-*-claims-*")}, QDir::Files, QDir::Name);
    int failed = names.isEmpty() ? 1 : 0;
    for (const QString& name : names) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray png = f.readAll().mid(1); // the first byte picks the fuzz target's decoder
        const long before = benchsupport::statusKb("VmRSS");
        benchsupport::resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        const platform::PngPicture p = platform::pngFromBytes(png);
        const qint64 ms = timer.elapsed();
        const double peakMb = (benchsupport::statusKb("VmHWM") - before) / 1024.0;
        std::cout << name.toStdString() << " (" << png.size() << " bytes): " << (p.isNull() ? "refused" : "decoded")
                  << " in " << ms << " ms, peak adds " << peakMb << " MB\n";
        if (peakMb > kMaxPeakMb)
            failed = 1;
    }
    return failed;
}

int main(int argc, char** argv)
{
    benchsupport::prepareProcess();
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--memory=full" || arg == "--memory=reduced")
            return measureDecodeMemory(arg.endsWith("reduced"));
        if (arg == "--memory=png16")
            return measurePng16Memory();
        if (arg == "--memory=pngclaims")
            return measureClaimedChunkMemory();
    }
    return benchsupport::runBenchmarks(argc, argv);
}
