/*
 * Answers whether a PulseAudio server accepts a connection by running a private main loop by hand
 * until the context is ready, fails, is cancelled or runs out of time. The context is disconnected
 * and released before the loop is freed on every return.
 */
#include "platform/desktop/sound_server.h"

#include <QDeadlineTimer>

#include <memory>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>

namespace platform {

namespace {

struct MainloopFree {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextEnd {
    void operator()(pa_context* context) const
    {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

// Each poll waits at most 50 ms (the value is in microseconds), so cancel and the deadline are
// checked at least that often.
constexpr int kStepUsec = 50000;

} // namespace

SoundServerAnswer askSoundServer(int timeoutMs, const std::atomic<bool>& cancel)
{
    const std::unique_ptr<pa_mainloop, MainloopFree> loop(pa_mainloop_new());
    if (!loop)
        return {false, QStringLiteral("no PulseAudio main loop")};
    // Declared after the loop, so it ends first.
    const std::unique_ptr<pa_context, ContextEnd> context(pa_context_new(pa_mainloop_get_api(loop.get()), "Kelvara"));
    if (!context)
        return {false, QStringLiteral("no PulseAudio context")};
    // No flags, as Qt's audio output connects: a server the user's settings start on demand starts.
    if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
        return {false, QString::fromUtf8(pa_strerror(pa_context_errno(context.get())))};
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // The state is read before each loop step, so a context that is already ready or failed
        // answers without waiting.
        const pa_context_state_t state = pa_context_get_state(context.get());
        if (state == PA_CONTEXT_READY)
            return {true, {}};
        // PA_CONTEXT_IS_GOOD is false once the context has failed or terminated, so a refusal
        // returns libpulse's error text.
        if (!PA_CONTEXT_IS_GOOD(state))
            return {false, QString::fromUtf8(pa_strerror(pa_context_errno(context.get())))};
        if (cancel.load())
            return {false, QStringLiteral("stopped")};
        if (deadline.hasExpired())
            return {false, QStringLiteral("no answer within %1 ms").arg(timeoutMs)};
        if (pa_mainloop_prepare(loop.get(), kStepUsec) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
            pa_mainloop_dispatch(loop.get()) < 0)
            return {false, QStringLiteral("PulseAudio main loop failed")};
    }
}

} // namespace platform
