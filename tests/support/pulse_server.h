#pragma once
// A PulseAudio daemon of a test's own, through which the checks hear the program: its runtime
// folder in a temporary folder, one null sink as its only output, and that sink's monitor
// recorded. This process's sound clients (Qt's audio output, libpulse) and the programs it starts
// find it, and only it, through the environment set here; a client finds no server while it is
// stopped (none is started on demand). The monitor leaves silence out of a recording: a faint hum
// (a constant level of 257, -42 dBFS) keeps the recording going, so that a position in it is the
// time since it started.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace testsupport {

class PulseServer {
public:
    static constexpr int kRecordingRate = 8000; // samples a second, 16-bit, mono

    // Points this process's environment at the server's runtime folder; starts nothing.
    PulseServer();
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Whether pulseaudio and pulseaudio-utils are installed.
    static bool installed();
    // Starts the daemon, unless it runs, and waits until it listens; false, with why, when it
    // does not.
    bool start(QString* why);
    // The daemon goes, with the hum and the recorder: its clients find no server.
    void stop();
    // Starts the hum and the recorder; true once the first samples have come.
    bool startRecording();
    QByteArray stopRecording();

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QProcess m_hum;
    QProcess m_recorder;
};

struct HeardSound {
    double start = 0; // seconds into the recording
    double end = 0;
    double level = 0; // root mean square of its first second, the hum taken away, of 32768
};

// The level of a recording's samples from..to (root mean square, the hum taken away: the first
// sample's level), of 32768.
double levelIn(const QByteArray& recording, qsizetype from, qsizetype to);

// The sounds in a recording: stretches of tenths of a second whose level, the hum taken away, is
// above 400 (-38 dBFS); a tenth or two quieter within one do not end it.
std::vector<HeardSound> soundsIn(const QByteArray& recording);

} // namespace testsupport
