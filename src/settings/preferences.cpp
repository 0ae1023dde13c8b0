#include "settings/preferences.h"

#include "common/state/state.h"
#include "platform/base/regular_file.h"
#include "platform/base/text.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/folder_item.h"
#include "platform/desktop/special_folders.h"
#include "settings/settings_log.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>
#include <utility>
#include <vector>

namespace preferences {

namespace {

std::function<void(QSaveFile&)>& beforeCommitHook()
{
    static std::function<void(QSaveFile&)> hook;
    return hook;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

bool isYes(const QString& text)
{
    return platform::sameText(text, QStringLiteral("yes"));
}

int number(const QString& text)
{
    return platform::truncToInt(platform::val(text));
}

// The window position is always stored as four fields: extra ones are dropped, missing ones
// are empty.
QString fourFields(const QString& windPos)
{
    QStringList fields = windPos.split(QLatin1Char(','));
    while (fields.size() < 4)
        fields.append(QString());
    return fields.mid(0, 4).join(QLatin1Char(','));
}

// A carriage return written as it stands would come back as a line feed (XML normalises line
// ends on reading), so it goes out as a character reference.
void writeTextElement(QXmlStreamWriter& xml, const QString& name, const QString& text)
{
    xml.writeStartElement(name);
    const QStringList pieces = text.split(QChar(13));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        xml.writeCharacters(pieces[i]);
    }
    xml.writeEndElement();
}

QByteArray serialisedSettings()
{
    using namespace globals;
    const std::pair<const char*, QString> elements[] = {
        {"DefaultSaveState", yesNo(gDefaultSaveState)},
        {"SavePath", gSavePath},
        {"AutoRotation", yesNo(gAutoRotation)},
        {"NoisePaper", yesNo(gNoisePaper)},
        {"NoisePhoto", yesNo(gNoisePhoto)},
        {"AlertWindowSmall", yesNo(gAlertWindowSmall)},
        {"ThumbRotation", QString::number(gThumbRotation)},
        {"autoOpen", yesNo(gAutoOpen)},
        {"soundEffect", yesNo(gSoundEffect)},
        {"VignettingValue", QString::number(gVignettingValue)},
        {"windPos", fourFields(gwindPos)},
        {"BlurEffect", yesNo(gBlur)},
        {"FlashEffect", yesNo(gFlash)},
    };

    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(false);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("root"));
    for (const auto& [name, text] : elements)
        writeTextElement(xml, QLatin1String(name), text);
    // Closing the root by hand: ending the document would append a line end.
    xml.writeEndElement();
    return bytes;
}

// One direct child element of the root: its name and the value of its first child node, none
// when the element is empty.
struct Entry {
    QString name;
    std::optional<QString> firstValue;
};

// Parses the whole document before anything is assigned, so a file that turns out not to be
// well-formed changes no setting. Returns nothing in that case, and says why in `error`.
std::optional<std::vector<Entry>> rootChildren(const QByteArray& bytes, QString& error)
{
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(false);
    std::vector<Entry> entries;
    int depth = 0;
    bool awaitingFirstChild = false;
    bool inFirstText = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        // The stream reader lets half a surrogate pair in a UTF-16 document through. XML allows no
        // such character, and the writer could not put it back: the file would be lost at Quit.
        const QStringView text =
            token == QXmlStreamReader::ProcessingInstruction ? xml.processingInstructionData() : xml.text();
        if (!canStore(text)) {
            xml.raiseError(QStringLiteral("a character XML does not allow"));
            break;
        }
        // Adjacent character tokens make one text node.
        if (inFirstText && token == QXmlStreamReader::Characters) {
            *entries.back().firstValue += xml.text();
            continue;
        }
        inFirstText = false;
        if (depth == 2 && awaitingFirstChild) {
            switch (token) {
            case QXmlStreamReader::Characters:
                entries.back().firstValue = xml.text().toString();
                inFirstText = true;
                awaitingFirstChild = false;
                break;
            case QXmlStreamReader::Comment:
                entries.back().firstValue = xml.text().toString();
                awaitingFirstChild = false;
                break;
            case QXmlStreamReader::ProcessingInstruction:
                entries.back().firstValue = xml.processingInstructionData().toString();
                awaitingFirstChild = false;
                break;
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EntityReference:
                entries.back().firstValue = QString();
                awaitingFirstChild = false;
                break;
            default:
                break;
            }
        }
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2) {
                entries.push_back({xml.qualifiedName().toString(), std::nullopt});
                awaitingFirstChild = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2)
                awaitingFirstChild = false;
            --depth;
        }
    }
    if (xml.hasError()) {
        error = QStringLiteral("%1 (line %2, column %3)")
                    .arg(xml.errorString())
                    .arg(xml.lineNumber())
                    .arg(xml.columnNumber());
        return std::nullopt;
    }
    return entries;
}

using Assign = void (*)(const QString&);

