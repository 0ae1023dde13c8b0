#pragma once
// What the user is shown of a text from outside, read back the way Qt reads it, and whether a
// file that text names was read to show it.

#include "platform/base/descriptor.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace testsupport {

// Texts that look like markup, as a server, a file name or a path can hold them. "%1" stands
// for the address of a picture (file:///…) that the caller watches.
struct HostileText {
    const char* name;
    QString text;
};
QList<HostileText> hostileTexts(const QString& pictureUrl);
// Writes a small picture for such a text to name; false when it cannot.
bool writePicture(const QString& path);

// The tooltip the widget shows when the pointer rests on it, as Qt lays it out; the text a user
// reads from it (markup read as Qt reads it), and whether it holds a link or a picture.
struct ShownToolTip {
    QString text;
    bool linksOrPictures = false;
};
ShownToolTip showToolTip(QWidget* widget);

// A modal message box as it showed: its texts as its labels hold them, and where it lay.
struct ShownBox {
    bool found = false;
    Qt::TextFormat messageFormat = Qt::AutoText;
    QString message;
    bool hasExplanation = false;
    Qt::TextFormat explanationFormat = Qt::AutoText;
    QString explanation;
    QRect screen; // the screen's available area
    QRect frame;
    QList<QRect> buttons; // on the screen
};
// Runs `show` (which shows a modal message box and waits for it), reads the box once it is up,
// laid out and drawn, and dismisses it with Escape, as a user would.
ShownBox readMessageBox(const std::function<void()>& show);

// Watches a file for being opened, by anyone (inotify).
class OpenWatch {
public:
    explicit OpenWatch(const QString& path);
    bool isWatching() const { return m_watch >= 0; }
    // Whether the file was opened since the watch began.
    bool opened();

private:
    platform::Descriptor m_inotify;
    int m_watch = -1;
};

} // namespace testsupport
