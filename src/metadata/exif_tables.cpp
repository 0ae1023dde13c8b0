/*
 * Maps EXIF numeric codes to English texts and two version texts to numbers, each through a small
 * inline table that the public function hands to one shared linear lookup. The two resolution-unit
 * fields share one table. A code a table does not list and a code listed with an empty text both
 * give the empty text, so a caller cannot tell them apart. The version texts are compared with
 * platform::sameText, and any text other than the one listed gives 0.0.
 */
#include "metadata/exif_tables.h"

#include "platform/base/text.h"

#include <initializer_list>

namespace EXIFInfo {

namespace {

// One row of a code table. The text is Latin-1 and must outlive the lookup, as the string literals
// in every table here do.
struct CodeText {
    int32_t code;
    const char* text;
};

// Scans the rows in order and returns the text of the first matching code. When no row matches it
// returns the empty text. For example, EXIFColorSpace(2) finds no row and gives the empty text.
QString lookUp(std::initializer_list<CodeText> table, int32_t code)
{
    for (const CodeText& row : table)
        if (row.code == code)
            return QString::fromLatin1(row.text);
    return {};
}

// Shared by EXIFResUnit and EXIFCCDResUnit, so both fields give the same name for the same code.
QString resolutionUnit(int32_t code)
{
    // Unit 1 ("no absolute unit") deliberately has no name.
    return lookUp({{1, ""}, {2, "Inch"}, {3, "Centimeter"}}, code);
}

} // namespace

QString EXIFOrientation(int32_t code)
{
    return lookUp({{1, "Top left"},
                   {2, "Top right"},
                   {3, "Bottom right"},
                   {4, "Bottom left"},
                   {5, "Left top"},
                   {6, "Right top"},
                   {7, "Right bottom"},
                   {8, "Left bottom"}},
                  code);
}

QString EXIFResUnit(int32_t code)
{
    return resolutionUnit(code);
}

QString EXIFCCDResUnit(int32_t code)
{
    return resolutionUnit(code);
}

QString EXIFExProgram(int32_t code)
{
    return lookUp({{1, "Manual control"},
                   {2, "Program normal"},
                   {3, "Aperture priority"},
                   {4, "Shutter priority"},
                   {5, "Program creative"},
                   {6, "Program action"},
                   {7, "Portrait mode"},
                   {8, "Landscape mode"}},
                  code);
}

QString EXIFMeteringMode(int32_t code)
{
    // Code 0 and an unlisted code such as 7 both give the empty text.
    return lookUp({{0, ""},
                   {1, "Average"},
                   {2, "Center weighted average"},
                   {3, "spot"},
                   {4, "Multi-spot"},
                   {5, "Multi-segment"},
                   {6, "Partial"},
                   {255, "Other"}},
                  code);
}

QString EXIFLightSource(int32_t code)
{
    // The EXIF 2.1 codes, in which 10 is the flash.
    return lookUp({{0, ""},
                   {1, "Daylight"},
                   {2, "Fluorescent"},
                   {3, "Tungsten"},
                   {10, "Flash"},
                   {17, "Standard light A"},
                   {18, "Standard light B"},
                   {19, "Standard light C"},
                   {20, "D55"},
                   {21, "D65"},
                   {22, "D75"},
                   {255, "Other"}},
                  code);
}

QString EXIFFlash(int32_t code)
{
    // Codes 2, 3, 4 and 6 are absent and give the empty text. So does the -1 that ExifValues
    // starts the flash at, which keeps a photo without the tag from reading "No".
    return lookUp(
        {{0, "No"}, {1, "Yes"}, {5, "Yes, but return light not detected"}, {7, "Yes, and return light detected"}},
        code);
}

QString EXIFColorSpace(int32_t code)
{
    return lookUp({{1, "sRGB"}, {65535, "Uncalibrated"}}, code);
}

QString EXIFImageSensor(int32_t code)
{
    return lookUp({{2, "One chip color area sensor"}}, code);
}

double EXIFVersion(const QString& version)
{
    // "0210" gives 2.1. Any other text, such as "0220", gives 0.0, just as a missing version does.
    return platform::sameText(version, QStringLiteral("0210")) ? 2.1 : 0.0;
}

double EXIFFlashVersion(const QString& version)
{
    return platform::sameText(version, QStringLiteral("0100")) ? 1.0 : 0.0;
}

} // namespace EXIFInfo
