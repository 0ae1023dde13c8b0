#pragma once
// Records the program's own log lines (categories "kelvara.*") while it lives, under the filter
// rules it is given; every other message goes on to the test's own handler, and is noted as it
// goes. The previous handler and the default rules come back when it goes. Lines from worker
// threads are recorded too.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace testsupport {

// The rules that turn every debug line of the program on, as a developer would.
inline constexpr char kAllDebugLines[] = "kelvara.*.debug=true";

class LogCapture {
public:
    struct Line {
        QString category;
        QtMsgType type;
        QString message;
    };

    // Empty rules: the program's default levels.
    explicit LogCapture(const QString& rules = {});
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<Line> lines() const;
    // True when a line of that category and level holds every fragment.
    bool has(const char* category, QtMsgType type, const QStringList& fragments) const;
    // Every line as "<category> <level>: <message>", one per line; empty when nothing was logged.
    QString text() const;
    // The messages of other categories (Qt's own, say) that went on to the test's handler, as
    // text() gives lines: what a program's terminal would have shown of them.
    QString passedOn() const;
};

// What `action` logs under the default rules, as LogCapture::text() gives it.
QString loggedByDefault(const std::function<void()>& action);

} // namespace testsupport
