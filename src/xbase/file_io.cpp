/*
 * Wraps POSIX files for shared use: positioned reads and writes, byte-range locks with a bounded
 * wait, path lookup that ignores case, and replacement of a group of files. A File owns one
 * descriptor from construction until close() or a move, and its reads and writes pass explicit
 * offsets, so they do not depend on the descriptor's position. Failed system calls mostly become
 * Error through ioError(), which sorts errno into error codes. replaceFiles() builds on File and
 * on the directory sync to swap new files in and to undo the swap when a step fails.
 */
#include "xbase/file_io.h"

#include "xbase/codepage.h"
#include "xbase/error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace xbase {
namespace {

// Takes `err` as a value so that callers can save errno before clean-up calls overwrite it. For a
// missing file `what` is dropped in favour of a fixed text.
Error ioError(const std::string &what, const std::string &path, int err)
{
    ErrorCode code = ErrorCode::Io;
    if (err == ENOENT)
        code = ErrorCode::FileNotFound;
    else if (err == EACCES || err == EPERM || err == EROFS)
        code = ErrorCode::AccessDenied;
    std::string text = code == ErrorCode::FileNotFound ? "Не нахожу файл " + path
                                                       : what + " " + path + ": " + strerror(err);
    return Error(code, text, path, err);
}

// One hook for the whole process, consulted by every File; there is no locking around it.
WriteHook writeHook_;

} // namespace

void setWriteHook(WriteHook hook)
{
    writeHook_ = std::move(hook);
}

int openRegularFile(const std::string &path, int flags)
{
    // Without O_NONBLOCK, opening a FIFO no one writes to would wait for ever.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        throw ioError("Не могу открыть файл", path, errno);
    struct stat st
    {
    };
    // A failed fstat counts as not regular, so the caller gets a descriptor just for a confirmed
    // regular file and then owns it.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular) {
        ::close(fd);
        throw Error(ErrorCode::Io, "Файл \"" + path + "\" не является обычным файлом", path);
    }
    // Reads and locks of a regular file wait as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

File::File(const std::string &path, Mode mode) : path_(path)
{
    int flags = mode == Mode::ReadOnly ? O_RDONLY : O_RDWR;
    if (mode == Mode::Create)
        flags |= O_CREAT; // not O_TRUNC: the caller truncates once it holds the file's lock
    fd_ = openRegularFile(path, flags);
}

File::~File()
{
    close();
}

File::File(File &&other) noexcept : fd_(other.fd_), path_(std::move(other.path_))
{
    // The source must give up the descriptor, or its destructor would close it under the new
    // owner.
    other.fd_ = -1;
}

File &File::operator=(File &&other) noexcept
{
    // Without this test a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

void File::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Makes a second close() harmless; the number could by then belong to another open file.
    fd_ = -1;
}

// Repeats short reads, so a result below `size` means the end of the file was reached.
size_t File::readAt(uint64_t offset, void *buf, size_t size) const
{
    size_t done = 0;
    while (done < size) {
        ssize_t n =
            ::pread(fd_, static_cast<char *>(buf) + done, size - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ioError("Ошибка чтения файла", path_, errno);
        }
        if (n == 0)
            break;
        done += size_t(n);
    }
    return done;
}

// For data that must be there: a short read throws with the code chosen by the caller.
void File::readExact(uint64_t offset, void *buf, size_t size, int errorCode) const
{
    if (readAt(offset, buf, size) != size)
        throw Error(ErrorCode(errorCode), "Файл повреждён (неожиданный конец файла): " + path_,
                    path_);
}

void File::writeAt(uint64_t offset, const void *buf, size_t size)
{
    // Runs once per call with the whole block, before any byte is written; if the hook throws, the
    // file stays unchanged.
    if (writeHook_)
        writeHook_(fd_, offset, std::string_view(static_cast<const char *>(buf), size));
    size_t done = 0;
    while (done < size) {
        // Goes out in pieces of at most kWritePieceBytes, and pwrite may write less still. An
        // error part way leaves the earlier pieces in the file.
        ssize_t n = ::pwrite(fd_, static_cast<const char *>(buf) + done,
                             std::min(size - done, kWritePieceBytes), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ioError("Ошибка записи в файл", path_, errno);
        }
        done += size_t(n);
    }
}

// The end of the file rather than fstat: a look at the file's times (which fstat is) makes
// the next write stamp them anew, a journalled inode update on every shared append; nothing
// here reads or writes at the descriptor's own offset.
uint64_t File::size() const
{
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0)
        throw ioError("Ошибка чтения файла", path_, errno);
    return uint64_t(end);
}

void File::truncate(uint64_t size)
{
    if (::ftruncate(fd_, off_t(size)) != 0)
        throw ioError("Ошибка записи в файл", path_, errno);
}

void File::sync()
{
    if (::fsync(fd_) != 0)
        throw ioError("Ошибка записи в файл", path_, errno);
}

