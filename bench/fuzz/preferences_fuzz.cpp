// libFuzzer target for the preference file: the round trip of tests/settings/preferences_round_trip.h
// (read any bytes, write the settings, read them back: the same settings) on every input.

#include "preferences_round_trip.h"

#include "platform/desktop/desktop.h"

#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
testsupport::FakeDesktop* gDesktop = nullptr;
prefsroundtrip::Settings gStart;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A preferences folder of the run's own.
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    auto desktop = std::make_unique<testsupport::FakeDesktop>();
    gDesktop = desktop.get();
    platform::installDesktop(std::move(desktop));
    globals::g_prefname = QStringLiteral("Kelvara prefs.plist");
    globals::applySettingDefaults();
    globals::gSavePath = QStringLiteral("/home/user/Pictures");
    gStart = prefsroundtrip::Settings::current();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString fault =
        prefsroundtrip::fault(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), gStart, *gDesktop);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(fault));
        std::abort();
    }
    return 0;
}
