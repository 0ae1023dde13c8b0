/*
 * Reads and writes the data package and decodes the two print pictures from it. Every read goes
 * through FieldReader, which is bounded by the bytes still available, so readPackage can check the
 * magic, the count and each entry without reading past the end. extractFiles finds the file
 * through packagePath and fills the shared datasDict, and parsePackage runs the same reader over
 * memory; encodePackage and writePackage produce the same layout. prepareVexaEngine needs
 * extractFiles, which calls init, to run before loadPicture dereferences datasDict; clean then
 * empties the raw entries while gVexaMask and gVexaVignettage keep the decoded pictures.
 */
#include "engine/data_package.h"

#include "common/state/state.h"
#include "engine/engine_log.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/folder_item.h"
#include "platform/desktop/special_folders.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <limits>

namespace datasPackager {

namespace {

// sizeof is five with the terminating NUL, so the writer copies exactly four bytes and the reader
// compares four.
constexpr char kMagic[] = "DTCC";

// Reads the package's fields from a device and refuses any field that would run past the end,
// so a short or lying package can neither over-read nor make us allocate what is not there.
class FieldReader {
public:
    explicit FieldReader(QIODevice& device) : m_device(device) {}

    // The count is checked against what is left before reading: with 10 bytes left, a request for
    // 12 returns nothing and allocates nothing. A count of zero gives an empty array.
    std::optional<QByteArray> bytes(qint64 count)
    {
        if (count < 0 || count > m_device.bytesAvailable())
            return std::nullopt;
        QByteArray data = m_device.read(count);
        if (data.size() != count)
            return std::nullopt;
        return data;
    }

