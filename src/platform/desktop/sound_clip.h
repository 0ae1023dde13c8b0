#pragma once
// The samples of a sound file, decoded from MP3 by libmpg123: 16-bit, interleaved, at the file's
// own rate and channel count. A clip decodes its file the first time its samples are asked for,
// on whichever thread asks (the sound player's, never the GUI thread), and keeps them; a file
// that is missing or holds no MPEG audio gives no samples, once, and is not read again.

#include <QByteArray>
#include <QString>

#include <mutex>

namespace platform {

struct DecodedAudio {
    int sampleRate = 0;
    int channels = 0;
    QByteArray samples; // signed 16-bit, native byte order, channels interleaved

    bool isEmpty() const { return samples.isEmpty(); }
    qint64 frames() const { return channels > 0 ? samples.size() / qsizetype(2 * channels) : 0; }
    qint64 milliseconds() const { return sampleRate > 0 ? frames() * 1000 / sampleRate : 0; }
};

// Decodes an MP3 stream held in memory: every frame up to the first that does not decode or
// changes the format, and the first minute at most. Empty when no frame decodes. Says nothing on
// the terminal.
DecodedAudio decodeMp3(const QByteArray& bytes);

class SoundClip {
public:
    explicit SoundClip(QString path) : m_path(std::move(path)) {}
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    const QString& path() const { return m_path; }
    // Reads and decodes the file at the first call; every call returns the same samples.
    const DecodedAudio& samples() const;

private:
    QString m_path;
    mutable std::once_flag m_decoded;
    mutable DecodedAudio m_audio;
};

} // namespace platform
