/*
 * Implements the recording fake desktop. Every service call appends a Shown entry describing
 * itself and passes that entry to onShown if one is set. Calls that must answer return the next
 * queued answer, or a fixed fallback when the queue is empty. messages(), count() and log() only
 * read the recorded list. ScopedFakeDesktop installs a new FakeDesktop and keeps a plain pointer
 * to it for the test; on destruction it reinstalls the desktop that was there before.
 */
#include "fake_desktop.h"

#include "platform/desktop/sound.h"

namespace testsupport {

namespace {
// Answers are consumed in order. With one queued answer, the first call returns it and every later
// call returns the fallback.
template <typename T> T takeFront(std::deque<T>& queue, T fallback)
{
    if (queue.empty())
        return fallback;
    T v = queue.front();
    queue.pop_front();
    return v;
}
} // namespace

void FakeDesktop::messageBox(const QString& text)
{
    // The entry is recorded before onShown runs, so the callback sees it as the last item in
    // shown.
    shown.push_back({Shown::Message, text, {}, {}, 0});
    if (onShown)
        onShown(shown.back());
}

platform::DialogButton FakeDesktop::showMessageDialog(const platform::MessageDialog& dialog)
{
    shown.push_back({Shown::Dialog, dialog.message, dialog, {}, 0});
    if (onShown)
        onShown(shown.back());
    // With no queued answer, a dialog is answered with Action.
    return takeFront(dialogAnswers, platform::DialogButton::Action);
}

std::optional<QString> FakeDesktop::chooseOpenFile(const platform::FileDialog& dialog)
{
    shown.push_back({Shown::OpenFile, dialog.title, {}, dialog, 0});
    if (onShown)
        onShown(shown.back());
    // With no queued path, the chooser behaves as cancelled by returning an empty optional. The
    // open, save and folder choosers all draw from the same chooserAnswers queue in call order.
    return takeFront(chooserAnswers, std::optional<QString>{});
}

std::optional<QString> FakeDesktop::chooseSaveFile(const platform::FileDialog& dialog)
{
    shown.push_back({Shown::SaveFile, dialog.title, {}, dialog, 0});
    if (onShown)
        onShown(shown.back());
    return takeFront(chooserAnswers, std::optional<QString>{});
}

std::optional<QString> FakeDesktop::chooseFolder(const platform::FileDialog& dialog)
{
    shown.push_back({Shown::Folder, dialog.title, {}, dialog, 0});
    if (onShown)
        onShown(shown.back());
    return takeFront(chooserAnswers, std::optional<QString>{});
}

void FakeDesktop::beep()
{
    shown.push_back({Shown::Beep, {}, {}, {}, 0});
    if (onShown)
        onShown(shown.back());
}

void FakeDesktop::playSound(const platform::Sound& sound)
{
    // A sound is recorded by its path and volume, the only call that fills the volume field.
    shown.push_back({Shown::Sound, sound.path, {}, {}, sound.volume});
    if (onShown)
        onShown(shown.back());
}

void FakeDesktop::openUrl(const QUrl& url)
{
    shown.push_back({Shown::Url, url.toString(), {}, {}, 0});
    if (onShown)
        onShown(shown.back());
}

bool FakeDesktop::openFile(const QString& path)
{
    shown.push_back({Shown::Open, path, {}, {}, 0});
    if (onShown)
        onShown(shown.back());
    // Returns the configured answer, which is true unless a test changed openFileAnswer.
    return openFileAnswer;
}

platform::RevealResult FakeDesktop::revealInFileManager(const QString& path)
{
    shown.push_back({Shown::Reveal, path, {}, {}, 0});
    if (onShown)
        onShown(shown.back());
    // Returns revealAnswer, which starts as Shown.
    return revealAnswer;
}

QStringList FakeDesktop::messages() const
{
    QStringList out;
    for (const auto& s : shown)
        if (s.kind == Shown::Message)
            out << s.text;
    return out;
}

// Counts recorded items of one kind; for example, two beeps and one message give count(Beep) == 2.
int FakeDesktop::count(Shown::Kind kind) const
{
    int n = 0;
    for (const auto& s : shown)
        n += s.kind == kind ? 1 : 0;
    return n;
}

QStringList FakeDesktop::log() const
{
    // Indexed by the Kind value, so this list must stay in the enum's order, Message through
    // Reveal.
    static const char* names[] = {"message", "dialog", "open-file", "save-file", "folder",
                                  "beep",    "sound",  "url",       "open",      "reveal"};
    QStringList out;
    // A beep has no text and is written as just "beep"; every other item is "<kind>: <text>", such
    // as "message: Hi".
    for (const auto& s : shown)
        out << (s.kind == Shown::Beep ? QStringLiteral("beep")
                                      : QStringLiteral("%1: %2").arg(QLatin1String(names[s.kind]), s.text));
    return out;
}

ScopedFakeDesktop::ScopedFakeDesktop()
{
    auto fake = std::make_unique<FakeDesktop>();
    // The pointer is taken before ownership moves into installDesktop, so the test can still reach
    // the fake while this object lives.
    m_fake = fake.get();
    m_previous = platform::installDesktop(std::move(fake));
}

ScopedFakeDesktop::~ScopedFakeDesktop()
{
    // Puts the services back to what they were before this object was made.
    platform::installDesktop(std::move(m_previous));
}

} // namespace testsupport
