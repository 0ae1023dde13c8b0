#pragma once
// What the JPEG decoder and exporter share: libjpeg's fatal errors become a C++ exception that
// the codec catches itself (no setjmp), and its warnings and trace messages go to a callback.

#include <QString>

#include <cstdio>
#include <functional>
#include <stdexcept>

#include <jpeglib.h>

namespace platform::jpeg {

// A fatal libjpeg error: its message code and its own text.
struct Failure : std::runtime_error {
    int code;
    QString message;
    Failure(int c, const QString& text) : std::runtime_error(text.toStdString()), code(c), message(text) {}
};

// libjpeg's error manager with our handlers. `report(level, code, text)` receives warnings
// (level -1) and the trace messages libjpeg would itself show (level <= trace_level).
struct ErrorManager {
    jpeg_error_mgr mgr{};
    std::function<void(int level, int code, const QString& text)> report;
};

inline QString messageOf(j_common_ptr info)
{
    char buffer[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, buffer);
    return QString::fromLocal8Bit(buffer);
}

// The codec points the structure's client_data at its ErrorManager.
inline ErrorManager* managerOf(j_common_ptr info)
{
    return static_cast<ErrorManager*>(info->client_data);
}

[[noreturn]] inline void errorExit(j_common_ptr info)
{
    // The structure stays valid: its owner destroys it while the exception unwinds.
    throw Failure(info->err->msg_code, messageOf(info));
}

inline void emitMessage(j_common_ptr info, int level)
{
    jpeg_error_mgr* err = info->err;
    if (level < 0)
        ++err->num_warnings;
    else if (level > err->trace_level)
        return;
    ErrorManager* manager = managerOf(info);
    if (manager && manager->report)
        manager->report(level, err->msg_code, messageOf(info));
}

inline void outputMessage(j_common_ptr)
{
} // nothing goes to stderr

inline jpeg_error_mgr* install(ErrorManager& manager)
{
    jpeg_std_error(&manager.mgr);
    manager.mgr.error_exit = errorExit;
    manager.mgr.emit_message = emitMessage;
    manager.mgr.output_message = outputMessage;
    return &manager.mgr;
}

} // namespace platform::jpeg
