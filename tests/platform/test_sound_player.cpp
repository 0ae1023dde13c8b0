// Sounds through the program's desktop services (the sound player's thread and Qt's audio output),
// heard on a PulseAudio daemon of the test's own whose null sink's monitor is recorded: a sound
// plays once, whole, at its volume; one that does not decode is silent and tried once; without a
// server a sound is silent and the developer log says why; a server that goes away under the
// program leaves nothing on the terminal; the services close while a sound plays. Skipped where
// pulseaudio or pulseaudio-utils is not installed.

#include "log_capture.h"
#include "platform/desktop/qt_desktop.h"
#include "platform/desktop/sound.h"
#include "platform/desktop/sound_clip.h"
#include "platform/desktop/sound_player.h"
#include "pulse_server.h"
#include "stderr_capture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kDesktop[] = "kelvara.desktop";

int countLines(const testsupport::LogCapture& log, const QString& fragment)
{
    int count = 0;
    for (const testsupport::LogCapture::Line& line : log.lines())
        count += line.message.contains(fragment) ? 1 : 0;
    return count;
}

// How long a recording holds a sound, to the hundredth of a second: from the first to the last
// hundredth whose level, the hum taken away, is above 400 (-38 dBFS).
double audibleSeconds(const QByteArray& recording)
{
    constexpr qsizetype kHundredth = testsupport::PulseServer::kRecordingRate / 100;
    const qsizetype hundredths = recording.size() / 2 / kHundredth;
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype h = 0; h < hundredths; ++h) {
        if (testsupport::levelIn(recording, h * kHundredth, (h + 1) * kHundredth) <= 400)
            continue;
        first = first < 0 ? h : first;
        last = h;
    }
    return first < 0 ? 0.0 : double(last + 1 - first) / 100;
}

} // namespace

class TestSoundPlayer : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QString m_motor;    // the print sound, 1.5 s
    QString m_notSound; // starts like MP3, holds no frame
    std::unique_ptr<testsupport::LogCapture> m_log;
    std::unique_ptr<testsupport::PulseServer> m_server;
    // One for the whole test, as one for the whole run in the program: Qt's audio output is set up
    // once, on the first player's thread.
    std::unique_ptr<platform::QtDesktop> m_desktop;

    void play(const QString& path, int volume)
    {
        platform::Sound sound(path);
        sound.volume = volume;
        m_desktop->playSound(sound);
    }
    bool startServer()
    {
        QString why;
        const bool started = m_server->start(&why);
        if (!started)
            qWarning("%s", qPrintable(why));
        return started;
    }

