#include "platform/desktop/sound_player.h"

#include "platform/desktop/desktop_log.h"
#include "platform/desktop/sound_clip.h"
#include "platform/desktop/sound_server.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// The sound server answers a new client within a few milliseconds; a loaded machine may take
// longer, a server that hangs never answers.
constexpr int kServerAnswerMs = 2000;
// A stream that never says it has finished (its server went away) goes this long after its end.
constexpr int kStreamGraceMs = 5000;
// Ending the thread takes a few milliseconds, each stream closed on a loaded machine a little more.
constexpr int kThreadEndMs = 500;
// Once the last samples are handed over, the server still plays what it holds: up to a buffer.
constexpr int kPlayOutMarginMs = 100;

// ---- what Qt's audio output says goes to no terminal -------------------------------------------

// True on the player's thread, where everything said that is not the program's own is said by
// Qt's audio output (its PulseAudio back end, which retries a lost server every 3 s and says so).
thread_local bool t_onPlayerThread = false;
std::atomic<QtMessageHandler> g_nextHandler{nullptr};

// What Qt's PulseAudio back end says, in Qt's default category, on the PulseAudio main loop's
// own thread or on ours.
constexpr std::array<const char*, 5> kAudioOutputTexts{{"PulseAudioService:", "Failed to get server information",
                                                        "Failed to get sink information",
                                                        "Stream error:", "No audio device detected"}};

bool saidByAudioOutput(const QMessageLogContext& context, const QString& message)
{
    const QLatin1StringView category(context.category ? context.category : "default");
    if (category.startsWith(QLatin1StringView("qt.multimedia")))
        return true;
    if (category != QLatin1StringView("default"))
        return false; // the program's own, and Qt's other reports, pass
    return t_onPlayerThread || std::any_of(kAudioOutputTexts.begin(), kAudioOutputTexts.end(),
                                           [&](const char* text) { return message.contains(QLatin1StringView(text)); });
}

void keepAudioOutputOffTheTerminal(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Debug lines show only where the developer's logging rules ask for them; a fatal message
    // ends the program whatever is done with it.
    if (type != QtDebugMsg && type != QtFatalMsg && saidByAudioOutput(context, message))
        return;
    if (const QtMessageHandler next = g_nextHandler.load())
        next(type, context, message);
}

void installMessageFilter()
{
    static std::once_flag installed;
    std::call_once(installed, [] { g_nextHandler.store(qInstallMessageHandler(keepAudioOutputOffTheTerminal)); });
}

struct Request {
    std::shared_ptr<const SoundClip> clip;
    int volume = 100;
};

std::mutex& leftBehindLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

struct SoundPlayer::Line {
    QThread thread;
    std::unique_ptr<QObject> streams = std::make_unique<QObject>(); // on the thread: the parent of what plays
    std::mutex lock;
    std::deque<Request> waiting; // under lock
    std::atomic<bool> stopping{false};

    Line()
    {
        thread.setObjectName(QStringLiteral("kelvara sounds"));
        streams->moveToThread(&thread);
    }
    // Has the thread look at what waits, or end, from its event loop.
    void knock()
    {
        QMetaObject::invokeMethod(
            streams.get(), [this] { takeRequests(); }, Qt::QueuedConnection);
    }
    // On the thread, at each knock: plays what waits, or, once stopping, ends every stream.
    void takeRequests();
    void playOnThread(const SoundClip& clip, int volume);
};

SoundPlayer::SoundPlayer() : m_line(std::make_unique<Line>())
{
}

SoundPlayer::~SoundPlayer()
{
    if (!m_line->thread.isRunning())
        return;
    m_line->stopping = true;
    m_line->knock(); // the streams end on their own thread, where their timers live
    if (m_line->thread.wait(QDeadlineTimer(kThreadEndMs)))
        return;
    qCDebug(lcDesktop, "the sound thread did not end: left to the end of the process");
    // Never freed (a thread still running must not be destroyed), but still reachable.
    const std::lock_guard guard(leftBehindLock());
    leftBehind().push_back(m_line.release());
}

std::vector<SoundPlayer::Line*>& SoundPlayer::leftBehind()
{
    static auto* lines = new std::vector<Line*>;
    return *lines;
}

bool SoundPlayer::anyLeftBehind()
{
    const std::lock_guard guard(leftBehindLock());
    return !leftBehind().empty();
}

void SoundPlayer::play(std::shared_ptr<const SoundClip> clip, int volume)
{
    if (!clip)
        return;
    {
        const std::lock_guard guard(m_line->lock);
        m_line->waiting.push_back({std::move(clip), volume});
    }
    if (!m_line->thread.isRunning()) {
        installMessageFilter();
        m_line->thread.start();
    }
    m_line->knock();
}

void SoundPlayer::Line::takeRequests()
{
    t_onPlayerThread = true;
    for (;;) {
        Request request;
        {
            const std::lock_guard guard(lock);
            if (stopping || waiting.empty())
                break;
            request = std::move(waiting.front());
            waiting.pop_front();
        }
        playOnThread(*request.clip, request.volume);
    }
    if (!stopping)
        return;
    // One at a time, the list read again each time: a stream's end lets Qt handle events.
    while (!streams->children().isEmpty())
        delete streams->children().constFirst();
    thread.quit();
}

void SoundPlayer::Line::playOnThread(const SoundClip& clip, int volume)
{
    const DecodedAudio& audio = clip.samples(); // decoded here, at the first play
    if (audio.isEmpty())
        return; // the clip has said why
    const SoundServerAnswer server = askSoundServer(kServerAnswerMs, stopping);
    if (!server.answers) {
        qCDebug(lcDesktop, "sound not played: %s: no sound server: %s", qUtf8Printable(clip.path()),
                qUtf8Printable(server.reason));
        return;
    }
    QAudioFormat format;
    format.setSampleRate(audio.sampleRate);
    format.setChannelCount(audio.channels);
    format.setSampleFormat(QAudioFormat::Int16);

    // One stream per sound, so that sounds overlap; it goes when it has played. Its samples are
    // its child: the stream still reads them while it closes.
    auto* sink = new QAudioSink(format, streams.get());
    auto* source = new QBuffer(sink);
    source->setData(audio.samples); // shared with the clip, not copied
    source->open(QIODevice::ReadOnly);
    sink->setVolume(double(std::clamp(volume, 0, 100)) / 100.0);
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink, source, format](QAudio::State state) {
        if (state == QAudio::StoppedState) {
            sink->deleteLater();
            return;
        }
        // Idle before the end is a late read on a busy machine: it goes on. Idle at the end says
        // the last samples went to the server, not that they were heard: closing the stream now
        // would cut off its end.
        if (state == QAudio::IdleState && source->atEnd())
            QTimer::singleShot(int(format.durationForBytes(sink->bufferSize()) / 1000) + kPlayOutMarginMs, sink,
                               &QObject::deleteLater);
    });
    auto* lastCall = new QTimer(sink);
    lastCall->setSingleShot(true);
    QObject::connect(lastCall, &QTimer::timeout, sink, &QObject::deleteLater);
    lastCall->start(int(audio.milliseconds()) + kStreamGraceMs);
    sink->start(source);
    if (sink->state() == QAudio::StoppedState) {
        qCDebug(lcDesktop, "sound not played: %s: the sound server took no stream (error %d)",
                qUtf8Printable(clip.path()), int(sink->error()));
        sink->deleteLater();
    }
}

} // namespace platform
