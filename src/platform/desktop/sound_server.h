#pragma once
// Whether a PulseAudio sound server (or PipeWire's PulseAudio service) answers, asked with
// libpulse as Qt's audio output would find it. Asked before a sound is handed to Qt: without a
// server, Qt's audio output writes its complaints to the terminal and retries every few seconds.

#include <QString>

#include <atomic>

namespace platform {

struct SoundServerAnswer {
    bool answers = false;
    QString reason; // why not, when it does not
};

// Connects and disconnects at once. Blocks the calling thread until the server answers, refuses
// or has said nothing for timeoutMs, or until cancel is set (checked every 50 ms).
SoundServerAnswer askSoundServer(int timeoutMs, const std::atomic<bool>& cancel);

} // namespace platform
