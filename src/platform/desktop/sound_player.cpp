#include "platform/desktop/sound_player.h"

#include "platform/desktop/desktop_log.h"
#include "platform/desktop/sound_clip.h"
#include "platform/desktop/sound_server.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <mutex>

namespace platform {

namespace {

// The sound server answers a new client within a few milliseconds; a loaded machine may take
// longer, a server that hangs never answers.
constexpr int kServerAnswerMs = 2000;
// A stream that never says it has finished (its server went away) goes this long after its end.
constexpr int kStreamGraceMs = 5000;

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
    if (category.startsWith(QLatin1StringView("kelvara.")))
        return false;
    if (t_onPlayerThread || category.startsWith(QLatin1StringView("qt.multimedia")))
        return true;
    return category == QLatin1StringView("default") &&
           std::any_of(kAudioOutputTexts.begin(), kAudioOutputTexts.end(),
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

} // namespace

SoundPlayer::SoundPlayer() : m_streams(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("kelvara sounds"));
    m_streams->moveToThread(&m_thread);
    connect(
        this, &SoundPlayer::knocked, m_streams.get(), [this] { takeRequests(); }, Qt::QueuedConnection);
}

SoundPlayer::~SoundPlayer()
{
    if (!m_thread.isRunning())
        return;
    m_stopping = true;
    emit knocked(QPrivateSignal()); // the streams end on their own thread, where their timers live
    m_thread.wait();
}

void SoundPlayer::play(std::shared_ptr<const SoundClip> clip, int volume)
{
    if (!clip)
        return;
    {
        const std::lock_guard guard(m_lock);
        m_waiting.push_back({std::move(clip), volume});
    }
    if (!m_thread.isRunning()) {
        installMessageFilter();
        m_thread.start();
    }
    emit knocked(QPrivateSignal());
}

void SoundPlayer::takeRequests()
{
    t_onPlayerThread = true;
    for (;;) {
        Request request;
        {
            const std::lock_guard guard(m_lock);
            if (m_stopping || m_waiting.empty())
                break;
            request = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        playOnThread(*request.clip, request.volume);
    }
    if (!m_stopping)
        return;
    // One at a time, the list read again each time: a stream's end lets Qt handle events.
    while (!m_streams->children().isEmpty())
        delete m_streams->children().constFirst();
    m_thread.quit();
}

void SoundPlayer::playOnThread(const SoundClip& clip, int volume)
{
    const DecodedAudio& audio = clip.samples(); // decoded here, at the first play
    if (audio.isEmpty())
        return; // the clip has said why
    const SoundServerAnswer server = askSoundServer(kServerAnswerMs, m_stopping);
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
    auto* sink = new QAudioSink(format, m_streams.get());
    auto* source = new QBuffer(sink);
    source->setData(audio.samples); // shared with the clip, not copied
    source->open(QIODevice::ReadOnly);
    sink->setVolume(double(std::clamp(volume, 0, 100)) / 100.0);
    connect(sink, &QAudioSink::stateChanged, sink, [sink, source](QAudio::State state) {
        // Idle before the end is a late read on a busy machine: it goes on.
        if (state == QAudio::StoppedState || (state == QAudio::IdleState && source->atEnd()))
            sink->deleteLater();
    });
    auto* lastCall = new QTimer(sink);
    lastCall->setSingleShot(true);
    connect(lastCall, &QTimer::timeout, sink, &QObject::deleteLater);
    lastCall->start(int(audio.milliseconds()) + kStreamGraceMs);
    sink->start(source);
    if (sink->state() == QAudio::StoppedState) {
        qCDebug(lcDesktop, "sound not played: %s: the sound server took no stream (error %d)",
                qUtf8Printable(clip.path()), int(sink->error()));
        sink->deleteLater();
    }
}

} // namespace platform
