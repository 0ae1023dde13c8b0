// Text from outside the program as the desktop service shows it: the real message boxes, a
// tooltip and a window title, each given texts that look like markup. Each must show the text as
// written: no markup read, so no link to click and no picture read from the disk.

#include "platform/desktop/plain_text.h"
#include "platform/desktop/qt_desktop.h"

#include "shown_text.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using testsupport::OpenWatch;
using testsupport::readMessageBox;
using testsupport::ShownBox;

class TestPlainText : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_picture;

    void addHostileRows()
    {
        QTest::addColumn<QString>("text");
        for (const testsupport::HostileText& row : testsupport::hostileTexts(QUrl::fromLocalFile(m_picture).toString()))
            QTest::newRow(row.name) << row.text;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_picture = m_dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(testsupport::writePicture(m_picture));
    }

    void messageBoxShowsTextAsWritten_data() { addHostileRows(); }
    void messageBoxShowsTextAsWritten()
    {
        QFETCH(QString, text);
        OpenWatch watch(m_picture);
        QVERIFY(watch.isWatching());
        platform::QtDesktop desktop;
        const ShownBox shown = readMessageBox([&] { desktop.messageBox(text); });
        QVERIFY(shown.found);
        QCOMPARE(shown.messageFormat, Qt::PlainText);
        QCOMPARE(shown.message, text);
        QVERIFY2(!watch.opened(), "the box read the picture its text names");
    }

    void messageDialogShowsTextsAsWritten_data() { addHostileRows(); }
    void messageDialogShowsTextsAsWritten()
    {
        QFETCH(QString, text);
        OpenWatch watch(m_picture);
        QVERIFY(watch.isWatching());
        platform::QtDesktop desktop;
        platform::MessageDialog dialog;
        dialog.icon = 1;
        dialog.message = text;
        dialog.explanation = QStringLiteral("Explained: ") + text;
        dialog.actionCaption = QStringLiteral("Update");
        dialog.cancelCaption = QStringLiteral("Abort");
        dialog.cancelVisible = true;
        platform::DialogButton answer = platform::DialogButton::None;
        const ShownBox shown = readMessageBox([&] { answer = desktop.showMessageDialog(dialog); });
        QVERIFY(shown.found);
        QCOMPARE(answer, platform::DialogButton::Cancel); // Escape is Abort
        QCOMPARE(shown.messageFormat, Qt::PlainText);
        QCOMPARE(shown.message, text);
        QVERIFY(shown.hasExplanation);
        QCOMPARE(shown.explanationFormat, Qt::PlainText);
        QCOMPARE(shown.explanation, dialog.explanation);
        QVERIFY2(!watch.opened(), "the box read the picture its text names");
    }

    void toolTipShowsTextAsWritten_data() { addHostileRows(); }
    void toolTipShowsTextAsWritten()
    {
        QFETCH(QString, text);
        OpenWatch watch(m_picture);
        QVERIFY(watch.isWatching());
        QLabel widget(QStringLiteral("hover me"));
        widget.setToolTip(platform::plainToolTip(text));
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const testsupport::ShownToolTip shown = testsupport::showToolTip(&widget);
        QCOMPARE(shown.text, text);
        QVERIFY(!shown.linksOrPictures);
        QVERIFY2(!watch.opened(), "the tooltip read the picture its text names");
    }

    void emptyToolTipIsNone() { QCOMPARE(platform::plainToolTip(QString()), QString()); }

    void windowTitleShowsTextAsWritten_data()
    {
        addHostileRows();
        QTest::newRow("mark alone") << "[*]";
        QTest::newRow("marks side by side") << "[*][*][*]";
        QTest::newRow("broken marks") << "[[*]*] [* ] *]";
    }
    void windowTitleShowsTextAsWritten()
    {
        QFETCH(QString, text);
        // A title that holds the mark is also tried as a window with unsaved changes, the one
        // case where Qt puts a "*" at the mark's place.
        for (const bool modified : {false, true}) {
            if (modified && !text.contains(QStringLiteral("[*]")))
                continue;
            QWidget window;
            window.setWindowTitle(platform::plainWindowTitle(text));
            window.setWindowModified(modified);
            window.winId(); // the title the system gets is the native window's
            QCOMPARE(window.windowHandle()->title(), text);
        }
    }
};

QTEST_MAIN(TestPlainText)
#include "test_plain_text.moc"
