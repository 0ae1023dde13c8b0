// libFuzzer target for the data package reader: any bytes must parse without reading past the
// end, looping or crashing, and what parses must survive a write and a second read unchanged.

#include "engine/data_package.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto dict = datasPackager::parsePackage(bytes);
    if (!dict)
        return 0;
    std::vector<datasPackager::Entry> entries;
    for (auto it = dict->cbegin(); it != dict->cend(); ++it)
        entries.emplace_back(it.key().text, it.value());
    const auto again = datasPackager::encodePackage(entries);
    if (!again)
        return 0; // a name too long for the writer can only come from a lenient Base64 key
    const auto reread = datasPackager::parsePackage(*again);
    if (!reread || *reread != *dict)
        __builtin_trap();
    return 0;
}
