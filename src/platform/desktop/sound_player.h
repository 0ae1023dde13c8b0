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
// a knock (a queued signal that holds nothing), so the thread checks see every hand-over.

#include <QObject>
#include <QThread>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace platform {

class SoundClip;

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    SoundPlayer();
    // Stops what still plays and ends the thread.
    ~SoundPlayer() override;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Returns at once; the thread starts with the first sound. Volume from 0 to 100.
    void play(std::shared_ptr<const SoundClip> clip, int volume);

signals:
    void knocked(QPrivateSignal);

private:
    struct Request {
        std::shared_ptr<const SoundClip> clip;
        int volume = 100;
    };
    // On the thread, at each knock: plays what waits, or, once stopping, ends every stream.
    void takeRequests();
    void playOnThread(const SoundClip& clip, int volume);

    QThread m_thread;
    std::unique_ptr<QObject> m_streams; // lives on the thread: the parent of what plays
    std::mutex m_lock;
    std::deque<Request> m_waiting; // under m_lock
    std::atomic<bool> m_stopping{false};
};

} // namespace platform
