#pragma once
// A sound file the program plays through the desktop services: its path and the volume it is
// played at (0 to 100).

#include <QString>

namespace platform {

struct Sound {
    QString path;
    int volume = 100;

    bool isNull() const { return path.isEmpty(); }
    // Plays the file at the sound's volume; silence where there is no audio device.
    void play() const;

    bool operator==(const Sound&) const = default;
};

// True when the file exists and starts like an MP3 stream: an ID3 tag or an MPEG frame sync.
bool looksLikeMp3(const QString& path);

} // namespace platform
