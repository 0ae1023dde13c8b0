/*
 * Loads the bundle's JPEG pictures and MP3 sounds on first request and keeps them in one
 * process-wide cache guarded by a recursive mutex. Each public accessor names an entry of the Pic
 * or Snd table and goes through picture() or sound(), which look the file name up in the bundle's
 * Resources folder. A picture whose entry names a mask loads that mask through the same cache and
 * draws it into its own mask. A failed picture load is tried again on the next request, while a
 * sound is tried once until resetResourceCache() clears both tables.
 */
#include "shell/resources/resources.h"

#include "platform/desktop/special_folders.h"
#include "shell/resources/resources_log.h"

#include <array>
#include <mutex>
#include <optional>

namespace resources {

namespace {

// Each enumerator is an index into Cache::pictures, so the order here must match the order of that
// array's entries; count sizes the array.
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

// maskResource names another entry whose picture is drawn into this one's mask; slot stays null
// until a load succeeds, and picture() uses that null to tell that it must load.
struct PictureResource {
    const char* fileName;
    std::optional<Pic> maskResource;
    platform::Picture slot;
};

// loaded records that a load was attempted, not that it worked: after a missing file it is true
// while slot stays empty.
struct SoundResource {
    const char* fileName;
    bool loaded = false;
    platform::Sound slot;
};

// Indexes Cache::sounds the same way Pic indexes the pictures, so the two orders must match.
enum class Snd { sonzorvik, bonus2, count };

struct Cache {
    // Recursive: a picture's load asks for its mask resource through the same cache.
    std::recursive_mutex lock;
    // Only the two thumb-rotation entries name a mask, and neither mask names one of its own, so
    // picture() recurses at most one level.
    std::array<PictureResource, size_t(Pic::count)> pictures{{
        {"splashScreen1.jpg", {}, {}},
        {"splashScreen-mask.jpg", {}, {}},
        {"zorvik-icone256.jpg", {}, {}},
        {"zorvik-icone256-mask.jpg", {}, {}},
        {"vexaZone-message.jpg", {}, {}},
        {"vexaZone-00.jpg", {}, {}},
        {"vexaZone-01.jpg", {}, {}},
        {"vexaZone-02.jpg", {}, {}},
        {"vexaZone-03.jpg", {}, {}},
        {"vexaZone-04.jpg", {}, {}},
        {"vexaZone-05.jpg", {}, {}},
        {"vexaZone-06.jpg", {}, {}},
        {"vexaZone-07.jpg", {}, {}},
        {"thumbrotation.jpg", Pic::thumbrotationmask, {}},
        {"thumbrotationmask.jpg", {}, {}},
        {"thumbrotation-high.jpg", Pic::thumbrotationhighmask, {}},
        {"thumbrotation-highmask.jpg", {}, {}},
        {"noisesNB.jpg", {}, {}},
        {"croix-mask.jpg", {}, {}},
    }};
    std::array<SoundResource, size_t(Snd::count)> sounds{{
        {"son-zorvik.mp3", false, {}},
        {"bonus-2.mp3", false, {}},
    }};
};

Cache& cache()
{
    // A function-local static, built on first use; C++ makes that first construction thread-safe.
    static Cache c;
    return c;
}

QString resourcePath(const char* fileName)
{
    // With no Resources folder the result is an empty string, which both loaders treat as a file
    // not found.
    const platform::FolderItem folder = platform::bundleResources();
    if (folder.isNull())
        return {};
    return folder.child(QString::fromLatin1(fileName)).absolutePath();
}

platform::Picture picture(Pic which)
{
    Cache& c = cache();
    std::lock_guard guard(c.lock);
    PictureResource& res = c.pictures[size_t(which)];
    // Null means either never loaded or an earlier attempt that failed, so a failing picture is
    // retried on every call.
    if (res.slot.isNull()) {
        const QString path = resourcePath(res.fileName);
        if (path.isEmpty()) {
            qCDebug(lcResources, "bundle picture not loaded: %s: no Resources folder", res.fileName);
            return {};
        }
        res.slot = platform::openAsJpeg(path);
        if (res.slot.isNull())
            qCDebug(lcResources, "bundle picture not loaded: %s", qUtf8Printable(path)); // the decoder logs why
        if (!res.slot.isNull() && res.maskResource) {
            // Once per successful load: the mask resource shapes the picture.
            res.slot.ensureMask();
            // Re-enters picture() while this thread holds the lock, which the recursive mutex
            // allows; for thumbrotation() it loads thumbrotation.jpg, then thumbrotationmask.jpg
            // into entry 14, and draws that into the mask at (0, 0).
            const platform::Picture mask = picture(*res.maskResource);
            if (!mask.isNull())
                res.slot.drawIntoMask(mask, 0, 0);
        }
    }
    // A failed load returns the null slot; callers must check isNull().
    return res.slot;
}

platform::Sound sound(Snd which)
{
    Cache& c = cache();
    std::lock_guard guard(c.lock);
    SoundResource& res = c.sounds[size_t(which)];
    if (!res.loaded) {
        // Set before the attempt, so a missing or non-MP3 file is logged once and not tried again
        // until resetResourceCache().
        res.loaded = true;
        const QString path = resourcePath(res.fileName);
        if (!path.isEmpty() && platform::looksLikeMp3(path))
            res.slot = platform::Sound{path};
        else
            qCDebug(lcResources, "bundle sound not loaded: %s: missing, or no MP3 data",
                    path.isEmpty() ? res.fileName : qUtf8Printable(path));
    }
    return res.slot;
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
    return picture(Pic::thumbrotation);
}
platform::Picture thumbrotationmask()
{
    return picture(Pic::thumbrotationmask);
}
platform::Picture thumbrotationhigh()
{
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
    return QStringLiteral("ok");
}

void resetResourceCache()
{
    Cache& c = cache();
    std::lock_guard guard(c.lock);
    // Nulled slots make the next request load from disk again; sounds also drop their loaded flag
    // so they are retried.
    for (auto& res : c.pictures)
        res.slot = {};
    for (auto& res : c.sounds) {
        res.loaded = false;
        res.slot = {};
    }
}

} // namespace resources
