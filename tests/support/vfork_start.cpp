// Linked into every test program of the thread-checked build only.
//
// QProcess starts a child with vfork semantics: clone() with CLONE_VM | CLONE_VFORK, the child
// sharing this process's memory until it execs. ThreadSanitizer's own clone() takes every clone for
// a fork and updates its bookkeeping in the child as a forked child's; with the memory shared, that
// lands in this process, and from then on races on the calling thread go unreported (a new thread
// after a start with several running even ends the process). So a clone that shares memory goes
// straight to the C library's, as a start without the checks does; any other clone still goes
// through ThreadSanitizer.

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    // The optional arguments are read as the C library itself reads them: always, from where a
    // caller that passes them puts them.
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);

    void* target = nullptr;
    if (flags & CLONE_VM) {
        if (void* libc = dlopen("libc.so.6", RTLD_NOLOAD | RTLD_LAZY)) {
            target = dlsym(libc, "clone");
            dlclose(libc);
        }
    } else {
        target = dlsym(RTLD_NEXT, "clone");
    }
    if (!target) {
        errno = ENOSYS;
        return -1;
    }
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    return reinterpret_cast<Clone>(target)(fn, stack, flags, arg, parentTid, tls, childTid);
}
