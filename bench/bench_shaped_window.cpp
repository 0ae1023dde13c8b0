// A print window showing its frames: each frame is a new picture through the same turned card's
// mask, 400 times per print, while the window's shape (and where it takes the pointer) stays the
// card's. Timed per frame: with the one mask shared by every frame (as the print window does), with
// an equal mask copied per frame (compared pixel for pixel), and with a mask that really changes
// (the shape made again each time), beside the picture's conversion alone, which every frame pays.
// Target: a frame whose mask did not change costs within 20 % of the conversion alone.
#include "bench_support.h"
#include "platform/desktop/shaped_window.h"
#include "platform/picture/picture.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

using platform::Picture;

namespace {

constexpr int kWindow = 250;

// The turned card's outline, as the print window's mask: black where the card is.
QImage cardMask(int degrees)
{
    QImage mask(kWindow, kWindow, QImage::Format_Grayscale8);
    mask.fill(255);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(117, 117);
    painter.rotate(degrees);
    painter.fillRect(QRectF(-75, -91, 150, 182), Qt::black);
    return mask;
}

// Frames of a developing print: the same card, a little lighter each time.
QImage frame(int level)
{
    QImage image(kWindow, kWindow, QImage::Format_RGB32);
    image.fill(qRgb(90 + level % 100, 60 + level % 80, 30));
    return image;
}

enum class MaskKind { Shared, EqualCopy, Changing };

void showFrames(benchmark::State& state, MaskKind kind)
{
    platform::overrideTranslucentWindows(true);
    platform::ShapedWindow window;
    window.resize(kWindow, kWindow);
    const QImage shared = cardMask(12);
    const QImage other = cardMask(13);
    int level = 0;
    for (auto _ : state) {
        QImage mask = shared;
        if (kind == MaskKind::EqualCopy)
            mask = shared.copy();
        else if (kind == MaskKind::Changing)
            mask = level % 2 ? other : shared;
        window.setShape(Picture(frame(level), mask), Picture::Colours::LaidOnBlack);
        benchmark::DoNotOptimize(window.opaqueRegion().rectCount());
        ++level;
    }
    platform::overrideTranslucentWindows(std::nullopt);
}

void BM_FrameSharedMask(benchmark::State& state)
{
    showFrames(state, MaskKind::Shared);
}
void BM_FrameEqualMaskCopied(benchmark::State& state)
{
    showFrames(state, MaskKind::EqualCopy);
}
void BM_FrameChangingMask(benchmark::State& state)
{
    showFrames(state, MaskKind::Changing);
}

// The conversion every frame needs to be painted, whatever becomes of the shape.
void BM_FrameConversionOnly(benchmark::State& state)
{
    const QImage mask = cardMask(12);
    int level = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Picture(frame(level), mask).toArgb(Picture::Colours::LaidOnBlack).constBits());
        ++level;
    }
}

} // namespace

BENCHMARK(BM_FrameConversionOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameSharedMask)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameEqualMaskCopied)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameChangingMask)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchsupport::prepareProcess();
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
