#pragma once
// A multi-line label for a file path: the path wraps anywhere (a path has few blanks), and one
// too long for the label loses its middle to "…", so its beginning and its end stay readable
// and no line is cut at the bottom edge. text() stays the whole path, always plain text: a
// folder's name is the user's, whatever it looks like.

#include <QLabel>

class PathLabel : public QLabel {
    Q_OBJECT
public:
    explicit PathLabel(QWidget* parent = nullptr);
    PathLabel(const QString& text, QWidget* parent);

    // What the label draws: the text itself, or its middle-elided form that fits.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
