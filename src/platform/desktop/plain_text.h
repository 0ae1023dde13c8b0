#pragma once
// Text from outside the program (file and folder names, paths, the system's error texts, a
// server's reply) is shown as written, never as markup. Qt reads a label's or a tooltip's text
// as markup when it looks like markup, with links that open and pictures that are read, and
// takes "[*]" in a window title for the mark of unsaved changes. A label is told its text is
// plain (Qt::PlainText); a tooltip and a window title cannot be, so their text goes through
// these first.

#include <QString>

namespace platform {

// The tooltip that shows text exactly as written: its markup characters escaped, its blanks and
// line breaks kept, never wrapped (as a plain tooltip is not).
QString plainToolTip(const QString& text);

// The window title that shows text exactly as written: each "[*]" doubled, which Qt shows as
// one "[*]" instead of taking it for the place of the unsaved-changes mark.
QString plainWindowTitle(const QString& text);

} // namespace platform
