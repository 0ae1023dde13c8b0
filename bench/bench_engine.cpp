// Preparing one print, as the engine's worker does it: decode (reduced in the DCT domain),
// orientation, the enlargement test, thumbnails, every one of the 401 frames rendered once, and
// the window's shape. Targets on one core: 24 MP within 200 ms, 12 MP within 120 ms, and at most
// 60 MB held per developing print. djpeg on the same file is timed beside it for reference.
//
//   bench_engine                    # the benchmarks
//   bench_engine --memory=prints    # resident memory of the process with no print, with six
//                                   # print windows developing and with the six developed at once
//                                   # ("Develop now"), from 3000 x 2000 photos; target: at most
//                                   # 5 MB per developed print

#include "bench_support.h"
#include "common/state/state.h"
#include "engine/data_package.h"
#include "engine/frames.h"
#include "engine/resizer.h"
#include "engine/window_vexa.h"
#include "fake_desktop.h"
#include "metadata/exif_read.h"
#include "platform/picture/picture.h"
#include "print_pictures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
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
    // Frames are made when shown and none is kept; the set keeps what they are made of.
    const qint64 held = kept.gOriginal.image.sizeInBytes() + kept.shape.image.sizeInBytes() + kept.frames.heldBytes();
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

// ---- resident memory of print windows ----------------------------------------------------------

using benchsupport::Memory;
using benchsupport::settledMemory;

void report(const char* what, Memory now, Memory none, int prints)
{
    std::cout << std::fixed << std::setprecision(1) << what << ": resident " << now.resident << " MB";
    if (prints > 0)
        std::cout << " (" << (now.resident - none.resident) / prints << " MB per print)";
    std::cout << ", heap in use " << now.heapInUse << " MB";
    if (prints > 0)
        std::cout << " (" << (now.heapInUse - none.heapInUse) / prints << " MB per print)";
    std::cout << "\n";
}

// Six print windows as the program makes them, each prepared in turn as the queue starts them,
// their playback parked, then each developed with the context menu's "Develop now".
int measurePrintWindows()
{
    constexpr int kPrints = 6;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    if (!testsupport::installPrintPictures(benchsupport::bundleFolder()))
        std::cerr << "datas not found beside the bundle: using made-up frame pictures\n";
    globals::applySettingDefaults();
    globals::gFlash = false;
    globals::gSoundEffect = false;
    globals::gAlertWindowSmall = false;
    globals::gAutoOpen = false;
    globals::gDefaultSaveState = true; // prints beside their photos, in the scratch folder
    globals::g_random = std::make_unique<platform::Random>(11);
    testsupport::ScopedFakeDesktop desktop; // the reveal after "Develop now" opens no file manager

    QString source;
    {
        // The picture the photo file is made of is the benchmark's, not the program's.
        const platform::FreedMemoryGivenBack madeHere;
        source = testPhoto(3000, 2000);
    }
    QStringList photos;
    for (int i = 0; i < kPrints; ++i) {
        photos << folder.filePath(QStringLiteral("photo%1.jpg").arg(i + 1));
        if (!QFile::copy(source, photos.last()))
            return 1;
    }

    const Memory none = settledMemory(1000);
    report("no print", none, none, 0);
    std::vector<std::unique_ptr<WindowVexa>> windows;
    for (const QString& photo : photos) {
        windows.push_back(std::make_unique<WindowVexa>(platform::FolderItem(photo), platform::Picture()));
        WindowVexa& window = *windows.back();
        window.runEngine(); // the first one has started already
        if (!benchsupport::waitUntilPrepared(window)) {
            std::cerr << "print of " << photo.toStdString() << " not prepared\n";
            return 1;
        }
        window.timer_tempo.setPeriod(100000000);
    }
    report("six developing", settledMemory(1000), none, kPrints);

    for (const auto& window : windows) {
        window->contextualMenuAction(QStringLiteral("develop"));
        if (window->numero_de_vexa != window->vexaThread->steps || window->fSAVE.isNull() || !window->hasShape()) {
            std::cerr << "print of " << window->f.absolutePath().toStdString() << " not developed and saved\n";
            return 1;
        }
    }
    // Each packs its window photo on its worker meanwhile.
    const QDeadlineTimer packed(60000);
    for (const auto& window : windows)
        while (window->vexaThread->prepared().packedWindowPhoto.isEmpty() && !packed.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    report("six developed", settledMemory(1000), none, kPrints);
    windows.clear();
    report("all closed", settledMemory(1000), none, 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::prepareProcess();
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--memory=prints")
            return measurePrintWindows();
    return benchsupport::runBenchmarks(argc, argv);
}
