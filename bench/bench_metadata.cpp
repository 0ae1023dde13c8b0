// Time per orientation read: over the sample photos (when they lie beside the tree), over one
// small Exif JPEG made here, and over a JPEG whose Software text claims 4 GB in a file padded
// (sparse) to 1.2 GB. Run that one under /usr/bin/time -v to see the reader's peak memory:
//   bench_metadata --benchmark_filter=SparseCountedText

#include "bench_support.h"
#include "metadata/exif_read.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QStringList corpusFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(KELVARA_SOURCE_DIR "/../shared/corpus/exif"), {"*.jpg", "*.jpeg", "*.tiff"},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

void BM_OrientationCorpus(benchmark::State& state)
{
    const QStringList files = corpusFiles();
    if (files.isEmpty()) {
        state.SkipWithError("sample photos not found");
        return;
    }
    for (auto _ : state)
        for (const QString& f : files)
            benchmark::DoNotOptimize(ExifRead::GetEXIFInfo(f));
    state.SetItemsProcessed(state.iterations() * files.size());
    state.counters["files"] = double(files.size());
    state.counters["per_file_us"] =
        benchmark::Counter(double(state.iterations() * files.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_OrientationCorpus)->Unit(benchmark::kMillisecond);

// Writes FF D8, an APP1 "Exif" segment holding the block tiff (whose orientation is 6), then
// tail, padded with a seek to fileSize when that is larger; then times the orientation query.
void timeOrientationQuery(benchmark::State& state, const QByteArray& tiff, const QByteArray& tail, qint64 fileSize = 0)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("bench.jpg");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return state.SkipWithError("cannot write fixture");
    const int length = 8 + int(tiff.size());
    f.write(QByteArray::fromHex("FFD8FFE1") + char(length >> 8) + char(length & 0xFF) + QByteArray("Exif\0\0", 6) +
            tiff + tail);
    if (fileSize > f.size() && (!f.seek(fileSize - 1) || !f.putChar('\0')))
        return state.SkipWithError("cannot pad the fixture");
    f.close();
    if (ExifRead::GetEXIFInfo(path) != QLatin1String("Right top"))
        return state.SkipWithError("fixture not read");
    for (auto _ : state)
        benchmark::DoNotOptimize(ExifRead::GetEXIFInfo(path));
}

void BM_OrientationSmallJpeg(benchmark::State& state)
{
    // A big-endian block: IFD0 = Orientation 6 + EXIF pointer, one sub entry.
    const QByteArray tiff = QByteArray::fromHex("4D4D002A00000008"
                                                "0002"
                                                "011200030000000100060000"
                                                "876900040000000100000026"
                                                "00000000"
                                                "0001"
                                                "A0010003000000010001000000000000");
    timeOrientationQuery(state, tiff, QByteArray(20000, '\0') + QByteArray::fromHex("FFD9"));
}
BENCHMARK(BM_OrientationSmallJpeg)->Unit(benchmark::kMicrosecond);

void BM_OrientationSparseCountedText(benchmark::State& state)
{
    // IFD0 = Software (ASCII, count 0xFFFFFFFF, at offset 0x38) + Orientation 6 + EXIF pointer;
    // an empty sub-directory; the text "Tool 1.0" ends the APP1 segment.
    const QByteArray tiff = QByteArray::fromHex("4D4D002A00000008"
                                                "0003"
                                                "01310002FFFFFFFF00000038"
                                                "011200030000000100060000"
                                                "876900040000000100000032"
                                                "00000000"
                                                "0000"
                                                "00000000") +
                            QByteArray("Tool 1.0");
    timeOrientationQuery(state, tiff, QByteArray::fromHex("FFD9"), 1'200'000'000);
}
BENCHMARK(BM_OrientationSparseCountedText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchsupport::prepareProcess();
    return benchsupport::runBenchmarks(argc, argv);
}
