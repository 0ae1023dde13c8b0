#pragma once
// The full-size print: the photo covering the frame's photo window, tinted, optionally blurred,
// emerging from the paper colour as far as the development level says, vignetted, striped,
// framed, and saved as a JPEG file of quality 90 at 402 dots per inch under the first free name.
// Runs on the GUI thread only.

#include "platform/desktop/folder_item.h"
#include "platform/picture/picture.h"

#include <QImage>
#include <QString>

class QWidget;

namespace compose {

// What the composition reads from a prepared print engine.
struct PreparedPrint {
    platform::Picture gOriginal; // the working photo (upright, enlarged)
    // The photo as every composition first makes it of gOriginal (windowPhotoOf); where it is
    // given, gOriginal is not read and may be null.
    QImage windowPhoto;
    QString gFichier; // the source's name, or "Clipboard"
    double colorR = 0.0;
    double colorG = 0.0;
    double colorB = 0.0;
    int steps = 400;
};

// What the composition needs of the print window that asked for the print.
class PrintWindowHost {
public:
    virtual ~PrintWindowHost() = default;
    // Records the file just written (the window's fSAVE).
    virtual void setSavedFile(const platform::FolderItem& file) = 0;
    // Closes the print window (a save that is impossible).
    virtual void closeWindow() = 0;
    // Lets go of what only the development needed (after a save at the full level).
    virtual void releaseDevelopment() = 0;
    // The window, as parent of dialogs; may be null.
    virtual QWidget* dialogParent() = 0;
};

// Composes and saves the print of `print` at `level` (0 to steps). `f` is the source file, or a
// null item for a clipboard print. Reports through the desktop services; never throws.
void createVexa(const PreparedPrint& print, const platform::FolderItem& f, double level, PrintWindowHost& host);

} // namespace compose