// Device and inode together name the file itself, so two paths or hard links to one file give
// equal pairs.
std::pair<uint64_t, uint64_t> File::identity() const
{
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        throw ioError("Ошибка чтения файла", path_, errno);
    return {uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

// False means that someone else holds a conflicting lock; other failures throw. An OFD lock
// belongs to the open file description, so two File objects opened on the same path conflict even
// within one process.
bool File::tryLock(uint64_t offset, uint64_t length, bool write)
{
    struct flock fl;
    // OFD lock commands require l_pid to be 0.
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    // To fcntl a length of 0 means up to the end of the file, however far it grows.
    fl.l_len = off_t(length);
    while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return false;
        throw ioError("Ошибка блокировки файла", path_, errno);
    }
    return true;
}

bool File::lock(uint64_t offset, uint64_t length, bool write, int waitMs)
{
    // Polling instead of F_OFD_SETLKW: a blocking wait could not be bounded, and a lock held by
    // a hung workstation must end in LockConflict, not in a frozen program.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::chrono::microseconds pause(200);
    for (;;) {
        if (tryLock(offset, length, write))
            return true;
        // Checked after a failed try, so waitMs = 0 still makes one attempt.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pause);
        // The pause doubles from 200 µs to 12.8 ms and then stays at 20 ms: quick for short locks,
        // cheap for long ones.
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
}

void File::unlock(uint64_t offset, uint64_t length)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
    while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
}

// Follows symbolic links and says no to directories, unlike exists() below.
bool fileExists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// Lower case of ASCII and Cyrillic letters, enough to match file names written in any case.
std::string foldCase(std::string_view utf8)
{
    std::string out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t ch = decodeUtf8(utf8, pos);
        if (ch >= U'A' && ch <= U'Z')
            ch += 32;
        else if (ch >= U'А' && ch <= U'Я')
            ch += 32;
        else if (ch == U'Ё')
            ch = U'ё';
        appendUtf8(out, ch);
    }
    return out;
}

bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of `dir` whose name matches `name` without regard to case, or "" when none.
std::string findInDirectory(const std::string &dir, const std::string &name)
{
    DIR *d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return {};
    std::string wanted = foldCase(name), match;
    while (dirent *e = ::readdir(d)) {
        // If several names differ just in case, the first one listed by the directory is taken.
        if (foldCase(e->d_name) == wanted) {
            match = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return match;
}

} // namespace

// With data/BASE.DBF on disk, "DATA\Base.dbf" is resolved part by part: DATA is found as data,
// then Base.dbf as BASE.DBF inside it.
std::string resolvePath(std::string_view stored)
{
    std::string path(stored);
    for (char &c : path)
        if (c == '\\')
            c = '/';
    // An exact match wins, without reading any directory.
    if (path.empty() || exists(path))
        return path;
    std::string result = path[0] == '/' ? "/" : "";
    size_t pos = path[0] == '/' ? 1 : 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty())
            continue;
        std::string candidate = result + part;
        if (!exists(candidate)) {
            std::string dir = result.empty() ? "." : result;
            std::string found = findInDirectory(dir, part);
            // The path as asked for, with its slashes converted, is returned so that a later open
            // names it in the error or creates it.
            if (found.empty())
                return path;
            candidate = result + found;
        }
        result = candidate;
        if (end < path.size())
            result += '/';
    }
    return result;
}

// A rename lasts through a power failure only once the directory holding the name is synced too.
void syncDirectoryOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw ioError("Не могу открыть папку", dir, errno);
    int rc = ::fsync(fd);
    // Saved before close(), which may change errno.
    int err = errno;
    ::close(fd);
    if (rc != 0)
        throw ioError("Ошибка записи в папку", dir, err);
}

void replaceFiles(const std::vector<std::pair<std::string, std::string>> &newAndTarget)
{
    // The new contents reach the disk before any rename; otherwise a crash could leave a target
    // name on an incomplete file.
    for (const auto &[fresh, target] : newAndTarget) {
        File f(fresh, File::Mode::ReadOnly);
        f.sync();
    }
    struct Done
    {
        std::string target, backup;
        bool hadOld;
    };
    std::vector<Done> done;
    // Undoes the finished pairs, last first: an old file returns from its backup, and a target
    // that did not exist before is removed.
    auto rollBack = [&] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            if (it->hadOld)
                ::rename(it->backup.c_str(), it->target.c_str());
            else
                ::unlink(it->target.c_str());
        }
    };
    for (const auto &[fresh, target] : newAndTarget) {
        // A leftover backup is removed first, because link() fails when the new name exists.
        std::string backup = target + ".bak";
        ::unlink(backup.c_str());
        bool hadOld = exists(target);
        // A hard link keeps the old file under a second name, so the target name never stops
        // existing: rename() below replaces it atomically.
        if (hadOld && ::link(target.c_str(), backup.c_str()) != 0) {
            int err = errno;
            rollBack();
            throw ioError("Не могу сохранить копию файла", target, err);
        }
        if (::rename(fresh.c_str(), target.c_str()) != 0) {
            int err = errno;
            // This pair is not in `done` yet, so rollBack() would not remove its backup; the
            // target still is the old file.
            if (hadOld)
                ::unlink(backup.c_str());
            rollBack();
            throw ioError("Не могу заменить файл", target, err);
        }
        done.push_back({target, backup, hadOld});
    }
    for (const auto &[fresh, target] : newAndTarget)
        syncDirectoryOf(target);
    // The backups go last, once the directories with the new names are synced.
    for (const Done &d : done)
        if (d.hadOld)
            ::unlink(d.backup.c_str());
}

} // namespace xbase
