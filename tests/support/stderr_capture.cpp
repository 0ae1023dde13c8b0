#include "stderr_capture.h"

#include <unistd.h>

namespace testsupport {

StderrCapture::StderrCapture() : m_file(std::tmpfile())
{
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    if (m_file && m_saved >= 0)
        ::dup2(::fileno(m_file.get()), STDERR_FILENO);
}

StderrCapture::~StderrCapture()
{
    std::fflush(stderr);
    if (m_saved >= 0) {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
}

QByteArray StderrCapture::text() const
{
    std::fflush(stderr);
    if (!m_file)
        return {};
    QByteArray out;
    std::rewind(m_file.get());
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, m_file.get())) > 0)
        out.append(buffer, qsizetype(got));
    std::fseek(m_file.get(), 0, SEEK_END);
    return out;
}

} // namespace testsupport
