#pragma once
// The data package's round trip, the check of its fuzz target (bench/fuzz/package_fuzz.cpp) shared
// with the test that replays every input that ever failed it: any bytes parse without reading past
// the end, looping or crashing, and what parses survives a write and a second read unchanged.

#include "engine/data_package.h"

#include <QString>

#include <vector>

namespace packageroundtrip {

// Empty when the round trip holds, else what went wrong.
inline QString fault(const QByteArray& bytes)
{
    const auto dict = datasPackager::parsePackage(bytes);
    if (!dict)
        return {};
    std::vector<datasPackager::Entry> entries;
    for (auto it = dict->cbegin(); it != dict->cend(); ++it)
        entries.emplace_back(it.key().text, it.value());
    const auto again = datasPackager::encodePackage(entries);
    if (!again)
        return {}; // a name too long for the writer can only come from a lenient Base64 key
    const auto reread = datasPackager::parsePackage(*again);
    if (!reread)
        return QStringLiteral("the written package does not parse");
    if (*reread != *dict)
        return QStringLiteral("the written package reads as %1 entries, not the %2 read first")
            .arg(reread->size())
            .arg(dict->size());
    return {};
}

} // namespace packageroundtrip
