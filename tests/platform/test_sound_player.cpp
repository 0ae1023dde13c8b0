// Sounds through the program's desktop services (the sound player's thread and Qt's audio output),
// heard on a PulseAudio daemon of the test's own whose null sink's monitor is recorded: a sound
// plays once, whole, at its volume; one that does not decode is silent and tried once; without a
// server a sound is silent and the developer log says why; a server that goes away under the
// program leaves nothing on the terminal; the services close while a sound plays. Skipped where
// pulseaudio or pulseaudio-utils is not installed.

#include "log_capture.h"
#include "platform/desktop/qt_desktop.h"
#include "platform/desktop/sound.h"
#include "pulse_server.h"
#include "stderr_capture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr char kDesktop[] = "kelvara.desktop";

int countLines(const testsupport::LogCapture& log, const QString& fragment)
{
    int count = 0;
    for (const testsupport::LogCapture::Line& line : log.lines())
        count += line.message.contains(fragment) ? 1 : 0;
    return count;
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
        play(m_motor, 100);
        QTRY_VERIFY_WITH_TIMEOUT(countLines(*m_log, QStringLiteral("no sound server")) == 2, 5000);
        QCOMPARE(m_log->passedOn(), QString());
        QCOMPARE(terminal.text(), QByteArray());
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
