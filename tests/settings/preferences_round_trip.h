#pragma once
// The preference file's round trip, the check of its fuzz target (bench/fuzz/preferences_fuzz.cpp)
// shared with the test that replays every input that ever failed it: any bytes are read as the
// file would be, the settings that leaves are written by the program's writer to the real
// preference file, every setting is changed, and the file is read again. The second read must be
// complete (no message, no setting left out) and give back exactly the settings the first one
// left.

#include "common/state/state.h"
#include "fake_desktop.h"
#include "settings/preferences.h"

#include <QStringList>

namespace prefsroundtrip {

struct Settings {
    bool defaultSaveState = false;
    QString savePath;
    bool autoRotation = false;
    bool noisePaper = false;
    bool noisePhoto = false;
    bool alertWindowSmall = false;
    int thumbRotation = 0;
    bool autoOpen = false;
    bool soundEffect = false;
    int vignettingValue = 0;
    QString windPos;
    bool blur = false;
    bool flash = false;
    bool operator==(const Settings&) const = default;

    static Settings current()
    {
        using namespace globals;
        return {gDefaultSaveState, gSavePath,      gAutoRotation, gNoisePaper,  gNoisePhoto,
                gAlertWindowSmall, gThumbRotation, gAutoOpen,     gSoundEffect, gVignettingValue,
                gwindPos,          gBlur,          gFlash};
    }

    void apply() const
    {
        using namespace globals;
        gDefaultSaveState = defaultSaveState;
        gSavePath = savePath;
        gAutoRotation = autoRotation;
        gNoisePaper = noisePaper;
        gNoisePhoto = noisePhoto;
        gAlertWindowSmall = alertWindowSmall;
        gThumbRotation = thumbRotation;
        gAutoOpen = autoOpen;
        gSoundEffect = soundEffect;
        gVignettingValue = vignettingValue;
        gwindPos = windPos;
        gBlur = blur;
        gFlash = flash;
    }

    // Every setting different, so a setting the second read leaves out cannot pass for read.
    Settings changed() const
    {
        Settings s = *this;
        for (bool* b : {&s.defaultSaveState, &s.autoRotation, &s.noisePaper, &s.noisePhoto, &s.alertWindowSmall,
                        &s.autoOpen, &s.soundEffect, &s.blur, &s.flash})
            *b = !*b;
        s.thumbRotation ^= 1;
        s.vignettingValue ^= 1;
        s.savePath += QLatin1Char('~');
        s.windPos += QLatin1Char('~');
        return s;
    }

    QString text() const
    {
        return QStringList{QString::number(defaultSaveState),
                           savePath,
                           QString::number(autoRotation),
                           QString::number(noisePaper),
                           QString::number(noisePhoto),
                           QString::number(alertWindowSmall),
                           QString::number(thumbRotation),
                           QString::number(autoOpen),
                           QString::number(soundEffect),
                           QString::number(vignettingValue),
                           windPos,
                           QString::number(blur),
                           QString::number(flash)}
            .join(QLatin1Char('|'));
    }
};

// The writer keeps the window position as its first four comma-separated fields, adding empty
// ones where there are fewer.
inline QString asFourFields(const QString& windPos)
{
    QStringList fields = windPos.split(QLatin1Char(','));
    fields.resize(4);
    return fields.join(QLatin1Char(','));
}

// Runs the round trip from `start` (the settings before the first read; the preference file's
// name and folder set up, `desktop` installed). Empty when it holds, else what differed.
inline QString fault(const QByteArray& input, const Settings& start, testsupport::FakeDesktop& desktop)
{
    start.apply();
    preferences::readPrefFrom(input, QStringLiteral("fuzz input"));
    // Start-up puts the Pictures folder in place of a destination that is not an absolute path
    // before anything is written: an empty one never reaches the file, which could not hold it
    // (an element without text reads as a damaged file).
    if (globals::gSavePath.isEmpty())
        globals::gSavePath = start.savePath;
    Settings expected = Settings::current();
    expected.windPos = asFourFields(expected.windPos);

    preferences::CreatePref();
    expected.changed().apply();
    desktop.shown.clear();
    preferences::ReadPref();
    const Settings reread = Settings::current();
    if (reread == expected && desktop.shown.empty())
        return {};
    return QStringLiteral("written:   %1\nread back: %2\nmessages:  %3")
        .arg(expected.text(), reread.text(), desktop.messages().join(QLatin1String(" / ")));
}

} // namespace prefsroundtrip
