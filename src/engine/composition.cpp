#include "engine/composition.h"

#include "common/filetypes/file_types.h"
#include "common/resources/resources.h"
#include "common/state/state.h"
#include "engine/data_package.h"
#include "engine/engine_log.h"
#include "engine/jpeg_exporter_event.h"
#include "engine/print_composer.h"
#include "engine/print_destination.h"
#include "platform/base/swallowed.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/special_folders.h"

#include <QByteArray>

namespace compose {
namespace {

constexpr int kResolution = 402;   // dots per inch
constexpr int kResolutionUnit = 1; // JFIF: dots per inch
constexpr int kQuality = 90;

// The first free destination from counter `from` on; when it cannot be written, the one the user
// picks in the save dialog. Nothing when there is none: the user has been told, and the window is
// closed when the save dialog was cancelled.
std::optional<Destination> chooseDestination(const PreparedPrint& print, const platform::FolderItem& f, int from,
                                             PrintWindowHost& host)
{
    std::optional<Destination> destination = findDestination(print.gFichier, f, from);
    if (!destination)
        return std::nullopt; // no folder: its message has been shown, and there is nothing to save into
    if (!destination->file.isWriteable()) {
        auto& desktop = platform::desktop();
        desktop.beep();
        desktop.messageBox(QStringLiteral(
            "The destination folder is locked. Please choose another location to save your KELVARA file."));
        platform::FileDialog dialog;
        // The Mac's "Pictures" of the first volume has no counterpart here; the user's Pictures
        // folder is where such a dialog opens on Linux.
        dialog.initialDirectory = platform::picturesFolder().absolutePath();
        dialog.prompt = QStringLiteral("Select your destination folder for saving your KELVARA file");
        dialog.suggestedName = destination->file.name();
        dialog.title = QStringLiteral("Save as...");
        dialog.nameFilters = QStringList{myFileTypes::ImageJpeg().dialogFilter()};
        const std::optional<QString> chosen = desktop.chooseSaveFile(dialog);
        const platform::FolderItem file = chosen ? platform::getFolderItem(*chosen) : platform::FolderItem{};
        if (file.isNull()) {
            destination.reset();
        } else {
            destination->file = file;
            destination->searched = false;
        }
    }
    if (!destination) {
        platform::desktop().beep();
        platform::desktop().messageBox(QStringLiteral("Sorry. Impossible to save. Abort !"));
        host.closeWindow();
    }
    return destination;
}

void composeAndSave(const PreparedPrint& print, const platform::FolderItem& f, double level, PrintWindowHost& host)
{
    std::optional<Destination> destination = chooseDestination(print, f, 0, host);
    if (!destination)
        return;

    const platform::PngPicture& frame = vexaGlobal::gVexaMask;
    const platform::PngPicture& vignetting = vexaGlobal::gVexaVignettage;
    if (frame.isNull() || vignetting.isNull())
        throw NilObjectException("print assets");
    if (!globals::g_random)
        throw NilObjectException("random source");

    CompositionSettings settings;
    settings.blur = globals::gBlur;
    settings.vignettingValue = globals::gVignettingValue;
    settings.noisePaper = globals::gNoisePaper;
    settings.noisePhoto = globals::gNoisePhoto;
    StripeDraws draws;
    draws.k = globals::g_random->InRange(0, 5);
    draws.dx = globals::g_random->InRange(0, 500);
    draws.dy = globals::g_random->InRange(0, 500);

    platform::Picture noise;
    if (settings.noisePaper || settings.noisePhoto)
        noise = resources::noisesNB();
    PrintAssets assets{&frame, &vignetting, &noise};

    platform::Picture composed = composePrint(print, level, settings, draws, assets);
    constexpr int dotsPerMeter = int(kResolution / 0.0254 + 0.5);
    composed.image.setDotsPerMeterX(dotsPerMeter);
    composed.image.setDotsPerMeterY(dotsPerMeter);

    JPEGExporterMBSEvent exporter;
    exporter.HorizontalResolution = kResolution;
    exporter.VerticalResolution = kResolution;
    exporter.ResolutionUnit = kResolutionUnit;
    exporter.File = destination->file.absolutePath();
    exporter.Quality = kQuality;
    // The composed print has no mask: it is its own bitmap form, handed over without a copy.
    exporter.Picture = std::move(composed);
    // Encoded in memory first: a failed export writes nothing under the print's name.
    QByteArray bytes;
    std::optional<Destination> written;
    if (exporter.exportToBytes(bytes) && exporter.ErrorCode == 0) {
        exporter.Picture = {};
        bool abandoned = false;
        SaveOutcome outcome = saveUnderFreeName(bytes, *destination, [&](int from) {
            auto next = chooseDestination(print, f, from, host);
            abandoned = !next;
            return next;
        });
        if (abandoned)
            return;
        if (!outcome.written)
            exporter.Event_Error(outcome.error);
        written = outcome.written;
    }

    if (written) {
        host.setSavedFile(written->file);
        if (globals::gSoundEffect)
            resources::bonus2().play();
        if (globals::gAutoOpen)
            platform::desktop().openFile(written->file.absolutePath());
    }
    if (level >= print.steps)
        host.releaseDevelopment();
}

} // namespace

void createVexa(const PreparedPrint& print, const platform::FolderItem& f, double level, PrintWindowHost& host)
{
    try {
        composeAndSave(print, f, level, host);
    } catch (const NilObjectException&) {
        platform::logSwallowed(lcEngine(), "print not saved (missing)", print.gFichier);
        try {
            platform::desktop().messageBox(QStringLiteral("Nil Object Exception >> Thread VexaEngine Error"));
        } catch (...) {
            platform::logSwallowed(lcEngine(), "message box not shown", print.gFichier);
        }
    } catch (...) {
        // Any other failure ends the save without a word to the user.
        platform::logSwallowed(lcEngine(), "print save ended early", print.gFichier);
    }
}

} // namespace compose