    template <typename T> std::optional<T> bigEndian()
    {
        const auto raw = bytes(qint64(sizeof(T)));
        if (!raw)
            return std::nullopt;
        return qFromBigEndian<T>(raw->constData());
    }

private:
    QIODevice& m_device;
};

// Checks the magic and fills the dictionary; false when the magic is wrong or missing.
bool readPackage(QIODevice& device, Dictionary& into)
{
    FieldReader in(device);
    const auto magic = in.bytes(4);
    if (!magic || !platform::sameText(QString::fromLatin1(*magic), QString::fromLatin1(kMagic))) {
        qCDebug(lcEngine, "data package refused: no %s mark", kMagic);
        return false;
    }
    // A count of zero or less skips the loop below and also returns true, with an empty
    // dictionary.
    const auto count = in.bigEndian<qint32>();
    if (!count)
        return true; // the magic alone: a readable package without entries
    // A damaged entry ends the reading; the entries before it stay.
    const auto stop = [&](qint32 entry, const char* reason) {
        qCDebug(lcEngine, "data package read up to entry %d of %d: %s", entry + 1, *count, reason);
        return true;
    };
    for (qint32 i = 0; i < *count; ++i) {
        const auto valueLength = in.bigEndian<quint64>();
        const auto keyByte = in.bytes(1);
        if (!valueLength || !keyByte)
            return stop(i, "entry header cut short");
        // Example: a key byte of 0x80 reads as -128 and stops the reading; 0x7F allows a 127-byte
        // name.
        const int keyLength = qint8(keyByte->at(0)); // sign-extended: 128 and up read negative
        if (keyLength < 0)
            return stop(i, "negative name length");
        // Only the low 32 bits count, as a signed number.
        const qint32 length = qint32(quint32(*valueLength & 0xFFFFFFFFu));
        // Example: a stored length of 0x0000000100000005 keeps 5; 0x80000000 becomes negative and
        // stops the reading.
        if (length < 0)
            return stop(i, "negative value length");
        const auto key = in.bytes(keyLength);
        if (!key)
            return stop(i, "name cut short");
        auto value = in.bytes(length);
        if (!value)
            return stop(i, "value cut short");
        // The stored key is the Base64 text of the name, decoded and read as Latin-1; the map
        // ignores case, so names that differ only in letter case share one slot.
        const QString name = QString::fromLatin1(QByteArray::fromBase64(*key));
        into.insert(platform::CaseInsensitiveKey{name}, std::move(*value)); // the last one wins
    }
    return true;
}

} // namespace

void init()
{
    datasDict.emplace();
}

QString packagePath()
{
    const platform::FolderItem bundle = platform::applicationBundle();
    if (bundle.isNull())
        return {};
    if (platform::containsText(bundle.name(), QStringLiteral("debug")))
        return platform::getFolderItem(QStringLiteral("datas")).absolutePath();
    return bundle.parent().child(QStringLiteral("datas")).absolutePath();
}

bool extractFiles()
{
    // Called before any check, so datasDict is engaged even when reading fails, because
    // loadPicture dereferences it without testing.
    init();
    const QString path = packagePath();
    if (path.isEmpty()) {
        qCDebug(lcEngine, "data package not read: no application bundle");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcEngine, "data package not read: %s: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        return false;
    }
    return readPackage(file, *datasDict);
}

void clean()
{
    // Leaves the optional engaged, so later lookups find an empty dictionary; before init it does
    // nothing.
    if (datasDict)
        datasDict->clear();
}

std::optional<Dictionary> parsePackage(const QByteArray& bytes)
{
    // The buffer holds exactly the given bytes, so the reader's bounds are the array's end, and
    // entries before a cut are kept as they are with a file.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    Dictionary dict;
    if (!readPackage(buffer, dict))
        return std::nullopt;
    return dict;
}

std::optional<QByteArray> encodePackage(const std::vector<Entry>& entries)
{
    if (entries.size() > size_t(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    QByteArray out(kMagic, 4);
    char word[8];
    qToBigEndian<qint32>(qint32(entries.size()), word);
    out.append(word, 4);
    for (const auto& [name, value] : entries) {
        const QByteArray key = name.toLatin1().toBase64();
        // The key length must fit the signed length byte: a 93-character name encodes to 124
        // Base64 characters and fits, while a 94-character one gives 128 and is refused.
        if (key.size() > std::numeric_limits<qint8>::max() || value.size() > std::numeric_limits<qint32>::max())
            return std::nullopt;
        // The upper 32 bits stay zero, so the reader's low-32-bit rule reads back the same length.
        qToBigEndian<quint64>(quint64(value.size()), word);
        out.append(word, 8);
        out.append(char(qint8(key.size())));
        out.append(key);
        out.append(value);
    }
    return out;
}

bool writePackage(const QString& path, const std::vector<Entry>& entries)
{
    const auto bytes = encodePackage(entries);
    if (!bytes)
        return false;
    // QSaveFile replaces the target only on commit, so a failed write leaves any file already at
    // path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(*bytes) != bytes->size())
        return false;
    return file.commit();
}

} // namespace datasPackager

namespace vexaGlobal {

const QString fichierVexa = QStringLiteral("model-04.png");
const QString fichierVignettage = QStringLiteral("vignettage-01.png");

namespace {
void loadPicture(const QString& entry, platform::PngPicture& into, const QString& missingMessage)
{
    // Requires datasDict to be engaged. A missing entry leaves the picture as it was, after a log
    // line and a message box.
    const auto& dict = *datasPackager::datasDict;
    const auto it = dict.constFind(platform::CaseInsensitiveKey{entry});
    if (it == dict.constEnd()) {
        qCDebug(lcEngine, "data package picture missing: %s", qUtf8Printable(entry));
        platform::desktop().messageBox(missingMessage);
        return;
    }
    // Stored as decoded: bytes that are no PNG leave a null picture, without a message.
    into = platform::pngFromBytes(it.value(), 0.0);
    if (into.isNull())
        qCDebug(lcEngine, "data package picture not loaded: %s", qUtf8Printable(entry)); // the decoder logs why
}
} // namespace

void prepareVexaEngine()
{
    if (!datasPackager::extractFiles()) {
        globals::gQuitNow = true;
        platform::desktop().messageBox(QStringLiteral("Error during opening datas. Please make a new installation."));
        globals::requestQuit();
        // The quit request does not stop us: both missing-picture messages follow.
    }
    loadPicture(fichierVexa, gVexaMask, QStringLiteral("ERROR : mask picture file #1 missing - 1"));
    loadPicture(fichierVignettage, gVexaVignettage, QStringLiteral("ERROR : effect picture file #1 missing - 1"));
    // Runs after both loads: only the dictionary's raw entries are emptied, and the decoded
    // pictures stay.
    datasPackager::clean();
}

void reset()
{
    // Assigns a default state, dropping the dictionary and both pictures at once.
    moduleState().dataPackage = {};
}

} // namespace vexaGlobal
