#pragma once
// A sound the program plays through the desktop services: the file it comes from, the volume it
// is played at (0 to 100) and its clip, the samples decoded from the file on the first play and
// shared by every copy of the sound.

#include <QString>

#include <memory>

namespace platform {

class SoundClip;

struct Sound {
    Sound() = default;
    // The file's samples are decoded when it is first played, off the GUI thread.
    explicit Sound(const QString& file);

    QString path;
    int volume = 100;
    std::shared_ptr<const SoundClip> clip;

    bool isNull() const { return path.isEmpty(); }
    // Plays the sound at its volume; silence where there is no sound server.
    void play() const;

    bool operator==(const Sound&) const = default;
};

// True when the file exists and starts like an MP3 stream: an ID3 tag or an MPEG frame sync.
bool looksLikeMp3(const QString& path);

} // namespace platform
