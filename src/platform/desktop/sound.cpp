/*
 * Plays a sound by handing it to the desktop services unless its path is empty, and tells an MP3
 * file by its first three bytes.
 */
#include "platform/desktop/sound.h"

#include "platform/desktop/desktop.h"
#include "platform/desktop/sound_clip.h"

#include <QFile>

namespace platform {

Sound::Sound(const QString& file) : path(file), clip(std::make_shared<const SoundClip>(file))
{
}

void Sound::play() const
{
    if (!isNull())
        desktop().playSound(*this);
}

bool looksLikeMp3(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(3);
    // Two bytes are enough for the frame-sync test, so a shorter file is refused before any byte
    // is indexed.
    if (head.size() < 2)
        return false;
    if (head.startsWith("ID3"))
        return true;
    // Frame sync: eleven set bits, then a valid MPEG version and layer.
    const auto b0 = quint8(head[0]);
    const auto b1 = quint8(head[1]);
    return b0 == 0xFF && (b1 & 0xE0) == 0xE0 && (b1 & 0x18) != 0x08 && (b1 & 0x06) != 0;
}

} // namespace platform
