// A sound clip: the samples libmpg123 decodes from a sound file, at the first call and once, from
// whichever thread asks first. A file that is missing, empty, cut short inside its first frame or
// not MP3 at all (even one that starts like MP3) gives no samples and is not read again; one cut
// short later gives what it holds, one longer than a minute its first minute.

#include "platform/desktop/sound_clip.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

QByteArray asset(const char* name)
{
    QFile file(QStringLiteral(KELVARA_SOURCE_DIR "/assets/sounds/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray jpegBytes()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return buffer.data();
}

// An MPEG-1 layer III frame header, then noise: it starts like MP3, and no frame decodes.
QByteArray headerThenNoise()
{
    QByteArray bytes = QByteArray::fromHex("FFFB9064");
    QRandomGenerator random(7);
    for (int i = 0; i < 4000; ++i)
        bytes.append(char(random.bounded(256)));
    return bytes;
}

int peak(const platform::DecodedAudio& audio)
{
    const auto* samples = reinterpret_cast<const qint16*>(audio.samples.constData());
    int most = 0;
    for (qsizetype i = 0; i < audio.samples.size() / 2; ++i)
        most = std::max(most, std::abs(int(samples[i])));
    return most;
}

} // namespace

class TestSoundClip : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QString file(const QString& name) const { return m_folder.filePath(name); }
    bool write(const QString& path, const QByteArray& bytes)
    {
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    }

private slots:
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("shortestMs"); // 0: no samples
        QTest::addColumn<int>("longestMs");
        const QByteArray motor = asset("son-zorvik.mp3");
        QVERIFY(motor.size() > 10000);
        QTest::newRow("the print sound") << motor << true << 1490 << 1510;
        QTest::newRow("the chime") << asset("bonus-2.mp3") << true << 990 << 1010;
        QTest::newRow("cut short half-way") << motor.left(motor.size() / 2) << true << 500 << 1000;
        QTest::newRow("longer than a minute: its first minute") << motor.repeated(45) << true << 60000 << 60000;
        QTest::newRow("cut short in its first frame") << motor.left(300) << true << 0 << 0;
        QTest::newRow("a frame header, then noise") << headerThenNoise() << true << 0 << 0;
        const QByteArray jpeg = jpegBytes();
        QVERIFY(jpeg.startsWith("\xFF\xD8"));
        QTest::newRow("a JPEG picture") << jpeg << true << 0 << 0;
        QTest::newRow("text") << QByteArray("just text\n") << true << 0 << 0;
        QTest::newRow("empty") << QByteArray() << true << 0 << 0;
        QTest::newRow("missing") << QByteArray() << false << 0 << 0;
    }

    void decodes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, present);
        QFETCH(int, shortestMs);
        QFETCH(int, longestMs);
        const QString path = file(QStringLiteral("%1.mp3").arg(QTest::currentDataTag()));
        if (present)
            QVERIFY(write(path, bytes));
        const platform::SoundClip clip(path);
        const platform::DecodedAudio& audio = clip.samples();
        if (shortestMs == 0) {
            QVERIFY(audio.isEmpty());
            QCOMPARE(audio.frames(), 0);
            return;
        }
        QCOMPARE(audio.sampleRate, 44100);
        QCOMPARE(audio.channels, 1);
        QVERIFY2(audio.milliseconds() >= shortestMs && audio.milliseconds() <= longestMs,
                 qPrintable(QStringLiteral("%1 ms").arg(audio.milliseconds())));
        QVERIFY2(peak(audio) > 5000, "no sound in the samples");
    }

    // Four threads ask at once: one decodes, all get its samples; the file is not read again.
    void decodedOnceFromAnyThread()
    {
        const QString path = file(QStringLiteral("once.mp3"));
        QVERIFY(write(path, asset("bonus-2.mp3")));
        const platform::SoundClip clip(path);
        std::vector<const platform::DecodedAudio*> seen(4, nullptr);
        {
            std::vector<std::thread> threads;
            for (size_t i = 0; i < seen.size(); ++i)
                threads.emplace_back([&clip, &seen, i] { seen[i] = &clip.samples(); });
            for (std::thread& thread : threads)
                thread.join();
        }
        for (const platform::DecodedAudio* audio : seen)
            QCOMPARE(audio, &clip.samples());
        const QByteArray decoded = clip.samples().samples;
        QVERIFY(!decoded.isEmpty());
        QVERIFY(write(path, "just text\n"));
        QCOMPARE(clip.samples().samples, decoded);
    }

    // A file missing at the first call stays without samples when it comes later.
    void failedDecodeIsNotTriedAgain()
    {
        const QString path = file(QStringLiteral("later.mp3"));
        const platform::SoundClip clip(path);
        QVERIFY(clip.samples().isEmpty());
        QVERIFY(write(path, asset("bonus-2.mp3")));
        QVERIFY(clip.samples().isEmpty());
        QVERIFY(!platform::SoundClip(path).samples().isEmpty()); // a new clip reads it
    }
};

QTEST_GUILESS_MAIN(TestSoundClip)
#include "test_sound_clip.moc"
