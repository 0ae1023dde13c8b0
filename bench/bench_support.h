#pragma once
// What the benchmark programs share: the process set up as the application's main sets it up,
// the run of the registered benchmarks, and the kernel's view of the process's memory.

#include "platform/picture/memory_tuning.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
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

// Starts a new peak: the kernel's high-water mark (VmHWM) drops to what is resident now.
inline void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace benchsupport
