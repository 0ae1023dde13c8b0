#include "x_display.h"

#include <QStandardPaths>

namespace testsupport {

OwnXDisplay::OwnXDisplay(const QList<QSize>& screens, int named)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return;
    // The server picks a free display itself and writes its number, once it listens, to the
    // descriptor named: here its standard output.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    // -noreset: a server that resets when its last client leaves refuses the next one meanwhile.
    QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-noreset")};
    for (qsizetype i = 0; i < screens.size(); ++i)
        arguments << QStringLiteral("-screen") << QString::number(i)
                  << QStringLiteral("%1x%2x24").arg(screens[i].width()).arg(screens[i].height());
    m_server.start(xvfb, arguments);
    if (!m_server.waitForStarted(5000))
        return;
    QByteArray number;
    while (!number.contains('\n') && m_server.waitForReadyRead(10000))
        number += m_server.readAllStandardOutput();
    bool ok = false;
    const int display = number.trimmed().toInt(&ok);
    if (!ok)
        return;
    qputenv("DISPLAY", ":" + QByteArray::number(display) + "." + QByteArray::number(named));
    qputenv("QT_QPA_PLATFORM", "xcb");
}

OwnXDisplay::~OwnXDisplay()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
}

} // namespace testsupport
