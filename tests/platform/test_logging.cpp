// The picture and desktop layers' log lines: each refused picture and each failed HTTP request
// leaves a debug line with its reason in its layer's category once a developer turns the lines
// on, and nothing at all under the default rules. What the codec libraries say of a picture goes
// there too, and never to the terminal.

#include "platform/desktop/http_client.h"
#include "platform/picture/picture.h"

#include "helper_jpeg_fixtures.h"
#include "image_bytes.h"
#include "log_capture.h"
#include "loopback_server.h"
#include "stderr_capture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using testsupport::LogCapture;
using testsupport::LoopbackServer;

class TestLogging : public QObject {
    Q_OBJECT

private:
    // One folder is shared by every row, and each row uses its own file name.
    QTemporaryDir m_dir;

private slots:
    void pictureRefusals_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");     // empty: decoded from memory
        // A null array means no file is written, which is different from an empty one: the "empty
        // jpeg" row writes a file of zero bytes.
        QTest::addColumn<QByteArray>("bytes"); // null: no file at all
        QTest::addColumn<QString>("reason");   // empty: accepted
        QTest::addColumn<QString>("warning");  // what the codec library warned of; empty: nothing

        const QByteArray jpeg = fixtures::rgbJpeg(64, 48);
        QByteArray jpegBomb = jpeg;
        // Claims 20000 x 20000 in the header while the data stays that of a 64 x 48 picture.
        QVERIFY(fixtures::setFrameSize(jpegBomb, 20000, 20000));
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QByteArray png = testsupport::encodedImage(image, "PNG");

