// Preparing one print, as the engine's worker does it: decode (reduced in the DCT domain),
// orientation, the enlargement test, thumbnails, every one of the 401 frames rendered once, and
// the window's shape. Targets on one core: 24 MP within 200 ms, 12 MP within 120 ms, and at most
// 60 MB held per developing print. djpeg on the same file is timed beside it for reference.

#include "bench_support.h"
#include "engine/data_package.h"
#include "engine/frames.h"
#include "engine/resizer.h"
#include "metadata/exif_read.h"
#include "platform/picture/picture.h"
#include "print_pictures.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <map>
#include <random>
#include <string>

namespace {

// A noisy photo saved as JPEG quality 90, made once per size.
QString testPhoto(int width, int height)
{
    static std::map<std::pair<int, int>, QString> made;
    auto it = made.find({width, height});
    if (it != made.end())
        return it->second;
    const QString path = QDir::temp().filePath(QStringLiteral("kelvara-bench-%1x%2.jpg").arg(width).arg(height));
    if (!QFileInfo::exists(path)) {
        QImage image(width, height, QImage::Format_RGB32);
        std::mt19937 random(width ^ height);
        for (int y = 0; y < height; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const uint32_t v = random();
                line[x] = qRgb((x * 255 / width + (v & 31)) & 255, (y * 255 / height + ((v >> 8) & 31)) & 255,
                               (v >> 16) & 255);
            }
        }
        image.save(path, "JPEG", 90);
    }
    made[{width, height}] = path;
    return path;
}

// The print pictures, once: stand-ins of the package's geometry.
void installPrintPictures()
{
    if (vexaGlobal::gVexaMask.isNull())
        testsupport::useStandInPrintPictures();
}

struct Prepared {
    platform::Picture gOriginal;
    frames::FrameSet frames;
    platform::Picture shape;
};

// The worker's pixel work for one print, in the engine's order.
Prepared prepare(const QString& path, int degree)
{
    Prepared p;
    p.gOriginal = frames::decodePhoto(path);
    p.gOriginal = frames::orientUpright(std::move(p.gOriginal), ExifRead::GetEXIFInfo(path));
    if (const auto size = frames::enlargedSize(p.gOriginal.size()))
        p.gOriginal = platform::ScaleMBS(p.gOriginal, size->width(), size->height(), true);
    const platform::Picture thumbnail = globals::globalResizePicture2(
        p.gOriginal, frames::kThumbWidth, frames::kThumbHeight, Qt::black, false, false, true, true, 0, Qt::black);
    frames::FramePieces pieces;
    pieces.frameThumb = frames::cardSizedWithMask(vexaGlobal::gVexaMask);
    pieces.tintedPhoto = platform::ChangeContrastMBS(thumbnail, -0.2, 0.6, 0.4);
    pieces.invertedVignette = platform::InvertMBS(frames::cardSizedWithMask(vexaGlobal::gVexaVignettage));
    pieces.degree = degree;
    p.shape = frames::makeShapeMask(degree, QSize(250, 250));
    p.frames = frames::FrameSet(std::move(pieces));
    for (int i = 0; i < p.frames.count(); ++i)
        benchmark::DoNotOptimize(p.frames[i]);
    return p;
}

// Peak memory of one preparation above what the process held before, and what the print keeps.
void measureMemory(benchmark::State& state, const QString& path)
{
    benchsupport::resetPeakMemory();
    const long before = benchsupport::statusKb("VmRSS");
    Prepared kept = prepare(path, 20);
    const long peak = benchsupport::statusKb("VmHWM");
    // Frames are made when shown and none is kept; the set keeps its unchanging frame.
    const qint64 held = kept.gOriginal.image.sizeInBytes() + kept.shape.image.sizeInBytes() + 250 * 250 * 4;
    state.counters["peak_MB"] = double(peak - before) / 1024.0;
    state.counters["held_MB"] = double(held) / (1024.0 * 1024.0);
}

void BM_PreparePrint(benchmark::State& state)
{
    installPrintPictures();
    const QString path = testPhoto(int(state.range(0)), int(state.range(1)));
    measureMemory(state, path);
    for (auto _ : state)
        benchmark::DoNotOptimize(prepare(path, 20));
    state.SetLabel(QStringLiteral("%1 MP").arg(state.range(0) * state.range(1) / 1e6, 0, 'f', 0).toStdString());
}
BENCHMARK(BM_PreparePrint)->Args({6000, 4000})->Args({4000, 3000})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FramesOnly(benchmark::State& state)
{
    installPrintPictures();
    const QString path = testPhoto(4000, 3000);
    Prepared p = prepare(path, 20);
    for (auto _ : state)
        for (int i = 0; i < p.frames.count(); ++i)
            benchmark::DoNotOptimize(p.frames[i]);
    state.SetLabel("401 frames");
}
BENCHMARK(BM_FramesOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeReduced(benchmark::State& state)
{
    const QString path = testPhoto(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(frames::decodePhoto(path));
}
BENCHMARK(BM_DecodeReduced)->Args({6000, 4000})->Args({4000, 3000})->Unit(benchmark::kMillisecond)->UseRealTime();

// djpeg on the same file: at full size and at the scale our decoder picks (1/2 here).
void BM_Djpeg(benchmark::State& state)
{
    const QString path = testPhoto(int(state.range(0)), int(state.range(1)));
    const std::string scale = state.range(2) == 1 ? "" : " -scale 1/" + std::to_string(state.range(2));
    const std::string command = "djpeg" + scale + " '" + path.toStdString() + "' > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("djpeg not available");
            break;
        }
    }
    state.SetLabel(state.range(2) == 1 ? "full size" : "scale 1/" + std::to_string(state.range(2)));
}
BENCHMARK(BM_Djpeg)
    ->Args({6000, 4000, 1})
    ->Args({6000, 4000, 2})
    ->Args({4000, 3000, 1})
    ->Args({4000, 3000, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchsupport::prepareProcess();
    QGuiApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
