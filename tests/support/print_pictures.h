#pragma once
// Stand-ins for the print pictures the data package carries (the frame and the vignetting), of
// the print's geometry, for tests and benchmarks run where the build has not made the package.

#include <QImage>
#include <QString>

namespace testsupport {

// An off-white 1400 x 1700 card with a see-through photo window at (92, 96), 1216 x 1252.
QImage frameStandIn();
// White in the middle of the photo window, fading to grey at its corners.
QImage vignettingStandIn();

// Puts the stand-ins where the engine keeps the frame and vignetting it loaded.
void useStandInPrintPictures();

// Makes bundleFolder the application bundle and loads the print pictures from the data package
// beside it; where there is none, or it lacks them, uses the stand-ins. Answers true when the
// package's pictures were loaded. Keeps them (keepPrintPictures).
bool installPrintPictures(const QString& bundleFolder);

// A reset of the module state empties the print pictures with the rest: a test that loads them
// once keeps them, and puts them back after each reset.
void keepPrintPictures();
void restorePrintPictures();

} // namespace testsupport
