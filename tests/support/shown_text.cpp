/*
 * Gives tests markup-laden sample texts and reads back what Qt widgets actually show of them.
 * showToolTip triggers a widget's tooltip and returns its plain text and whether links or pictures
 * survived, and readMessageBox captures a modal message box's labels and geometry. OpenWatch uses
 * inotify to tell whether a file, such as a picture a text names, was opened.
 */
#include "shown_text.h"

#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <sys/inotify.h>

namespace testsupport {

QList<HostileText> hostileTexts(const QString& pictureUrl)
{
    // The picture URL is placed unescaped into an img tag, which three of the rows use.
    const QString picture = QStringLiteral("<img src=\"%1\">").arg(pictureUrl);
    return {
        {"bold and links",
         QStringLiteral(
             "9.9.9.9 <b>BOLD</b> <a href=\"file:///etc/passwd\">x</a> <a href=\"javascript:alert(1)\">y</a>")},
        {"picture", QStringLiteral("9.9.9.9 ") + picture},
        {"picture first", picture + QStringLiteral(" after")},
        {"document",
         QStringLiteral("<!DOCTYPE html><html><body><h1>big</h1>") + picture + QStringLiteral("</body></html>")},
        {"leading blanks", QStringLiteral(" \t<i>x</i>")},
        {"entities", QStringLiteral("&lt;b&gt; &amp; &#65; &nbsp;")},
        {"path", QStringLiteral("/home/me/<b>Photos</b> & \"more\"/it's <u>mine</u>.jpg")},
        {"line break", QStringLiteral("first line\n<b>second</b>  two blanks")},
        {"window title mark", QStringLiteral("a[*]b [*][*] c[*]")},
    };
}

bool writePicture(const QString& path)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    return picture.save(path);
}

namespace {

bool hasLinksOrPictures(const QTextDocument& document)
{
    // Every fragment of every block is inspected; a single anchor or image format is enough.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() || format.isImageFormat())
                return true;
        }
    }
    return false;
}

QLabel* toolTipLabel()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Qt's tooltip is a top-level label of class QTipLabel, found by class name; only a
        // visible one counts.
        if (w->inherits("QTipLabel") && w->isVisible())
            return qobject_cast<QLabel*>(w);
    }
    return nullptr;
}

} // namespace

ShownToolTip showToolTip(QWidget* widget)
{
    const QPoint at = widget->rect().center();
    // sendEvent delivers the event at once, and the label is looked for right after.
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    ShownToolTip shown;
    QLabel* tip = toolTipLabel();
    if (!tip)
        return shown;
    // Laid out as it is shown: this is when a picture it names would be read.
    tip->grab();
    QString text = tip->text();
    // Follows the label's own rule: the text is rich when set so, or when the format is automatic
    // and the text looks like markup. Rich text is then parsed to get its plain text.
    if (tip->textFormat() == Qt::RichText || (tip->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        shown.linksOrPictures = hasLinksOrPictures(document);
        text = document.toPlainText();
    }
    shown.text = text;
    // Hidden so that the next call finds a fresh label.
    QToolTip::hideText();
    return shown;
}

ShownBox readMessageBox(const std::function<void()>& show)
{
    ShownBox shown;
    QTimer poll;
    poll.setInterval(10);
    // show() may block in the box's own event loop; the timer fires inside that loop, reads the
    // box once it is visible, and closes it with Escape so that show() returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        box->grab(); // laid out and drawn: when a picture it names would be read
        shown.found = true;
        // Found by the object names Qt gives a message box's text labels.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            shown.messageFormat = label->textFormat();
            shown.message = label->text();
        }
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            shown.hasExplanation = true;
            shown.explanationFormat = label->textFormat();
            shown.explanation = label->text();
        }
        shown.screen = box->screen()->availableGeometry();
        shown.frame = box->frameGeometry();
        for (QPushButton* button : box->findChildren<QPushButton*>())
            shown.buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll.start();
    show();
    return shown;
}

OpenWatch::OpenWatch(const QString& path) : m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    // Non-blocking, so opened() returns at once; the watch reports opens and reads of the file.
    if (m_inotify.isValid())
        m_watch = ::inotify_add_watch(m_inotify.get(), QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
}

bool OpenWatch::opened()
{
    alignas(inotify_event) char events[4096];
    // True when any event has queued since the last call; reading consumes them, so each call
    // reports only newer opens or reads.
    return ::read(m_inotify.get(), events, sizeof events) > 0;
}

} // namespace testsupport
