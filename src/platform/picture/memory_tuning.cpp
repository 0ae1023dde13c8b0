#include "platform/picture/memory_tuning.h"

#include <malloc.h>

#include <atomic>

namespace platform {

namespace {

constexpr int kFreedMemoryKept = 256 * 1024 * 1024;
std::atomic<bool> tuned{false};

} // namespace

void tuneAllocatorForPictures()
{
    // Blocks up to 32 MiB (glibc's ceiling for this setting) come from the heap rather than
    // from fresh mappings, and up to 256 MiB of freed heap stays in the process.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, kFreedMemoryKept);
    tuned.store(true);
}

// A heap's free top goes back only when a block freed into that heap finds it above the trim
// threshold, and malloc_trim gives back the free blocks inside every heap but the top of the
// main one alone: the tops of the worker threads' heaps need the lower threshold while their
// pictures are freed.
FreedMemoryGivenBack::FreedMemoryGivenBack() : m_tuned(tuned.load())
{
    if (m_tuned)
        mallopt(M_TRIM_THRESHOLD, 0);
}

FreedMemoryGivenBack::~FreedMemoryGivenBack()
{
    malloc_trim(0);
    if (m_tuned)
        mallopt(M_TRIM_THRESHOLD, kFreedMemoryKept);
}

} // namespace platform
