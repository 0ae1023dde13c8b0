// libFuzzer target for the EXIF reader: the check of tests/metadata/fuzz_input.h (arbitrary bytes,
// laid out as a JPEG, TIFF, Photoshop, EPS or resource-fork file, read by the reader, which must end
// every read with a result or a reported failure, never crash, hang or read outside the file) on
// every input.

#include "fuzz_input.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString fault =
        fuzzinput::fault(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), dir.path());
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(fault));
        std::abort();
    }
    return 0;
}
