// libFuzzer target for the JPEG and PNG decoders: the check of tests/platform/picture_decoding_check.h
// (the first byte picks the decoder and its options, the rest is the photo, decoded from a file
// and from memory) on every input.

#include "picture_decoding_check.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString fault =
        picturedecoding::fault(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), dir.path());
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(fault));
        std::abort();
    }
    return 0;
}
