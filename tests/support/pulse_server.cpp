/*
 * Runs a private PulseAudio daemon for sound checks and analyses what it records. The constructor
 * points this process's environment at a runtime folder inside a temporary folder. start()
 * launches the daemon with a null sink and the native Unix protocol and waits for its socket.
 * startRecording() feeds a constant hum into the sink and records its monitor to a raw file, which
 * stopRecording() reads back. levelIn and soundsIn then turn those 16-bit samples into levels and
 * timed stretches of sound.
 */
#include "pulse_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>

#include <sys/prctl.h>

namespace testsupport {

namespace {

QString runtimeFolder(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("runtime"));
}

QString socketPath(const QTemporaryDir& folder)
{
    return runtimeFolder(folder) + QStringLiteral("/pulse/native");
}

// Polls every 20 ms for up to ten seconds; returns false only when the deadline passes first.
bool waitFor(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Sends the given signal first, then kills the process outright if it has not finished within five
// seconds.
void end(QProcess& process, int signal)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(process.processId()), signal);
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// The server, the hum and the recorder go with the test, also with one that crashes or is killed.
void endsWithThisProcess(QProcess& process)
{
    // Runs in the child before exec, so the kernel sends the child SIGTERM when its parent dies.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

} // namespace

PulseServer::PulseServer()
{
    for (QProcess* process : {&m_daemon, &m_hum, &m_recorder})
        endsWithThisProcess(*process);
    QDir().mkpath(runtimeFolder(m_folder) + QStringLiteral("/pulse"));
    QFile::setPermissions(runtimeFolder(m_folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString config = m_folder.filePath(QStringLiteral("client.conf"));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly))
        file.write("autospawn = no\n");
    // Unset so that a server named in the environment does not take the place of this one.
    qunsetenv("PULSE_SERVER");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder(m_folder)));
    qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(runtimeFolder(m_folder) + QStringLiteral("/pulse")));
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(config));
}

PulseServer::~PulseServer()
{
    stop();
}

bool PulseServer::installed()
{
    for (const char* program : {"pulseaudio", "pacat", "parec"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return false;
    return true;
}

bool PulseServer::start(QString* why)
{
    // When the daemon is already running this returns true and leaves why untouched; the failure
    // paths below write through why.
    if (m_daemon.state() != QProcess::NotRunning)
        return true;
    for (const char* program : {"pulseaudio", "pacat", "parec"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            *why = QStringLiteral("%1 is not installed (pulseaudio, pulseaudio-utils)").arg(QLatin1String(program));
            return false;
        }
    }
    QFile::remove(socketPath(m_folder)); // left by a daemon that was killed
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_folder.filePath(QStringLiteral("home")));
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setStandardOutputFile(QProcess::nullDevice());
    m_daemon.setStandardErrorFile(m_folder.filePath(QStringLiteral("pulseaudio.log")));
    m_daemon.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                    QStringLiteral("--no-cpu-limit"), QStringLiteral("--realtime=no"),
                    QStringLiteral("--high-priority=no"), QStringLiteral("--load=module-null-sink sink_name=checks"),
                    QStringLiteral("--load=module-native-protocol-unix")});
    // The wait also ends when the daemon exits, so the state is checked again to tell that apart
    // from the socket appearing.
    if (!waitFor(
            [this] { return QFileInfo::exists(socketPath(m_folder)) || m_daemon.state() == QProcess::NotRunning; }) ||
        m_daemon.state() == QProcess::NotRunning) {
        *why = QStringLiteral("the PulseAudio daemon did not start");
        return false;
    }
    return true;
}

void PulseServer::stop()
{
    // The recorder goes first, then the hum that feeds it, then the daemon they both use.
    end(m_recorder, SIGINT);
    end(m_hum, SIGTERM);
    end(m_daemon, SIGTERM);
}

bool PulseServer::startRecording()
{
    // tr turns the zero bytes into 0x01, so each little-endian sample is 0x0101, the constant 257.
    m_hum.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("exec pacat --raw --format=s16le --rate=44100 --channels=2 "
                                                      "< <(tr '\\0' '\\1' </dev/zero)")});
    const QString file = m_folder.filePath(QStringLiteral("recording.raw"));
    // Removed first, so a size above zero means samples from this recording.
    QFile::remove(file);
    m_recorder.setStandardOutputFile(file);
    m_recorder.start(QStringLiteral("parec"),
                     {QStringLiteral("-d"), QStringLiteral("checks.monitor"), QStringLiteral("--raw"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRecordingRate),
                      QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    return waitFor([&file] { return QFileInfo(file).size() > 0; });
}

QByteArray PulseServer::stopRecording()
{
    end(m_recorder, SIGINT); // parec writes what it has before it goes
    end(m_hum, SIGTERM);
    QFile file(m_folder.filePath(QStringLiteral("recording.raw")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double levelIn(const QByteArray& recording, qsizetype from, qsizetype to)
{
    const auto* samples = reinterpret_cast<const qint16*>(recording.constData());
    double energy = 0;
    for (qsizetype i = from; i < to; ++i)
        energy += std::pow(double(samples[i]) - samples[0], 2);
    return to > from ? std::sqrt(energy / double(to - from)) : 0.0;
}

std::vector<HeardSound> soundsIn(const QByteArray& recording)
{
    const qsizetype count = recording.size() / 2;
    constexpr qsizetype kTenth = PulseServer::kRecordingRate / 10;
    const auto level = [&](qsizetype from, qsizetype to) { return levelIn(recording, from, to); };
    std::vector<HeardSound> sounds;
    qsizetype first = -1;
    // Set far enough back that the first loud tenth always opens a new sound.
    qsizetype last = -100;
    const auto close = [&] {
        if (first < 0)
            return;
        // The level covers the sound's first second, 8000 samples, cut at the end of the
        // recording.
        const qsizetype end = std::min(count, first * kTenth + PulseServer::kRecordingRate);
        sounds.push_back({double(first) / 10, double(last + 1) / 10, level(first * kTenth, end)});
    };
    // Works in tenths of 800 samples; a partial tenth at the end is not examined.
    for (qsizetype tenth = 0; (tenth + 1) * kTenth <= count; ++tenth) {
        if (level(tenth * kTenth, (tenth + 1) * kTenth) <= 400)
            continue;
        // A gap of three or more quiet tenths starts a new sound. Loud tenths 5, 6 and 9 form one
        // sound (9 - 6 = 3), but 10 after 6 opens another. Loud tenths 5 to 7 alone give start 0.5
        // and end 0.8.
        if (tenth - last > 3) {
            close();
            first = tenth;
        }
        last = tenth;
    }
    close();
    return sounds;
}

} // namespace testsupport
