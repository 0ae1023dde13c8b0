// kelvara_assets: draws the bundle's pictures into a Resources folder, writes the data package
// "datas", and on request the sounds as WAV files for encoding.
//
//   kelvara_assets --resources <folder> --datas <file> [--icons <folder> --icon-sizes <n,n,...>]
//                  [--sounds-wav <folder>]

#include "art.h"
#include "engine/data_package.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace {

// Returns false so callers can write `step() || fail(...)`: the message goes to stderr only when
// the step failed, and the whole expression still yields false.
bool fail(const QString& what)
{
    std::fprintf(stderr, "kelvara_assets: %s\n", qPrintable(what));
    return false;
}

// Stops at the first failed write, because every save is chained with &&, so the files after it
// are not written and false is returned.
bool writeResources(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create ") + folder);
    const QDir dir(folder);
    // True when the JPEG was saved; otherwise reports the file name and yields false.
    auto jpeg = [&](const QImage& img, const char* name) {
        return art::saveJpeg(img, dir.filePath(QString::fromLatin1(name))) ||
               fail(QStringLiteral("cannot write ") + QString::fromLatin1(name));
    };
    const art::Shaped splash = art::drawSplash();
    const art::Shaped icon = art::drawIcon();
    const art::Shaped low = art::drawThumbRotation(false);
    const art::Shaped high = art::drawThumbRotation(true);
    // Each shaped picture is saved as two files, the picture and its mask, under separate names.
    bool ok = jpeg(splash.picture, "splashScreen1.jpg") && jpeg(splash.mask, "splashScreen-mask.jpg") &&
              jpeg(icon.picture, "zorvik-icone256.jpg") && jpeg(icon.mask, "zorvik-icone256-mask.jpg") &&
              jpeg(art::drawProgress(-1), "vexaZone-message.jpg");
    // `ok` in the condition ends the loop at the first failed write.
    for (int i = 0; ok && i < 8; ++i) {
        // The eight progress pictures are numbered with two digits, so i = 3 gives
        // "vexaZone-03.jpg". The Latin-1 bytes are kept in `name` so that constData() stays valid
        // during the call.
        const QByteArray name = QStringLiteral("vexaZone-%1.jpg").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
        ok = jpeg(art::drawProgress(i), name.constData());
    }
    return ok && jpeg(low.picture, "thumbrotation.jpg") && jpeg(low.mask, "thumbrotationmask.jpg") &&
           jpeg(high.picture, "thumbrotation-high.jpg") && jpeg(high.mask, "thumbrotation-highmask.jpg") &&
           jpeg(art::drawNoises(), "noisesNB.jpg") && jpeg(art::drawCroixMask(), "croix-mask.jpg");
}

QByteArray pngBytes(const QImage& img)
{
    // The PNG is encoded into memory, because the package stores the bytes of each entry rather
    // than files.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "png", 0); // 0: smallest file
    return bytes;
}

bool writeDatas(const QString& path)
{
    // The result is ignored; a folder that cannot be made shows up as writePackage failing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const std::vector<datasPackager::Entry> entries{
        {vexaGlobal::fichierVexa, pngBytes(art::drawPrintFrame())},
        {vexaGlobal::fichierVignettage, pngBytes(art::drawVignetting())},
    };
    return datasPackager::writePackage(path, entries) || fail(QStringLiteral("cannot write ") + path);
}

// The application icon in the sizes desktops look for, laid out as an icon theme's folders
// (<size>x<size>/apps/kelvara.png). The smaller ones are the large drawing scaled down.
bool writeIcons(const QString& folder, const QString& sizes)
{
    // The full drawing sets the largest size allowed; no size is scaled up from it.
    const QImage large = art::withAlpha(art::drawIcon());
    // Averaged with the colours weighted by their alpha, so the clear outside leaves no dark fringe.
    const QImage premultiplied = large.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const QString& text : sizes.split(QLatin1Char(','))) {
        bool number = false;
        const int size = text.toInt(&number);
        // Rejects text that is not a number, zero or negative sizes, and sizes wider than the
        // drawing. For "256,48,x", 256 and 48 are written before "x" fails.
        if (!number || size <= 0 || size > large.width())
            return fail(QStringLiteral("no icon size: ") + text);
        // `%2` appears twice, so size 48 gives "<folder>/48x48/apps".
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(dir))
            return fail(QStringLiteral("cannot create ") + dir);
        // The drawing's own size is saved unscaled; every other size is scaled from the
        // premultiplied copy, then turned back to straight alpha for saving.
        const QImage icon = size == large.width()
                                ? large
                                : premultiplied.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                      .convertToFormat(QImage::Format_ARGB32);
        const QString path = dir + QStringLiteral("/kelvara.png");
        if (!art::savePng(icon, path))
            return fail(QStringLiteral("cannot write ") + path);
    }
    return true;
}

bool writeSounds(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create ") + folder);
    const QDir dir(folder);
    // The chime is written only if the motor sound was saved; either failure gives one message.
    return (art::saveWav(art::synthMotor(), dir.filePath(QStringLiteral("son-zorvik.wav"))) &&
            art::saveWav(art::synthChime(), dir.filePath(QStringLiteral("bonus-2.wav")))) ||
           fail(QStringLiteral("cannot write the sounds"));
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts need a GUI application, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws Kelvara's pictures, data package and sounds."));
    parser.addHelpOption();
    const QCommandLineOption resources(QStringLiteral("resources"), QStringLiteral("Resources folder"),
                                       QStringLiteral("folder"));
    const QCommandLineOption datas(QStringLiteral("datas"), QStringLiteral("Data package file"),
                                   QStringLiteral("file"));
    const QCommandLineOption icons(QStringLiteral("icons"),
                                   QStringLiteral("Icon theme folder for the application icon"),
                                   QStringLiteral("folder"));
    const QCommandLineOption iconSizes(QStringLiteral("icon-sizes"), QStringLiteral("Sizes of the icon, in pixels"),
                                       QStringLiteral("n,n,..."), QStringLiteral("256"));
    const QCommandLineOption sounds(QStringLiteral("sounds-wav"), QStringLiteral("Folder for the WAV sounds"),
                                    QStringLiteral("folder"));
    parser.addOptions({resources, datas, icons, iconSizes, sounds});
    // On --help or an unknown option, process() prints and ends the program here.
    parser.process(app);

    bool ok = true;
    // The step runs before `&& ok`, so every requested output is attempted even after an earlier
    // one failed. With no options at all, nothing is written and 0 is returned.
    if (parser.isSet(resources))
        ok = writeResources(parser.value(resources)) && ok;
    if (parser.isSet(datas))
        ok = writeDatas(parser.value(datas)) && ok;
    if (parser.isSet(icons))
        ok = writeIcons(parser.value(icons), parser.value(iconSizes)) && ok;
    if (parser.isSet(sounds))
        ok = writeSounds(parser.value(sounds)) && ok;
    return ok ? 0 : 1;
}
