#pragma once
// Shared fixtures of the engine tests: photo files made in the test (noise or four coloured
// quadrants, with or without an EXIF orientation), the print assets (the build tree's bundle when
// it is complete, otherwise a small bundle written to a scratch folder), and the module state in
// a known place.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>

class vexaEngine;

namespace enginetest {

QImage noiseImage(QSize size, uint32_t seed);
// Four solid quadrants: top left red, top right green, bottom left blue, bottom right yellow.
QImage quadrantImage(QSize size);
QColor quadrantColour(int quadrant); // 0 TL, 1 TR, 2 BL, 3 BR
// Where the EXIF block keeps its orientation: in IFD0 beside a pointer to an EXIF sub-directory, as
// cameras write it, or in an IFD0 alone, as many editors and exporters do.
enum class ExifLayout { WithSubDirectory, Ifd0Only };

// JPEG bytes of an image; with an orientation 1 to 8, an EXIF block carrying it.
QByteArray jpegBytes(const QImage& image, int quality = 90, int exifOrientation = 0,
                     ExifLayout layout = ExifLayout::WithSubDirectory);
bool writeFile(const QString& path, const QByteArray& bytes);
// Writes a JPEG photo and returns its path.
QString writeJpeg(const QString& folder, const QString& name, const QImage& image, int exifOrientation = 0,
                  ExifLayout layout = ExifLayout::WithSubDirectory);

// Installs the bundle (resources and the data package) and loads the print pictures. Uses the
// build tree's bundle when it holds everything, else writes a small one under scratchFolder.
// Answers true when the build tree's bundle is used.
bool installPrintAssets(const QString& scratchFolder);

// Module state for a test: the print pictures installPrintAssets loaded, settings at their defaults
// but without flash, sound or alerts, the random source seeded, the queue empty.
void resetForTest(uint32_t seed);

// Waits (running the event loop) until the engine has finished; false on time-out.
bool waitForEngine(const vexaEngine& engine, int timeoutMs = 30000);

// Largest difference of the three channels.
int colourDistance(QRgb a, QRgb b);

} // namespace enginetest