// The names the reader knows, in the order it compares them.
constexpr std::pair<const char*, Assign> kReaders[] = {
    {"DefaultSaveState", [](const QString& t) { globals::gDefaultSaveState = isYes(t); }},
    {"SavePath", [](const QString& t) { globals::gSavePath = t; }},
    {"AutoRotation", [](const QString& t) { globals::gAutoRotation = isYes(t); }},
    {"NoisePaper", [](const QString& t) { globals::gNoisePaper = isYes(t); }},
    {"NoisePhoto", [](const QString& t) { globals::gNoisePhoto = isYes(t); }},
    {"AlertWindowSmall", [](const QString& t) { globals::gAlertWindowSmall = isYes(t); }},
    {"ThumbRotation", [](const QString& t) { globals::gThumbRotation = number(t); }},
    {"windPos", [](const QString& t) { globals::gwindPos = t; }},
    {"autoOpen", [](const QString& t) { globals::gAutoOpen = isYes(t); }},
    {"soundEffect", [](const QString& t) { globals::gSoundEffect = isYes(t); }},
    {"flashEffect", [](const QString& t) { globals::gFlash = isYes(t); }},
    {"blurEffect", [](const QString& t) { globals::gBlur = isYes(t); }},
    {"VignettingValue", [](const QString& t) { globals::gVignettingValue = number(t); }},
};

Assign readerFor(const QString& name)
{
    for (const auto& [known, assign] : kReaders) {
        if (platform::sameText(name, QLatin1String(known)))
            return assign;
    }
    return nullptr;
}

void logNotWritten(const QString& path, const QString& reason)
{
    qCDebug(lcSettings, "preference file not written: %s: %s", qUtf8Printable(path), qUtf8Printable(reason));
}

void showSaveError()
{
    platform::desktop().messageBox(QStringLiteral("Error : Impossible to save preferences !!! (#2)"));
}

void logNotRead(const QString& path, const QString& reason)
{
    qCDebug(lcSettings, "preference file not read: %s: %s", qUtf8Printable(path), qUtf8Printable(reason));
}

void showOups()
{
    platform::desktop().messageBox(QStringLiteral("oups"));
}

} // namespace

bool canStore(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // U+10000 and above are all allowed
            continue;
        }
        const char16_t u = c.unicode();
        const bool allowed =
            u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD);
        if (!allowed)
            return false;
    }
    return true;
}

void setBeforeCommitHook(std::function<void(QSaveFile&)> hook)
{
    beforeCommitHook() = std::move(hook);
}

void CreatePref()
{
    const platform::FolderItem folder = platform::preferencesFolder();
    const platform::FolderItem file = folder.child(globals::g_prefname);
    if (file.isNull())
        return;
    // A fresh account may not have its configuration folder yet.
    QDir().mkpath(folder.absolutePath());

    // The new file is renamed over the old one: over a FIFO, a socket or a device that would
    // destroy what the user put there, so only a regular file (or none) is replaced.
    const QString notRegular = platform::notRegularFile(file.absolutePath());
    if (!notRegular.isEmpty()) {
        logNotWritten(file.absolutePath(), notRegular);
        showSaveError();
        return;
    }

    const QByteArray bytes = serialisedSettings();
    QSaveFile out(file.absolutePath());
    if (!out.open(QIODevice::WriteOnly)) {
        logNotWritten(out.fileName(), out.errorString());
        showSaveError();
        return;
    }
    out.write(bytes);
    if (beforeCommitHook())
        beforeCommitHook()(out);
    if (!out.commit()) {
        logNotWritten(out.fileName(), out.errorString());
        showSaveError();
    }
    // Linux files carry no creator or type codes.
}

void ReadPref()
{
    const platform::FolderItem folder = platform::preferencesFolder();
    if (folder.isNull()) {
        qCDebug(lcSettings, "preference file not read: no configuration folder");
        showOups();
        return;
    }
    const platform::FolderItem file = folder.child(globals::g_prefname);
    if (file.isNull())
        return;
    if (!file.exists()) {
        CreatePref();
        return;
    }

    // Anything but a regular file reads as an unreadable one: the settings keep their values.
    const QString path = file.absolutePath();
    QString error;
    const std::optional<QByteArray> bytes = platform::readRegularFile(path, error);
    if (!bytes) {
        logNotRead(path, error);
        return;
    }
    readPrefFrom(*bytes, path);
}

void readPrefFrom(const QByteArray& document, const QString& source)
{
    QString error;
    const std::optional<std::vector<Entry>> entries = rootChildren(document, error);
    if (!entries) {
        logNotRead(source, error);
        return;
    }
    for (const Entry& entry : *entries) {
        const Assign assign = readerFor(entry.name);
        if (!assign)
            continue;
        if (!entry.firstValue) {
            qCDebug(lcSettings, "preference file read in part: %s: %s is empty; the rest is not read",
                    qUtf8Printable(source), qUtf8Printable(entry.name));
            showOups();
            return;
        }
        assign(*entry.firstValue);
    }
}

void DeletePref()
{
    const platform::FolderItem file = platform::preferencesFolder().child(globals::g_prefname);
    if (file.isNull() || !file.exists())
        return;
    const QString notRegular = platform::notRegularFile(file.absolutePath());
    if (!notRegular.isEmpty()) {
        qCDebug(lcSettings, "preference file not removed: %s: %s", qUtf8Printable(file.absolutePath()),
                qUtf8Printable(notRegular));
        return;
    }
    // Of a symbolic link only the link goes, never what it points to.
    if (!QFile::remove(file.absolutePath()))
        qCDebug(lcSettings, "preference file not removed: %s", qUtf8Printable(file.absolutePath()));
}

} // namespace preferences
