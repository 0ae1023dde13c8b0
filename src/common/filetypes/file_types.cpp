/*
 * Keeps one process-wide list of file types, each built once by its own function-local static. A
 * type joins the list either through _Initialize or when its public accessor is first called.
 * Registering a Name a second time is ignored, so the list keeps the order of first registration.
 * Both matches and dialogFilter work from extensionList, and macTypeOf walks the list in that
 * order.
 */
#include "common/filetypes/file_types.h"

#include "platform/base/text.h"

namespace myFileTypes {

namespace {

FileType make(const char* name, const char* extensions, const char* type, const QString& creator)
{
    return FileType{QString::fromLatin1(name), QString::fromLatin1(extensions), QString::fromLatin1(type), creator};
}

const FileType& pBinXkin()
{
    // Creator "FfP" followed by U+00F9.
    static const FileType t = make("bin/xkin", ".bxki", "bxki", QStringLiteral("FfP") + QChar(0x00F9));
    return t;
}
const FileType& pImageXJpeg2000Image()
{
    static const FileType t = make("image/x-jpeg2000-image", ".jp2", "jp2 ", QStringLiteral("ogle"));
    return t;
}
const FileType& pImageJpeg()
{
    static const FileType t = make("image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", QStringLiteral("prvw"));
    return t;
}
const FileType& pImagePng()
{
    static const FileType t = make("image/png", ".png", "PNGf", QStringLiteral("ogle"));
    return t;
}

// Function-local static, so the list exists whichever file's code calls an accessor first.
std::vector<FileType>& table()
{
    static std::vector<FileType> types;
    return types;
}

// Linear scan on Name alone: a duplicate is dropped even if its other fields differ.
void registerType(const FileType& type)
{
    for (const auto& t : table())
        if (t.Name == type.Name)
            return;
    table().push_back(type);
}

} // namespace

QStringList FileType::extensionList() const
{
    QStringList out;
    // ".jfif;.jpe" gives "jfif", "jpe". The leading dot is optional, and empty parts between
    // semicolons are skipped.
    for (const QString& e : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << e.mid(e.startsWith(QLatin1Char('.')) ? 1 : 0).toLower();
    return out;
}

bool FileType::matches(const QString& fileName) const
{
    // Only the text after the last dot counts: "a.tar.JPG" compares "JPG". A name without a dot
    // never matches.
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        return false;
    const QString ext = fileName.mid(dot + 1);
    for (const QString& e : extensionList())
        if (platform::sameText(e, ext))
            return true;
    return false;
}

QString FileType::dialogFilter() const
{
    QStringList globs;
    for (const QString& e : extensionList())
        globs << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
    return QStringLiteral("%1 (%2)").arg(Name, globs.join(QLatin1Char(' ')));
}

void _Initialize()
{
    registerType(pBinXkin());
    registerType(pImageXJpeg2000Image());
    registerType(pImageJpeg());
    registerType(pImagePng());
}

const std::vector<FileType>& registered()
{
    return table();
}

const FileType& BinXkin()
{
    // Registering here lets the accessor work without _Initialize, but when called earlier it puts
    // this type ahead of the others in the list.
    registerType(pBinXkin());
    return pBinXkin();
}

const FileType& ImageJpeg()
{
    registerType(pImageJpeg());
    return pImageJpeg();
}

const FileType& ImagePng()
{
    registerType(pImagePng());
    return pImagePng();
}

QString macTypeOf(const QString& fileName)
{
    // The first registered type that matches wins.
    for (const auto& t : table())
        if (t.matches(fileName))
            return t.MacType;
    return {};
}

} // namespace myFileTypes
