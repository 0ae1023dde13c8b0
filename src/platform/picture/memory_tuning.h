#pragma once
// Keeps large picture buffers inside the process once freed, so that the next print reuses them
// instead of asking the system for fresh pages: on a virtual machine the first touch of new
// memory costs more than decoding a photo. Process-wide; called once by the program's main.

namespace platform {

void tuneAllocatorForPictures();

// For a moment when what is freed will not be asked for again soon (pictures of a print that is
// done with): while one lives, memory freed goes straight back to the system, from the heaps of
// every thread; when it ends, so does all freed memory the process keeps, and from then on freed
// memory is kept again. Any thread. Two may overlap: the one ending first makes freed memory
// kept again for the rest of the other's moment, which still gives all of it back at its end.
class FreedMemoryGivenBack {
public:
    FreedMemoryGivenBack();
    ~FreedMemoryGivenBack();
    FreedMemoryGivenBack(const FreedMemoryGivenBack&) = delete;
    FreedMemoryGivenBack& operator=(const FreedMemoryGivenBack&) = delete;

private:
    bool m_tuned;
};

} // namespace platform
