#include "stderr_capture.h"

#include <cstdint>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELVARA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KELVARA_SANITIZED 1
#endif
#endif
#ifdef KELVARA_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace testsupport {

namespace {

// AddressSanitizer's and UBSan's reports end the process, and would go with the capture;
// ThreadSanitizer's would be mixed into the captured text. Either way they go to the terminal
// the capture took away.
void sendSanitizerReportsTo([[maybe_unused]] int fd)
{
#ifdef KELVARA_SANITIZED
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
#endif
}

} // namespace

StderrCapture::StderrCapture() : m_file(std::tmpfile())
{
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    if (m_file && m_saved >= 0) {
        sendSanitizerReportsTo(m_saved);
        ::dup2(::fileno(m_file.get()), STDERR_FILENO);
    }
}

StderrCapture::~StderrCapture()
{
    std::fflush(stderr);
    if (m_saved >= 0) {
        ::dup2(m_saved, STDERR_FILENO);
        sendSanitizerReportsTo(STDERR_FILENO);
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
