// What the package reader calls besides the parser, reduced to nothing: the fuzzer exercises
// only the bytes-to-dictionary path.

#include "platform/desktop/desktop.h"
#include "platform/desktop/special_folders.h"
#include "platform/picture/picture.h"

#include <cstdlib>

namespace globals {
bool gQuitNow = false;
void requestQuit()
{
}
} // namespace globals

namespace platform {
PngPicture pngFromBytes(const QByteArray&, double)
{
    return {};
}
FolderItem applicationBundle()
{
    return {};
}
Desktop& desktop()
{
    std::abort(); // never reached from the parser
}
} // namespace platform
