#include "platform/picture/memory_tuning.h"

#include <malloc.h>

namespace platform {

void tuneAllocatorForPictures()
{
    // Blocks up to 32 MiB (glibc's ceiling for this setting) come from the heap rather than
    // from fresh mappings, and up to 256 MiB of freed heap stays in the process.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

} // namespace platform
