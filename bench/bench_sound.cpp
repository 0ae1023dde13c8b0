// The two sounds as the user meets them, played through the program's desktop services against a
// PulseAudio daemon of this program's own: one null sink, its runtime folder and a fresh home
// folder for every measure in a scratch folder. Each measure runs in a process of its own:
//   gaps          a 5 ms timer on the GUI thread while the first print sound, the first chime and
//                 five more sounds play; the longest time between two ticks is how long a sound
//                 kept the GUI thread from its events. The sink's monitor is recorded, to count
//                 the sounds that were heard.
//   print-sound   resident memory before the first print, once it has shown (and played its
//   print-silent  sound) and once "Develop now" has saved it (and played the chime), with sound
//                 effects on and off; three processes each, the median counted.
// Every process lists the libraries it mapped. Targets: no GUI-thread gap over 50 ms, at most
// 10 MB more resident after the first print with its sounds than without, and no GStreamer,
// libavcodec, LLVM or Vulkan library mapped. Exit code 1 when a target is missed, 2 when nothing
// could be measured (pulseaudio or pulseaudio-utils missing).
//
//   bench_sound

#include "bench_support.h"
#include "common/resources/resources.h"
#include "common/state/state.h"
#include "engine/window_vexa.h"
#include "fake_desktop.h"
#include "platform/desktop/qt_desktop.h"
#include "platform/desktop/sound.h"
#include "platform/desktop/special_folders.h"
#include "print_pictures.h"
#include "pulse_server.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>

namespace {

// ---- inside a measuring process ----------------------------------------------------------------

const QRegularExpression kForbidden(QStringLiteral("gstreamer|libgst|libavcodec|libavformat|LLVM|vulkan"),
                                    QRegularExpression::CaseInsensitiveOption);

// The shared libraries the process has mapped.
QStringList mappedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    QSet<QString> libraries;
    if (maps.open(QIODevice::ReadOnly))
        for (const QByteArray& line : maps.readAll().split('\n'))
            if (const qsizetype at = line.indexOf('/'); at >= 0 && line.contains(".so"))
                libraries.insert(QString::fromUtf8(line.mid(at)));
    QStringList sorted(libraries.begin(), libraries.end());
    sorted.sort();
    return sorted;
}

void reportLibraries(const char* when)
{
    const QStringList libraries = mappedLibraries();
    std::cout << "libraries_" << when << " " << libraries.size() << "\n";
    for (const QString& library : libraries)
        if (library.contains(kForbidden))
            std::cout << "forbidden " << library.toStdString() << "\n";
}

