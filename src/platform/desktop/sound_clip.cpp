#include "platform/desktop/sound_clip.h"

#include "platform/desktop/desktop_log.h"

#include <QFile>

#include <array>
#include <memory>

#include <mpg123.h>

namespace platform {

namespace {

// The program's sounds last a second or two; a file put in their place that lasts longer plays
// its first minute, and no more is kept.
constexpr int kLongestSeconds = 60;
// A minute of MP3 at its highest bit rate takes under 5 MB: no more of a file than this is read.
constexpr qint64 kLongestFileBytes = 8 * 1024 * 1024;

struct HandleDelete {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Decoder = std::unique_ptr<mpg123_handle, HandleDelete>;

// A decoder that gives 16-bit samples at any rate the stream has, mono or stereo, and writes
// nothing to standard error about a damaged stream.
Decoder openDecoder()
{
    int error = MPG123_OK;
    Decoder decoder(mpg123_new(nullptr, &error));
    if (!decoder)
        return {};
    mpg123_param(decoder.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(decoder.get());
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(decoder.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(decoder.get()) != MPG123_OK)
        return {};
    return decoder;
}

} // namespace

DecodedAudio decodeMp3(const QByteArray& bytes)
{
    DecodedAudio audio;
    const Decoder decoder = openDecoder();
    if (!decoder || bytes.isEmpty())
        return audio;
    // The whole file at once: it is small, and the decoder then sees where it ends.
    if (mpg123_feed(decoder.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size())) !=
        MPG123_OK)
        return audio;
    std::array<unsigned char, 16384> block{};
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(decoder.get(), block.data(), block.size(), &done);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(decoder.get(), &rate, &channels, &encoding);
            // A stream that changes its format half-way keeps what came before.
            if (audio.sampleRate != 0 && (rate != audio.sampleRate || channels != audio.channels))
                break;
            audio.sampleRate = int(rate);
            audio.channels = channels;
            continue;
        }
        if (audio.channels > 0)
            audio.samples.append(reinterpret_cast<const char*>(block.data()), qsizetype(done));
        const qsizetype longest = qsizetype(kLongestSeconds) * audio.sampleRate * audio.channels * 2;
        if (audio.channels > 0 && audio.samples.size() >= longest) {
            audio.samples.truncate(longest);
            break;
        }
        if (result != MPG123_OK)
            break; // MPG123_NEED_MORE at the end of the data, or an error
    }
    if (audio.isEmpty())
        return {};
    return audio;
}

const DecodedAudio& SoundClip::samples() const
{
    std::call_once(m_decoded, [this] {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCDebug(lcDesktop, "sound not decoded: %s: %s", qUtf8Printable(m_path), qUtf8Printable(file.errorString()));
            return;
        }
        m_audio = decodeMp3(file.read(kLongestFileBytes));
        if (m_audio.isEmpty())
            qCDebug(lcDesktop, "sound not decoded: %s: no MPEG audio frame in it", qUtf8Printable(m_path));
    });
    return m_audio;
}

} // namespace platform
