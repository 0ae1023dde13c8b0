#pragma once
// Keeps large picture buffers inside the process once freed, so that the next print reuses them
// instead of asking the system for fresh pages: on a virtual machine the first touch of new
// memory costs more than decoding a photo. Process-wide; called once by the program's main.

namespace platform {

void tuneAllocatorForPictures();

} // namespace platform
