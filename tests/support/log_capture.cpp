/*
 * Captures Qt log messages for tests by installing a process-wide handler: lines whose category
 * starts with "kelvara." are stored, and the rest are noted separately and forwarded to the
 * handler installed before. Both lists and the saved handler are file-scope globals shared by
 * every LogCapture, with the lists behind one mutex. The constructor clears the lists, and the
 * destructor puts the previous handler and the default filter rules back.
 */
#include "log_capture.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

namespace testsupport {

namespace {

QMutex gLock;
QList<LogCapture::Line> gLines;
QList<LogCapture::Line> gPassedOn;
QtMessageHandler gPrevious = nullptr;

void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A message with no category is treated as the empty category, so it is passed on.
    const QString category = QString::fromLatin1(context.category ? context.category : "");
    if (!category.startsWith(QLatin1String("kelvara."))) {
        {
            const QMutexLocker guard(&gLock);
            gPassedOn.append({category, type, message});
        }
        // Forwarded after the lock is released, so the previous handler runs without holding it.
        if (gPrevious)
            gPrevious(type, context, message);
        return;
    }
    const QMutexLocker guard(&gLock);
    gLines.append({category, type, message});
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

QString textOf(const QList<LogCapture::Line>& lines)
{
    QStringList out;
    for (const LogCapture::Line& line : lines)
        out << QStringLiteral("%1 %2: %3").arg(line.category, QLatin1String(levelName(line.type)), line.message);
    return out.join(QLatin1Char('\n'));
}

} // namespace

LogCapture::LogCapture(const QString& rules)
{
    {
        const QMutexLocker guard(&gLock);
        gLines.clear();
        gPassedOn.clear();
    }
    QLoggingCategory::setFilterRules(rules);
    // The rules are set before the handler goes in; the previous handler is kept both for
    // forwarding and for the destructor.
    gPrevious = qInstallMessageHandler(record);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(gPrevious);
    gPrevious = nullptr;
    QLoggingCategory::setFilterRules(QString());
}

QList<LogCapture::Line> LogCapture::lines() const
{
    // A list of its own, copied under the lock: one that shared its array with the record would
    // be detached, or moved from by a worker's next line, with nothing the thread checks can see
    // ordering the two.
    const QMutexLocker guard(&gLock);
    return QList<Line>(gLines.cbegin(), gLines.cend());
}

bool LogCapture::has(const char* category, QtMsgType type, const QStringList& fragments) const
{
    for (const Line& line : lines()) {
        if (line.category != QLatin1String(category) || line.type != type)
            continue;
        // With no fragments, every line of the category and level matches.
        bool all = true;
        for (const QString& fragment : fragments)
            all = all && line.message.contains(fragment);
        if (all)
            return true;
    }
    return false;
}

QString LogCapture::text() const
{
    return textOf(lines());
}

QString LogCapture::passedOn() const
{
    const QMutexLocker guard(&gLock);
    return textOf(gPassedOn);
}

QString loggedByDefault(const std::function<void()>& action)
{
    const LogCapture log;
    action();
    return log.text();
}

} // namespace testsupport
