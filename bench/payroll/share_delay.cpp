// A base on a shared folder, as a workstation sees it: every read, write, lock and stat of a
// file under one folder waits a fixed time first, as a round trip to the file server would.
// Loaded into the benchmark's calculating process only (LD_PRELOAD), never into the program:
//   MARDIAN_SHARE_DIR    the base's folder (files below it are delayed)
//   MARDIAN_SHARE_DELAY  the delay of one call in microseconds (500 unless given)
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr int kMaxFd = 65536;
std::atomic<bool> shared[kMaxFd]; // descriptors of files under the folder

const std::string &folder()
{
    static const std::string dir = [] {
        const char *d = std::getenv("MARDIAN_SHARE_DIR");
        std::string s = d ? d : "";
        while (s.size() > 1 && s.back() == '/')
            s.pop_back();
        return s;
    }();
    return dir;
}

long delayMicroseconds()
{
    static const long us = [] {
        const char *d = std::getenv("MARDIAN_SHARE_DELAY");
        return d ? std::atol(d) : 500L;
    }();
    return us;
}

// Relative paths are taken against the working folder, which the benchmark leaves alone.
bool underFolder(int dirfd, const char *path)
{
    if (!path || folder().empty())
        return false;
    std::string full;
    if (path[0] == '/') {
        full = path;
    } else if (dirfd != AT_FDCWD && dirfd >= 0 && dirfd < kMaxFd && shared[dirfd]) {
        return true;
    } else {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd))
            return false;
        full = std::string(cwd) + "/" + path;
    }
    return full.compare(0, folder().size(), folder()) == 0 &&
           (full.size() == folder().size() || full[folder().size()] == '/');
}

bool sharedFd(int fd)
{
    return fd >= 0 && fd < kMaxFd && shared[fd];
}

void wait()
{
    const int saved = errno;
    timespec ts{0, delayMicroseconds() * 1000};
    while (::clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
    }
    errno = saved;
}

void note(int fd, bool isShared)
{
    if (fd >= 0 && fd < kMaxFd)
        shared[fd] = isShared;
}

template <typename F> F next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool isLockCommand(int cmd)
{
    return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_GETLK || cmd == F_OFD_SETLK ||
           cmd == F_OFD_SETLKW || cmd == F_OFD_GETLK;
}

int openWith(const char *name, int dirfd, const char *path, int flags, mode_t mode)
{
    using OpenAt = int (*)(int, const char *, int, ...);
    static OpenAt real = next<OpenAt>(name);
    const bool isShared = underFolder(dirfd, path);
    if (isShared)
        wait();
    const int fd = real(dirfd, path, flags, mode);
    note(fd, isShared);
    return fd;
}

int fcntlWith(const char *name, int fd, int cmd, void *arg)
{
    using Fcntl = int (*)(int, int, ...);
    static Fcntl realFcntl = next<Fcntl>("fcntl");
    static Fcntl realFcntl64 = next<Fcntl>("fcntl64");
    if (isLockCommand(cmd) && sharedFd(fd))
        wait();
    Fcntl real = std::strcmp(name, "fcntl64") == 0 && realFcntl64 ? realFcntl64 : realFcntl;
    return real(fd, cmd, arg);
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
    va_end(ap);
    return openWith("openat", AT_FDCWD, path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
    va_end(ap);
    return openWith("openat", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
    va_end(ap);
    return openWith("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
    va_end(ap);
    return openWith("openat", dirfd, path, flags, mode);
}

int close(int fd)
{
    static auto real = next<int (*)(int)>("close");
    note(fd, false);
    return real(fd);
}

ssize_t pread(int fd, void *buf, size_t n, off_t at)
{
    static auto real = next<ssize_t (*)(int, void *, size_t, off_t)>("pread");
    if (sharedFd(fd))
        wait();
    return real(fd, buf, n, at);
}

ssize_t pread64(int fd, void *buf, size_t n, off_t at)
{
    static auto real = next<ssize_t (*)(int, void *, size_t, off_t)>("pread64");
    if (sharedFd(fd))
        wait();
    return real(fd, buf, n, at);
}

ssize_t pwrite(int fd, const void *buf, size_t n, off_t at)
{
    static auto real = next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite");
    if (sharedFd(fd))
        wait();
    return real(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void *buf, size_t n, off_t at)
{
    static auto real = next<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite64");
    if (sharedFd(fd))
        wait();
    return real(fd, buf, n, at);
}

ssize_t pwritev(int fd, const iovec *iov, int count, off_t at)
{
    static auto real = next<ssize_t (*)(int, const iovec *, int, off_t)>("pwritev");
    if (sharedFd(fd))
        wait();
    return real(fd, iov, count, at);
}

ssize_t preadv(int fd, const iovec *iov, int count, off_t at)
{
    static auto real = next<ssize_t (*)(int, const iovec *, int, off_t)>("preadv");
    if (sharedFd(fd))
        wait();
    return real(fd, iov, count, at);
}

ssize_t read(int fd, void *buf, size_t n)
{
    static auto real = next<ssize_t (*)(int, void *, size_t)>("read");
    if (sharedFd(fd))
        wait();
    return real(fd, buf, n);
}

ssize_t write(int fd, const void *buf, size_t n)
{
    static auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    if (sharedFd(fd))
        wait();
    return real(fd, buf, n);
}

off_t lseek(int fd, off_t at, int whence)
{
    static auto real = next<off_t (*)(int, off_t, int)>("lseek");
    if (sharedFd(fd))
        wait();
    return real(fd, at, whence);
}

off_t lseek64(int fd, off_t at, int whence)
{
    static auto real = next<off_t (*)(int, off_t, int)>("lseek64");
    if (sharedFd(fd))
        wait();
    return real(fd, at, whence);
}

int fcntl(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    return fcntlWith("fcntl", fd, cmd, arg);
}

int fcntl64(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    return fcntlWith("fcntl64", fd, cmd, arg);
}

int stat(const char *path, struct stat *st)
{
    static auto real = next<int (*)(const char *, struct stat *)>("stat");
    if (underFolder(AT_FDCWD, path))
        wait();
    return real(path, st);
}

int stat64(const char *path, struct stat64 *st)
{
    static auto real = next<int (*)(const char *, struct stat64 *)>("stat64");
    if (underFolder(AT_FDCWD, path))
        wait();
    return real(path, st);
}

int fstatat(int dirfd, const char *path, struct stat *st, int flags)
{
    static auto real = next<int (*)(int, const char *, struct stat *, int)>("fstatat");
    if ((path && path[0] == '\0' && sharedFd(dirfd)) || underFolder(dirfd, path))
        wait();
    return real(dirfd, path, st, flags);
}

int fstatat64(int dirfd, const char *path, struct stat64 *st, int flags)
{
    static auto real = next<int (*)(int, const char *, struct stat64 *, int)>("fstatat64");
    if ((path && path[0] == '\0' && sharedFd(dirfd)) || underFolder(dirfd, path))
        wait();
    return real(dirfd, path, st, flags);
}

int fstat(int fd, struct stat *st)
{
    static auto real = next<int (*)(int, struct stat *)>("fstat");
    if (sharedFd(fd))
        wait();
    return real(fd, st);
}

int fstat64(int fd, struct stat64 *st)
{
    static auto real = next<int (*)(int, struct stat64 *)>("fstat64");
    if (sharedFd(fd))
        wait();
    return real(fd, st);
}

} // extern "C"
