#pragma once
// Plays sound clips through Qt's audio output (QAudioSink, which talks to PulseAudio or to
// PipeWire's PulseAudio service) on a thread of its own, which owns every stream. The first sound
// decodes its file and connects to the sound server there, so the GUI thread never waits for
// either: play() only hands the clip over. A sound asked for while the thread is still busy with
// an earlier one plays as soon as that is done, a few milliseconds later.
//
// Without a sound server, or for a clip with no samples, nothing plays and nothing is written to
// the terminal: the sound server is asked before each sound, and what Qt's audio output says on
// its own goes to no terminal (the developer log, "kelvara.desktop", says why a sound was silent).
//
// The sounds asked for pass to the thread under this object's lock; Qt's event queue carries only
// a knock (a queued call that holds nothing), so the thread checks see every hand-over.

#include <memory>
#include <vector>

namespace platform {

class SoundClip;

class SoundPlayer {
public:
    SoundPlayer();
    // Stops what still plays and ends the thread. A thread that does not end within half a second
    // (stuck inside Qt's audio output, which waits without a limit for a stream on a sound server
    // that went away while the stream was being set up) is left behind with what it uses, so that
    // quitting never waits for it; the end of the process ends it.
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Returns at once; the thread starts with the first sound. Volume from 0 to 100.
    void play(std::shared_ptr<const SoundClip> clip, int volume);

    // Whether a player's thread was left behind. It may hold the audio library's locks, and that
    // library's own clean-up at the end of the process would then abort: such a process ends
    // without the clean-up (std::_Exit) once the program's own has been done.
    static bool anyLeftBehind();

private:
    struct Line; // the thread, its streams and the sounds waiting for it
    static std::vector<Line*>& leftBehind();
    std::unique_ptr<Line> m_line;
};

} // namespace platform
