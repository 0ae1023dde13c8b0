#pragma once
// The EXIF reader's check, shared by its fuzz target (bench/fuzz/metadata_fuzz.cpp) and the test
// that replays every input that ever failed it (test_exif_regressions): one input becomes image
// files, and the reader must end its read of them with a result or a reported failure. The first
// byte picks the way to the TIFF block; the rest is the data:
//   0  the bytes as they are, named "input.bin" (the sniffer decides)
//   1  a JPEG with an Exif APP1 segment: MM or II header (low bit of the second byte), then data
//   2  a TIFF file: MM or II header the same way, then data
//   3  a Photoshop document: "8BPS", then data
//   4  an EPS file: "%!PS-Adobe" or the DOS header (low bit of the second byte), then data
//   5  a PNG file whose AppleDouble companion holds the data as its resource fork

#include "metadata/exif_info.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>

namespace fuzzinput {

// Writes the files of one input into dir; returns the path to hand to the reader.
inline QString writeInput(const QString& dir, const QByteArray& input)
{
    auto write = [&dir](const QString& name, const QByteArray& bytes) {
        const QString path = QDir(dir).filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    };
    QFile::remove(QDir(dir).filePath(QStringLiteral("._input.png")));
    if (input.isEmpty())
        return write(QStringLiteral("input.bin"), input);

    const int way = static_cast<unsigned char>(input[0]) % 6;
    const QByteArray rest = input.mid(1);
    const bool flag = !rest.isEmpty() && (rest[0] & 1);
    const QByteArray tiffHeader = flag ? QByteArray::fromHex("49492A00") : QByteArray::fromHex("4D4D002A");
    switch (way) {
    case 1: {
        QByteArray body = tiffHeader + rest.mid(1);
        QByteArray out = QByteArray::fromHex("FFD8FFE1");
        const int length = int(std::min<qsizetype>(0xFFFF, body.size() + 8));
        out += char(length >> 8);
        out += char(length & 0xFF);
        out += QByteArray("Exif\0\0", 6) + body;
        return write(QStringLiteral("input.jpg"), out);
    }
    case 2:
        return write(QStringLiteral("input.tif"), tiffHeader + rest.mid(1));
    case 3:
        return write(QStringLiteral("input.psd"), "8BPS" + rest);
    case 4:
        return write(QStringLiteral("input.eps"),
                     (flag ? QByteArray::fromHex("C5D0D3C6") : QByteArray("%!PS-Adobe")) + rest.mid(1));
    case 5: {
        // Magic, version, filler, one entry: the resource fork at byte 38, as long as the data.
        QByteArray companion = QByteArray::fromHex("0005160700020000") + QByteArray(16, '\0');
        companion += QByteArray::fromHex("0001"
                                         "00000002"
                                         "00000026");
        const quint32 n = quint32(rest.size());
        companion += char(n >> 24);
        companion += char((n >> 16) & 0xFF);
        companion += char((n >> 8) & 0xFF);
        companion += char(n & 0xFF);
        companion += rest;
        write(QStringLiteral("._input.png"), companion);
        return write(QStringLiteral("input.png"), QByteArray::fromHex("89504E470D0A1A0A"));
    }
    default:
        return write(QStringLiteral("input.bin"), rest);
    }
}

// Empty when the read of the input, its files written into `dir` (which must exist), ends as it
// must: the 34 keys, and when the read failed "Error" as well, with one of the messages a file that
// is there can get. Else what went wrong.
inline QString fault(const QByteArray& input, const QString& dir)
{
    const EXIFInfo::Dictionary d = EXIFInfo::EXIFInfo(writeInput(dir, input));
    const qsizetype keys = qsizetype(EXIFInfo::kInfoKeys.size());
    if (!d.contains({QStringLiteral("Error")})) {
        if (d.size() != keys)
            return QStringLiteral("%1 keys, not %2").arg(d.size()).arg(keys);
        return {};
    }
    const QString error = d.value({QStringLiteral("Error")}).toString();
    if (error != QLatin1String(EXIFInfo::kErrorNoEXIF) && error != QLatin1String(EXIFInfo::kErrorReading))
        return QStringLiteral("unexpected error: %1").arg(error);
    if (d.size() != keys + 1)
        return QStringLiteral("%1 keys with the error, not %2").arg(d.size()).arg(keys + 1);
    return {};
}

} // namespace fuzzinput