// The longest time between two ticks of a 5 ms timer on the GUI thread since restart().
class GapMeter {
public:
    GapMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    void restart()
    {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
    }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void runEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Sounds through the program's own desktop services, from the bundle's Resources folder.
int measureGaps()
{
    platform::setApplicationBundle(platform::FolderItem(benchsupport::bundleFolder()));
    GapMeter meter;
    runEvents(500);
    reportLibraries("start");
    meter.restart();
    runEvents(1000);
    std::cout << "gap_ms_quiet " << meter.longestMs() << "\n";
    const auto play = [&](const char* name, platform::Sound sound, int volume) {
        meter.restart();
        QElapsedTimer call;
        call.start();
        sound.volume = volume;
        sound.play();
        std::cout << "call_ms_" << name << " " << double(call.nsecsElapsed()) / 1e6 << "\n";
        runEvents(2500);
        std::cout << "gap_ms_" << name << " " << meter.longestMs() << "\n";
    };
    play("first_print_sound", resources::sonzorvik(), 60);
    play("first_chime", resources::bonus2(), 100);
    for (int i = 0; i < 5; ++i)
        play("later", i % 2 ? resources::bonus2() : resources::sonzorvik(), i % 2 ? 100 : 60);
    reportLibraries("end");
    platform::installDesktop(nullptr); // the sound player goes while Qt is there
    return 0;
}

// The program's sounds, and the recording fake for the rest (a reveal would ask the session bus).
class RealSounds final : public platform::Desktop {
public:
    void messageBox(const QString& text) override { m_fake.messageBox(text); }
    platform::DialogButton showMessageDialog(const platform::MessageDialog& d) override
    {
        return m_fake.showMessageDialog(d);
    }
    std::optional<QString> chooseOpenFile(const platform::FileDialog& d) override { return m_fake.chooseOpenFile(d); }
    std::optional<QString> chooseSaveFile(const platform::FileDialog& d) override { return m_fake.chooseSaveFile(d); }
    std::optional<QString> chooseFolder(const platform::FileDialog& d) override { return m_fake.chooseFolder(d); }
    void beep() override { m_fake.beep(); }
    void playSound(const platform::Sound& sound) override { m_real.playSound(sound); }
    void openUrl(const QUrl& url) override { m_fake.openUrl(url); }
    bool openFile(const QString& path) override { return m_fake.openFile(path); }
    platform::RevealResult revealInFileManager(const QString& path) override
    {
        return m_fake.revealInFileManager(path);
    }

private:
    testsupport::FakeDesktop m_fake;
    platform::QtDesktop m_real;
};

// The first print of a run, shown and then saved with "Develop now", as the program makes it.
int measurePrint(bool sounds, const QString& photo)
{
    testsupport::installPrintPictures(benchsupport::bundleFolder());
    globals::applySettingDefaults();
    globals::gSoundEffect = sounds;
    globals::gFlash = false;
    globals::gAlertWindowSmall = false;
    globals::gAutoOpen = false;
    globals::gDefaultSaveState = true; // the print beside its photo, in the scratch folder
    globals::g_random = std::make_unique<platform::Random>(11);
    std::unique_ptr<platform::Desktop> previous = platform::installDesktop(std::make_unique<RealSounds>());
    reportLibraries("start");
    std::cout << "resident_start " << benchsupport::settledMemory(1000).resident << "\n";
    {
        WindowVexa window{platform::FolderItem(photo), platform::Picture()};
        window.runEngine();
        if (!benchsupport::waitUntilPrepared(window))
            return 1;
        window.timer_tempo.setPeriod(100000000);
        std::cout << "resident_shown " << benchsupport::settledMemory(2500).resident << "\n";
        window.contextualMenuAction(QStringLiteral("develop"));
        if (window.fSAVE.isNull())
            return 1;
        std::cout << "resident_saved " << benchsupport::settledMemory(2500).resident << "\n";
        reportLibraries("end");
    }
    platform::installDesktop(std::move(previous));
    return 0;
}

// ---- the measuring processes ------------------------------------------------------------------

using Figures = std::multimap<std::string, std::string>;

// A measure in a process of its own, with a fresh home folder; its figures, "name value" a line.
Figures runMeasure(const QTemporaryDir& scratch, const QString& name, const QStringList& arguments)
{
    static int runs = 0;
    const QString home = scratch.filePath(QStringLiteral("home-%1").arg(++runs));
    QDir().mkpath(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "DISPLAY"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("HOME"), home);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--measure=") + name} + arguments);
    Figures figures;
    if (!child.waitForFinished(180000) || child.exitCode() != 0) {
        std::cerr << "measure " << name.toStdString() << " failed\n";
        return figures;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (const qsizetype space = line.indexOf(' '); space > 0)
            figures.emplace(line.left(space).toStdString(), line.mid(space + 1).toStdString());
    return figures;
}

double number(const Figures& figures, const std::string& key)
{
    const auto it = figures.find(key);
    return it == figures.end() ? NAN : std::stod(it->second);
}

double largest(const Figures& figures, const std::string& key)
{
    double most = NAN;
    for (auto [it, end] = figures.equal_range(key); it != end; ++it)
        most = std::isnan(most) ? std::stod(it->second) : std::max(most, std::stod(it->second));
    return most;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? NAN : values[values.size() / 2];
}

int measureAll()
{
    QTemporaryDir scratch;
    testsupport::PulseServer server; // found by this process's children through the environment
    QString why;
    if (!server.start(&why) || !server.startRecording()) {
        std::cerr << "no sound server to measure against: " << why.toStdString() << "\n";
        return 2;
    }
    const Figures gaps = runMeasure(scratch, QStringLiteral("gaps"), {});
    const int heard = int(testsupport::soundsIn(server.stopRecording()).size());

    const QString photo = scratch.filePath(QStringLiteral("photo.jpg"));
    QImage picture(3000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 255 / 3000, y * 255 / 2000, (x ^ y) & 255));
    picture.save(photo, "JPEG", 90);
    std::map<std::string, std::vector<double>> resident;
    std::vector<Figures> prints;
    for (int round = 0; round < 3; ++round)
        for (const char* kind : {"print-sound", "print-silent"}) {
            prints.push_back(runMeasure(scratch, QString::fromLatin1(kind), {photo}));
            for (const char* when : {"start", "shown", "saved"})
                resident[std::string(kind) + "_" + when].push_back(
                    number(prints.back(), std::string("resident_") + when));
        }

    std::cout << std::fixed << std::setprecision(1);
    const double quiet = number(gaps, "gap_ms_quiet");
    const double first = number(gaps, "gap_ms_first_print_sound");
    const double chime = number(gaps, "gap_ms_first_chime");
    const double later = largest(gaps, "gap_ms_later");
    std::cout << "GUI thread, longest time between two 5 ms ticks: no sound " << quiet << " ms, first print sound "
              << first << " ms, first chime " << chime << " ms, later sounds " << later << " ms (target 50 ms)\n"
              << "play() on the GUI thread: first " << number(gaps, "call_ms_first_print_sound")
              << " ms, later at most " << largest(gaps, "call_ms_later") << " ms\n"
              << "sounds heard on the sink: " << heard << " of 7\n";
    for (const char* when : {"start", "shown", "saved"})
        std::cout << "resident " << when << ": sounds on " << median(resident[std::string("print-sound_") + when])
                  << " MB, off " << median(resident[std::string("print-silent_") + when]) << " MB\n";
    const double cost = std::max(median(resident["print-sound_shown"]) - median(resident["print-silent_shown"]),
                                 median(resident["print-sound_saved"]) - median(resident["print-silent_saved"]));
    std::cout << "the first print's sounds cost " << cost << " MB resident (target 10 MB)\n";
    int forbidden = 0;
    for (const Figures& figures : prints)
        forbidden += int(figures.count("forbidden"));
    forbidden += int(gaps.count("forbidden"));
    for (const auto& [key, value] : gaps)
        if (key == "forbidden")
            std::cout << "mapped: " << value << "\n";
    std::cout << "libraries mapped: " << number(gaps, "libraries_start") << " before the first sound, "
              << number(gaps, "libraries_end") << " after seven; after the first print with sounds "
              << number(prints.front(), "libraries_end") << ", without " << number(prints.back(), "libraries_end")
              << "; GStreamer, libavcodec, LLVM or Vulkan: " << forbidden << "\n";
    const bool met = std::max({first, chime, later}) <= 50 && heard == 7 && cost <= 10 && forbidden == 0;
    std::cout << (met ? "all targets met\n" : "TARGET MISSED\n");
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::prepareProcess();
    const std::optional<std::string> measure = benchsupport::takeOption(argc, argv, "--measure=");
    QApplication app(argc, argv);
    if (!measure)
        return measureAll();
    if (*measure == "gaps")
        return measureGaps();
    if (argc > 1 && (*measure == "print-sound" || *measure == "print-silent"))
        return measurePrint(*measure == "print-sound", QString::fromLocal8Bit(argv[1]));
    std::cerr << "unknown measure " << *measure << "\n";
    return 2;
}
