// libFuzzer target: arbitrary bytes, laid out as a JPEG, TIFF, Photoshop, EPS or resource-fork
// file (see tests/metadata/fuzz_input.h), read by the EXIF reader. The reader must end every
// read with a result or a reported failure, never crash, hang or read outside the file.

#include "fuzz_input.h"
#include "metadata/exif_info.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path =
        fuzzinput::writeInput(dir.path(), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const EXIFInfo::Dictionary d = EXIFInfo::EXIFInfo(path);
    // 34 keys, plus "Error" when the read failed: anything else is a fault.
    if (d.size() != 34 && !(d.size() == 35 && d.contains({QStringLiteral("Error")})))
        std::abort();
    return 0;
}
