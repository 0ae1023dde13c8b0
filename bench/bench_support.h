#pragma once
// What the benchmark programs share: the process set up as the application's main sets it up,
// the bundle they read, the run of the registered benchmarks, the kernel's view of the process's
// memory, and the wait for a print window's print.

#include "engine/window_vexa.h"
#include "platform/picture/memory_tuning.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <optional>
#include <string>

namespace benchsupport {

// First thing in main: freed picture buffers stay in the process as in the application, so the
// timings are the application's; Qt without a display.
inline void prepareProcess()
{
    platform::tuneAllocatorForPictures();
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The application bundle the benchmarks load their pictures and sounds from: KELVARA_BUNDLE, or
// the build's own beside the benchmark programs.
inline QString bundleFolder()
{
    const QString bundle = qEnvironmentVariable("KELVARA_BUNDLE");
    return bundle.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../Kelvara") : bundle;
}

// Takes a program option such as "--photo=" out of the command line, so that Google Benchmark
// sees only its own: the value, or nothing when the option is not given.
inline std::optional<std::string> takeOption(int& argc, char** argv, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, length) != 0)
            continue;
        std::string value(argv[i] + length);
        for (int j = i; j < argc; ++j)
            argv[j] = argv[j + 1]; // argv[argc] is the null pointer
        --argc;
        return value;
    }
    return std::nullopt;
}

// Runs the benchmarks the command line selects; 1 on an option Google Benchmark does not know.
inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A "VmRSS"-like field of /proc/self/status in kB; -1 where there is none.
inline long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

// The process's resident memory (what the kernel counts) and the heap blocks it has in use, in MB.
struct Memory {
    double resident = 0;
    double heapInUse = 0;
};

// Runs the event loop for a while (repaints, deferred deletes), then reads the memory.
inline Memory settledMemory(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return {statusKb("VmRSS") / 1024.0, double(mallinfo2().uordblks) / (1024.0 * 1024.0)};
}

// Runs the event loop until a print window's engine has prepared its print (at most two minutes);
// true when the window then shows, shaped.
inline bool waitUntilPrepared(WindowVexa& window)
{
    const QDeadlineTimer deadline(120000);
    while (window.engineState() != PrintJob::kNotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return window.isVisible() && window.hasShape();
}

// Starts a new peak: the kernel's high-water mark (VmHWM) drops to what is resident now.
inline void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace benchsupport
