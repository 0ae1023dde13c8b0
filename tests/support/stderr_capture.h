#pragma once
// Everything written to the process's standard error while it lives, whoever writes it: Qt's
// default message handler as much as a C library printing on its own. The terminal comes back
// when it goes.

#include <QByteArray>

#include <cstdio>
#include <memory>

namespace testsupport {

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // What was written so far; empty when nothing was, or when standard error could not be taken.
    QByteArray text() const;

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> m_file;
    int m_saved = -1;
};

} // namespace testsupport