        QTest::newRow("jpeg accepted") << "JPEG"
                                       << "fine.jpg" << jpeg << ""
                                       << "";
        QTest::newRow("jpeg in memory accepted") << "JPEG"
                                                 << "" << jpeg << ""
                                                 << "";
        QTest::newRow("no jpeg marker") << "JPEG"
                                        << "notes.jpg" << QByteArray("just text\n") << "no JPEG start marker"
                                        << "";
        QTest::newRow("jpeg in memory") << "JPEG"
                                        << "" << QByteArray("xx") << "no JPEG start marker"
                                        << "";
        QTest::newRow("empty jpeg") << "JPEG"
                                    << "empty.jpg" << QByteArray("") << "empty file"
                                    << "";
        QTest::newRow("missing jpeg") << "JPEG"
                                      << "gone.jpg" << QByteArray() << "cannot open"
                                      << "";
        QTest::newRow("truncated jpeg") << "JPEG"
                                        << "cut.jpg" << jpeg.left(jpeg.size() / 2) << "corrupt data"
                                        << "";
        QTest::newRow("jpeg over the size limit")
            << "JPEG"
            << "bomb.jpg" << jpegBomb << "size out of bounds: 20000 x 20000 pixels"
            << "";
        QTest::newRow("png accepted") << "PNG"
                                      << "fine.png" << png << ""
                                      << "";
        QTest::newRow("no png") << "PNG"
                                << "notes.png" << QByteArray("just text\n") << "no image size: libpng: Not a PNG file"
                                << "";
        QTest::newRow("truncated png") << "PNG"
                                       << "cut.png" << png.left(png.size() - 20) << "unreadable: data ends early"
                                       << "";
        QTest::newRow("png over the size limit") << "PNG"
                                                 << "bomb.png" << testsupport::pngClaimingSize(image, 100000, 100000)
                                                 << "size out of bounds: 100000 x 100000 pixels"
                                                 << "";
        // Sixteen-bit samples share the pixel limit: a header at the limit reaches decoding (this
        // one's data then ends early), one row more is refused from the header, before any pixel
        // memory exists.
        QImage deep(64, 48, QImage::Format_RGBA64);
        deep.fill(Qt::red);
        // The QCOMPARE checks that 12000 divides the limit exactly, so wide * high is the limit
        // itself, and one more row goes over it by 12000 pixels.
        const quint32 wide = 12000, high = quint32(platform::kMaxDecodedPixels / wide);
        QCOMPARE(qint64(wide) * high, platform::kMaxDecodedPixels);
        const QByteArray atLimit = testsupport::pngClaimingSize(deep, wide, high);
        // In IHDR, the tag is followed by 4 bytes of width and 4 of height, so the bit depth sits
        // 12 bytes past the tag.
        QCOMPARE(int(atLimit[atLimit.indexOf("IHDR") + 12]), 16); // bits a sample
        QTest::newRow("16-bit png at the size limit")
            << "PNG"
            << "deep.png" << atLimit << "unreadable: libpng: Not enough image data"
            << "";
        QTest::newRow("16-bit png over the size limit")
            << "PNG"
            << "deeper.png" << testsupport::pngClaimingSize(deep, wide, high + 1)
            << QStringLiteral("size out of bounds: %1 x %2 pixels").arg(wide).arg(high + 1) << "";
        // The picture still decodes, and libpng's checksum complaint becomes a warning line
        // instead of a refusal.
        QTest::newRow("png with a damaged text chunk") << "PNG"
                                                       << "text.png" << testsupport::pngWithDamagedText(png) << ""
                                                       << "libpng: tEXt: CRC error";
        QTest::newRow("missing png") << "PNG"
                                     << "gone.png" << QByteArray() << "cannot open"
                                     << "";
    }

    void pictureRefusals()
    {
        QFETCH(QString, format);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QFETCH(QString, warning);
        QVERIFY(m_dir.isValid());
        const QString path = name.isEmpty() ? QString() : m_dir.filePath(name);
        // Only rows with both a name and non-null bytes get a file; a name with null bytes points
        // to a file that does not exist.
        if (!path.isEmpty() && !bytes.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        const bool jpeg = format == QLatin1String("JPEG");
        bool decoded = false;
        // A row without a name is decoded from memory, and any other row from its file, by the
        // JPEG or PNG entry point.
        const auto decode = [&] {
            if (path.isEmpty())
                decoded = jpeg ? !platform::jpegFromBytes(bytes).isNull() : !platform::pngFromBytes(bytes).isNull();
            else
                decoded = jpeg ? !platform::openAsJpeg(path).isNull() : !platform::openAsPng(path).isNull();
        };

        // Nothing on the terminal, whatever the rules: not a line of ours, not one of Qt's, and
        // nothing the codec libraries print themselves.
        for (const QString& rules : {QString(), QString::fromLatin1(testsupport::kAllDebugLines)}) {
            // Each of the two passes, under the default rules and with every debug line on, must
            // leave standard error empty and pass no line on. Under the default rules nothing may
            // be captured at all.
            const testsupport::StderrCapture terminal;
            LogCapture log(rules);
            decode();
            QCOMPARE(terminal.text(), QByteArray());
            QCOMPARE(log.passedOn(), QString());
            if (rules.isEmpty())
                QCOMPARE(log.text(), QString());
        }
        LogCapture log(testsupport::kAllDebugLines);
        decode();
        // A row decodes exactly when it gives no refusal reason.
        QCOMPARE(decoded, reason.isEmpty());
        // The picture's name (or "in memory") and its size in bytes, then the reason or the warning.
        const QString source = path.isEmpty() ? QStringLiteral("in memory") : path;
        // The byte count appears only when bytes were given, so a missing file's line is matched
        // without one.
        const QString size = bytes.isNull() ? QString() : QStringLiteral("(%1 bytes)").arg(bytes.size());
        int lines = 0;
        if (!warning.isEmpty()) {
            ++lines;
            QVERIFY2(
                log.has("kelvara.picture", QtDebugMsg, {format + QStringLiteral(" warning: ") + source, size, warning}),
                qPrintable(log.text()));
        }
        if (!reason.isEmpty()) {
            ++lines;
            QVERIFY2(
                log.has("kelvara.picture", QtDebugMsg, {format + QStringLiteral(" refused: ") + source, size, reason}),
                qPrintable(log.text()));
        }
        // Besides the expected warning and refusal, no other line may appear.
        QCOMPARE(log.lines().size(), lines);
    }

    // A row with an empty reason expects a page and no log line; the others expect one failure
    // line with that reason.
    void httpFailures_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("reason"); // empty: a page arrives, nothing logged
        using Mode = LoopbackServer::Mode;
        QTest::newRow("page") << int(Mode::Reply) << QByteArray("HTTP/1.0 200 OK\r\n\r\n1.0") << "";
        QTest::newRow("refused") << int(Mode::Refused) << QByteArray() << "refused";
        QTest::newRow("closed at once") << int(Mode::CloseAtOnce) << QByteArray() << "closed without a reply";
        QTest::newRow("not http") << int(Mode::Reply) << QByteArray("hello\r\n\r\n") << "not an HTTP reply";
    }

    void httpFailures()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, reply);
        QFETCH(QString, reason);
        QString url;
        // Each call starts its own loopback server, so the URL is read again on every call. It
        // then waits up to 10 seconds for exactly one page or one error.
        const auto request = [&] {
            LoopbackServer server(LoopbackServer::Mode(mode), reply);
            url = server.url(QStringLiteral("/version")).toString();
            platform::HTTPSocket client;
            QSignalSpy pages(&client, &platform::HTTPSocket::pageReceived);
            QSignalSpy errors(&client, &platform::HTTPSocket::error);
            client.Post(QUrl(url));
            QVERIFY(QTest::qWaitFor([&] { return pages.size() + errors.size() == 1; }, 10000));
            QCOMPARE(errors.size(), reason.isEmpty() ? 0 : 1);
        };

        // loggedByDefault runs the request under the default rules and must return nothing.
        QCOMPARE(testsupport::loggedByDefault(request), QString());
        LogCapture log(testsupport::kAllDebugLines);
        request();
        // url now holds the second request's address, which is the one the failure line must name,
        // together with its reason.
        if (reason.isEmpty())
            QCOMPARE(log.text(), QString());
        else
            QVERIFY2(log.has("kelvara.desktop", QtDebugMsg, {QStringLiteral("HTTP request failed: ") + url, reason}),
                     qPrintable(log.text()));
    }
};

// QTEST_MAIN is used here in place of the GUI-less main of the other files.
QTEST_MAIN(TestLogging)
#include "test_logging.moc"
