/*
 * Wraps text from outside the program so a tooltip or a window title shows it literally.
 */
#include "platform/desktop/plain_text.h"

namespace platform {

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return text; // no tooltip at all
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString plainWindowTitle(const QString& text)
{
    QString title = text;
    // For example, "a[*]b" becomes "a[*][*]b".
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

} // namespace platform
