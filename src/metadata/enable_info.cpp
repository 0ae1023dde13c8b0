/*
 * Sniffs a file's four-character type code. ii_GetFileType opens a stream and runs typeByMagic's
 * ordered tests, then falls back to name endings, then to a lookup function installed through
 * setMacFileTypeLookup. Each magic test places the stream and reads; near or past the end it gets
 * fewer bytes, so sameBytes's length check fails and the next test runs. Hex decoding and the
 * rational reader complete the set.
 */
#include "metadata/enable_info.h"

#include "metadata/byte_stream.h"
#include "metadata/metadata_log.h"
#include "platform/base/swallowed.h"
#include "platform/base/text.h"

#include <QFileInfo>

#include <atomic>

namespace EnableInfo {

namespace {

// The pointer is atomic so that a lookup stored at start-up can be loaded from worker threads;
// null means no lookup is installed.
std::atomic<MacFileTypeLookup> gMacFileTypeLookup{nullptr};

// Returns the value of one hex digit in either case, or -1, which ends a pair early in
// ii_HexToString.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The magic tests, in order; the first that holds names the file.
QString typeByMagic(metadata::ByteStream& s)
{
    using metadata::sameBytes;
    // Seeks, then reads up to n bytes; an offset outside the file yields an empty array.
    auto at = [&s](qint64 offset, qint64 n) {
        s.setPosition(offset);
        return s.read(n);
    };

    const QByteArray head4 = at(0, 4);
    if (sameBytes(head4, ii_HexToString("4D4D002A")) || sameBytes(head4, ii_HexToString("49492A00")))
        return QStringLiteral("TIFF");

    s.setPosition(0);
    // The first two bytes are read as a signed number in the stream's order, which is big-endian
    // on a freshly opened stream.
    const int16_t word = s.readInt16();
    if (word == -40)
        return QStringLiteral("JPEG");
    if (word == 474)
        return QStringLiteral("SGI ");
    if (word == 16973)
        return QStringLiteral("BMP ");

    if (sameBytes(at(0, 4), QByteArray("\x89PNG")))
        return QStringLiteral("PNG ");
    // For a file shorter than 18 bytes the offset is negative, so the read yields nothing and the
    // test fails.
    if (sameBytes(at(s.size() - 18, 16), QByteArrayLiteral("TRUEVISION-XFILE")))
        return QStringLiteral("TPIC");
    if (sameBytes(at(0, 4), QByteArrayLiteral("8BPS")))
        return QStringLiteral("8BPS");
    const QByteArray head5 = at(0, 5);
    if (sameBytes(head5, QByteArrayLiteral("GIF87")) || sameBytes(head5, QByteArrayLiteral("GIF89")))
        return QStringLiteral("GIFf");
    if (sameBytes(at(0, 10), QByteArrayLiteral("%!PS-Adobe")))
        return QStringLiteral("EPSF");
    if (sameBytes(at(0, 4), ii_HexToString("C5D0D3C6")))
        return QStringLiteral("EPSF");
    // Both marks are tried at offset 80 before offset 1162.
    for (const qint64 offset : {qint64(80), qint64(1162)}) {
        const QByteArray mark = at(offset, 2);
        if (sameBytes(mark, QByteArrayLiteral("CT")))
            return QStringLiteral("..CT");
        if (sameBytes(mark, QByteArrayLiteral("LW")))
            return QStringLiteral("LINE");
    }
    if (sameBytes(at(0, 12), ii_HexToString("0000000C6A5020200D0A870A")))
        return QStringLiteral("jp2k");
    if (sameBytes(at(522, 6), ii_HexToString("001102FF0C00")))
        return QStringLiteral("PICT");

    s.setLittleEndian(true);
    s.setPosition(0);
    const int16_t pcx = s.readInt16();
    // The order is restored before the comparison, so the stream is back to big-endian whatever
    // the outcome.
    s.setLittleEndian(false);
    if (pcx == 10 || pcx == 522 || pcx == 778 || pcx == 1290)
        return QStringLiteral("PCX ");
    return {};
}

} // namespace

QByteArray ii_HexToString(const QByteArray& hex)
{
    QByteArray out;
    out.reserve(hex.size() / 2 + 1);
    // For example, "ABC" gives AB, then a lone C gives 0C. A pair like "G1" stops at G and yields
    // 0.
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (qsizetype k = i; k < std::min(i + 2, hex.size()); ++k) {
            const int d = hexDigit(hex[k]);
            if (d < 0)
                break;
            value = value * 16 + d;
        }
        out.append(char(value));
    }
    return out;
}

void setMacFileTypeLookup(MacFileTypeLookup lookup)
{
    gMacFileTypeLookup.store(lookup);
}

QString ii_GetFileType(const QString& filePath)
{
    metadata::ByteStream stream;
    // An empty path, a folder or a file that cannot be opened all give the empty text without any
    // tests.
    if (filePath.isEmpty() || QFileInfo(filePath).isDir() || !stream.open(filePath))
        return {};
    try {
        const QString byMagic = typeByMagic(stream);
        // The stream is closed before the fallbacks, which use only the name and the lookup.
        stream.close();
        if (!byMagic.isEmpty())
            return byMagic;
    } catch (...) {
        platform::logSwallowed(lcMetadata(), "file type not read", filePath);
        return QStringLiteral("Error");
    }

    // These are the last four characters, compared ignoring case, so "photo.tga" matches ".TGA".
    const QString ending = QFileInfo(filePath).fileName().right(4);
    if (platform::sameText(ending, QStringLiteral(".TGA")))
        return QStringLiteral("TPIC");
    if (platform::sameText(ending, QStringLiteral(".MAC")))
        return QStringLiteral("PTNG");
    if (platform::sameText(ending, QStringLiteral(".PIX")))
        return QStringLiteral("APIX");

    const MacFileTypeLookup lookup = gMacFileTypeLookup.load();
    return lookup ? lookup(filePath) : QString();
}

double ii_ReadRational(metadata::ByteStream& stream)
{
    // Both halves are read before the test, so the position always moves 8 bytes. For example, 1
    // and 250 give 0.004.
    const int32_t numerator = stream.readInt32();
    const int32_t denominator = stream.readInt32();
    if (denominator > 0)
        return double(numerator) / double(denominator);
    return 0.0;
}

} // namespace EnableInfo