private slots:
    void initTestCase()
    {
        m_motor = m_folder.filePath(QStringLiteral("son-zorvik.mp3"));
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_SOURCE_DIR "/assets/sounds/son-zorvik.mp3"), m_motor));
        m_notSound = m_folder.filePath(QStringLiteral("not-a-sound.mp3"));
        QFile file(m_notSound);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromHex("FFFB9064") + QByteArray(3000, '\x5a'));
        file.close();
        // Before the first sound: Qt's audio output's own messages would pass through this
        // capture on their way to a terminal.
        m_log = std::make_unique<testsupport::LogCapture>(QString::fromLatin1(testsupport::kAllDebugLines));
        m_server = std::make_unique<testsupport::PulseServer>();
        m_desktop = std::make_unique<platform::QtDesktop>();
    }

    void cleanupTestCase()
    {
        m_desktop.reset();
        m_server.reset();
        m_log.reset();
    }

    void init()
    {
        if (!testsupport::PulseServer::installed())
            QSKIP("pulseaudio or pulseaudio-utils is not installed");
    }

    void silentWithoutServer()
    {
        const testsupport::StderrCapture terminal;
        play(m_motor, 100);
        QTRY_VERIFY_WITH_TIMEOUT(m_log->has(kDesktop, QtDebugMsg, {m_motor, QStringLiteral("no sound server")}), 5000);
        QCOMPARE(m_log->passedOn(), QString());
        QCOMPARE(terminal.text(), QByteArray());
    }

    void playsWholeAtItsVolume()
    {
        QVERIFY(startServer());
        QVERIFY(m_server->startRecording());
        play(m_motor, 100);
        QTest::qWait(2200);
        play(m_motor, 60);
        QTest::qWait(2200);
        const std::vector<testsupport::HeardSound> heard = testsupport::soundsIn(m_server->stopRecording());
        QCOMPARE(heard.size(), size_t(2));
        for (const testsupport::HeardSound& sound : heard)
            QVERIFY2(sound.end - sound.start >= 1.2 && sound.end - sound.start <= 1.8,
                     qPrintable(QStringLiteral("heard from %1 s to %2 s").arg(sound.start).arg(sound.end)));
        const double ratio = heard[1].level / heard[0].level;
        QVERIFY2(ratio > 0.55 && ratio < 0.65, qPrintable(QStringLiteral("volume 60 heard at %1 of 100").arg(ratio)));
        QCOMPARE(m_log->passedOn(), QString());
    }

    // The end of a sound is heard: the chime, whose end is its fading ring, lasts as long as the
    // same samples played by PulseAudio's own player (closing a stream at once when its last
    // samples have gone to the server cut off about 80 ms).
    void heardToItsEnd()
    {
        QVERIFY(startServer());
        const QString chime = QStringLiteral(KELVARA_SOURCE_DIR "/assets/sounds/bonus-2.mp3");
        const platform::SoundClip clip(chime);
        const platform::DecodedAudio& audio = clip.samples();
        QVERIFY(!audio.isEmpty());

        QVERIFY(m_server->startRecording());
        QProcess pacat;
        pacat.start(QStringLiteral("pacat"), {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                              QStringLiteral("--rate=%1").arg(audio.sampleRate),
                                              QStringLiteral("--channels=%1").arg(audio.channels)});
        QVERIFY(pacat.waitForStarted());
        pacat.write(audio.samples);
        pacat.closeWriteChannel();
        QVERIFY(pacat.waitForFinished(10000));
        QTest::qWait(500);
        const double played = audibleSeconds(m_server->stopRecording());

        QVERIFY(m_server->startRecording());
        play(chime, 100);
        QTest::qWait(2000);
        const double heard = audibleSeconds(m_server->stopRecording());
        // Longer is no fault: a busy machine may feed the stream late, which stretches it.
        QVERIFY2(played > 0.5 && heard >= played - 0.04,
                 qPrintable(QStringLiteral("heard for %1 s, PulseAudio's player for %2 s").arg(heard).arg(played)));
    }

    void undecodableIsSilentAndTriedOnce()
    {
        QVERIFY(startServer());
        QVERIFY(m_server->startRecording());
        const platform::Sound sound(m_notSound);
        m_desktop->playSound(sound);
        m_desktop->playSound(sound);
        QTest::qWait(1500);
        QVERIFY(testsupport::soundsIn(m_server->stopRecording()).empty());
        QCOMPARE(countLines(*m_log, QStringLiteral("sound not decoded: %1").arg(m_notSound)), 1);
    }

    // Qt's audio output notices the loss, says so, and tries again every 3 s.
    void serverGoneLeavesTerminalQuiet()
    {
        QVERIFY(startServer());
        const testsupport::StderrCapture terminal;
        m_server->stop();
        QTest::qWait(4000);
        const int before = countLines(*m_log, QStringLiteral("no sound server"));
        play(m_motor, 100);
        QTRY_VERIFY_WITH_TIMEOUT(countLines(*m_log, QStringLiteral("no sound server")) == before + 1, 5000);
        QCOMPARE(m_log->passedOn(), QString());
        QCOMPARE(terminal.text(), QByteArray());
    }

    // The thread held where it cannot be interrupted (here a sound file that cannot be read yet, a
    // pipe nobody writes, as on a stalled network folder; in Qt's audio output, a stream whose
    // server went away while it was set up): closing does not wait for it.
    void closesWithoutWaitingForAStuckThread()
    {
        const QString stalled = m_folder.filePath(QStringLiteral("stalled.mp3"));
        QCOMPARE(::mkfifo(QFile::encodeName(stalled).constData(), 0600), 0);
        QElapsedTimer closing;
        {
            platform::QtDesktop services;
            services.playSound(platform::Sound(stalled));
            QTest::qWait(200);
            closing.start();
        }
        const qint64 closed = closing.elapsed();
        QVERIFY2(closed < 3000, qPrintable(QStringLiteral("closing took %1 ms").arg(closed)));
        QVERIFY(platform::SoundPlayer::anyLeftBehind());
        QVERIFY(m_log->has(kDesktop, QtDebugMsg, {QStringLiteral("sound thread did not end")}));
        // Let the thread go: it finds nothing to play and ends.
        const int writer = ::open(QFile::encodeName(stalled).constData(), O_WRONLY);
        QVERIFY(writer >= 0);
        ::close(writer);
        QTRY_VERIFY(m_log->has(kDesktop, QtDebugMsg, {stalled}));
    }

    void closesWhilePlaying()
    {
        QVERIFY(startServer());
        {
            platform::QtDesktop services;
            services.playSound(platform::Sound(m_motor));
            QTest::qWait(300);
        }
        QCOMPARE(m_log->passedOn(), QString());
    }
};

QTEST_MAIN(TestSoundPlayer)
#include "test_sound_player.moc"
