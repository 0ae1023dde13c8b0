/*
 * Loads the bundle's pictures and sounds by file name from the Resources folder and caches them in
 * the module state's loadedResources, all under one recursive lock. Each public accessor passes an
 * enum value that indexes a constant table of file names. picture() decodes a JPEG, caches only
 * successful loads, and draws any listed mask resource into the picture's mask. sound() caches
 * every attempt, whether it found a sound or not. resetResourceCache empties both caches under the
 * same lock.
 */
#include "common/resources/resources.h"

#include "common/resources/resources_log.h"
#include "common/state/state.h"
#include "platform/desktop/special_folders.h"

#include <array>
#include <mutex>
#include <optional>

namespace resources {

namespace {

// The order here must follow kPictures, which picture() indexes by this enum's value. count sizes
// that table.
enum class Pic {
    splashScreen1,
    splashScreenmask,
    zorvikicone256,
    zorvikicone256mask,
    vexaZonemessage,
    vexaZone00,
    vexaZone01,
    vexaZone02,
    vexaZone03,
    vexaZone04,
    vexaZone05,
    vexaZone06,
    vexaZone07,
    thumbrotation,
    thumbrotationmask,
    thumbrotationhigh,
    thumbrotationhighmask,
    noisesNB,
    croixmask,
    count
};

struct PictureResource {
    const char* fileName;
    // The entry whose picture is drawn into this one's mask; empty when there is none.
    std::optional<Pic> maskResource;
};

constexpr std::array<PictureResource, size_t(Pic::count)> kPictures{{
    {"splashScreen1.jpg", {}},
    {"splashScreen-mask.jpg", {}},
    {"zorvik-icone256.jpg", {}},
    {"zorvik-icone256-mask.jpg", {}},
    {"vexaZone-message.jpg", {}},
    {"vexaZone-00.jpg", {}},
    {"vexaZone-01.jpg", {}},
    {"vexaZone-02.jpg", {}},
    {"vexaZone-03.jpg", {}},
    {"vexaZone-04.jpg", {}},
    {"vexaZone-05.jpg", {}},
    {"vexaZone-06.jpg", {}},
    {"vexaZone-07.jpg", {}},
    {"thumbrotation.jpg", Pic::thumbrotationmask},
    {"thumbrotationmask.jpg", {}},
    {"thumbrotation-high.jpg", Pic::thumbrotationhighmask},
    {"thumbrotation-highmask.jpg", {}},
    {"noisesNB.jpg", {}},
    {"croix-mask.jpg", {}},
}};

enum class Snd { sonzorvik, bonus2, count };

// Indexed by Snd's value, so the entries keep the enum's order.
constexpr std::array<const char*, size_t(Snd::count)> kSounds{{"son-zorvik.mp3", "bonus-2.mp3"}};

// What is loaded lives in the module state; this guards it. Recursive: a picture's load asks for
// its mask resource the same way.
std::recursive_mutex& cacheLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Empty when the bundle has no Resources folder; both loaders treat that as not found.
QString resourcePath(const char* fileName)
{
    const platform::FolderItem folder = platform::bundleResources();
    if (folder.isNull())
        return {};
    return folder.child(QString::fromLatin1(fileName)).absolutePath();
}

platform::Picture picture(Pic which)
{
    std::lock_guard guard(cacheLock());
    const PictureResource& res = kPictures[size_t(which)];
    const QString name = QString::fromLatin1(res.fileName);
    auto& loaded = moduleState().loadedResources.pictures;
    // The cache key is the file name, not the enum value.
    if (const auto it = loaded.constFind(name); it != loaded.constEnd())
        return it.value();
    const QString path = resourcePath(res.fileName);
    // Not cached, so a later call looks for the folder again.
    if (path.isEmpty()) {
        qCDebug(lcResources, "bundle picture not loaded: %s: no Resources folder", res.fileName);
        return {};
    }
    platform::Picture pic = platform::openAsJpeg(path);
    // A failed decode is not cached either: the next call decodes again.
    if (pic.isNull()) {
        qCDebug(lcResources, "bundle picture not loaded: %s", qUtf8Printable(path)); // the decoder logs why
        return {};
    }
    if (res.maskResource) {
        // Once per successful load: the mask resource shapes the picture.
        pic.ensureMask();
        // This recursive call happens while the lock is held, which is why the mutex is recursive.
        // The mask is cached under its own name. If the mask fails, the picture is still cached,
        // with its mask as ensureMask left it.
        const platform::Picture mask = picture(*res.maskResource);
        if (!mask.isNull())
            pic.drawIntoMask(mask, 0, 0);
    }
    loaded.insert(name, pic);
    return pic;
}

platform::Sound sound(Snd which)
{
    std::lock_guard guard(cacheLock());
    const char* fileName = kSounds[size_t(which)];
    const QString name = QString::fromLatin1(fileName);
    auto& tried = moduleState().loadedResources.sounds;
    // A hit can be a null sound from an earlier failed attempt, so a missing file is looked for
    // only once per run.
    if (const auto it = tried.constFind(name); it != tried.constEnd())
        return it.value();
    platform::Sound snd;
    const QString path = resourcePath(fileName);
    // A missing folder, a missing file and a file failing looksLikeMp3 all leave snd null.
    if (!path.isEmpty() && platform::looksLikeMp3(path))
        snd = platform::Sound(path); // decoded at its first play
    else
        qCDebug(lcResources, "bundle sound not loaded: %s: missing, or no MP3 data",
                path.isEmpty() ? fileName : qUtf8Printable(path));
    // Inserted whatever the outcome; only resetResourceCache removes it.
    tried.insert(name, snd);
    return snd;
}

} // namespace

platform::Picture splashScreen1()
{
    return picture(Pic::splashScreen1);
}
platform::Picture splashScreenmask()
{
    return picture(Pic::splashScreenmask);
}
platform::Picture zorvikicone256()
{
    return picture(Pic::zorvikicone256);
}
platform::Picture zorvikicone256mask()
{
    return picture(Pic::zorvikicone256mask);
}
platform::Picture vexaZonemessage()
{
    return picture(Pic::vexaZonemessage);
}
platform::Picture vexaZone00()
{
    return picture(Pic::vexaZone00);
}
platform::Picture vexaZone01()
{
    return picture(Pic::vexaZone01);
}
platform::Picture vexaZone02()
{
    return picture(Pic::vexaZone02);
}
platform::Picture vexaZone03()
{
    return picture(Pic::vexaZone03);
}
platform::Picture vexaZone04()
{
    return picture(Pic::vexaZone04);
}
platform::Picture vexaZone05()
{
    return picture(Pic::vexaZone05);
}
platform::Picture vexaZone06()
{
    return picture(Pic::vexaZone06);
}
platform::Picture vexaZone07()
{
    return picture(Pic::vexaZone07);
}
platform::Picture thumbrotation()
{
    // The first successful call also loads thumbrotationmask and draws it into this picture's
    // mask.
    return picture(Pic::thumbrotation);
}
platform::Picture thumbrotationmask()
{
    return picture(Pic::thumbrotationmask);
}
platform::Picture thumbrotationhigh()
{
    // Loads thumbrotationhighmask into its mask the same way.
    return picture(Pic::thumbrotationhigh);
}
platform::Picture thumbrotationhighmask()
{
    return picture(Pic::thumbrotationhighmask);
}
platform::Picture noisesNB()
{
    return picture(Pic::noisesNB);
}
platform::Picture croixmask()
{
    return picture(Pic::croixmask);
}

platform::Sound sonzorvik()
{
    return sound(Snd::sonzorvik);
}
platform::Sound bonus2()
{
    return sound(Snd::bonus2);
}

QString FinderToFront(const QVariantList& params)
{
    // The parameters would be handed to the script one by one; the answer does not depend on them.
    Q_UNUSED(params);
    // Always the same reply, whatever params holds.
    return QStringLiteral("ok");
}

void resetResourceCache()
{
    // Takes the loaders' lock, so no load is halfway through while the caches are replaced.
    std::lock_guard guard(cacheLock());
    moduleState().loadedResources = {};
}

} // namespace resources
