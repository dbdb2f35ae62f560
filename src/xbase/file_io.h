// Positional file access, byte-range locks and file replacement for the table engine.
//
// Locks are open-file-description locks (F_OFD_SETLK): they belong to the open file, not to
// the process, so closing some other descriptor of the same file never drops them (classic
// POSIX locks would vanish on any close() of the file in this process).
#pragma once

#include "xbase/error.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xbase {

class File
{
public:
    enum class Mode
    {
        ReadOnly,
        ReadWrite,
        Create
    }; // Create keeps an existing file's bytes

    File() = default;
    File(const std::string &path, Mode mode); // throws Error (FileNotFound, AccessDenied, Io)
    ~File();
    File(File &&other) noexcept;
    File &operator=(File &&other) noexcept;
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    bool isOpen() const { return fd_ >= 0; }
    const std::string &path() const { return path_; }
    int fd() const { return fd_; }
    void close();

    // Reads up to `size` bytes at `offset`; returns the count read (short only at EOF).
    size_t readAt(uint64_t offset, void *buf, size_t size) const;
    // Reads exactly `size` bytes or throws `errorCode` (a short file is damage, not an I/O error).
    void readExact(uint64_t offset, void *buf, size_t size, int errorCode) const;
    void writeAt(uint64_t offset, const void *buf, size_t size);
    uint64_t size() const;
    void truncate(uint64_t size);
    void sync();
    // Identity of the file (device and inode) for the per-process registry.
    std::pair<uint64_t, uint64_t> identity() const;

    // Byte-range locks. tryLock never waits; lock waits up to `waitMs` milliseconds, retrying.
    bool tryLock(uint64_t offset, uint64_t length, bool write);
    bool lock(uint64_t offset, uint64_t length, bool write, int waitMs);
    void unlock(uint64_t offset, uint64_t length);

private:
    int fd_ = -1;
    std::string path_;
};

// A long write goes to the system in pieces of this size at most. Given a write of 2 MB or
// more, the system may keep the file's new bytes in pages of 2 MB, taken from memory it has not
// used for a while; on a virtual machine whose host takes such memory back, the first touch of
// those pages costs about 10 ns a byte (a 16 MB write of kept-back rows took 0.17 s instead of
// 0.004 s). Smaller pieces get small pages and copy at memory speed. A write could already be
// cut at any page boundary (by a kill or a full disk), so pieces change nothing for a reader.
constexpr size_t kWritePieceBytes = size_t(1) << 20;

bool fileExists(const std::string &path);

// Opens a file of a base (flags as for open(2)) only when it is a regular file, a link to one
// followed: a FIFO, a device or a folder is refused with its name (Error), and opening never
// waits for a FIFO's writer. File opens every file through it. Returns the descriptor.
int openRegularFile(const std::string &path, int flags);

// The bytes of a regular file (openRegularFile) of at most maxBytes into `bytes` (a
// std::string or QByteArray); a longer one is refused with its name (Error), and no more than
// maxBytes + 1 bytes are ever read of it, whatever size the file gives.
template <class Bytes>
void readRegularFile(const std::string &path, uint64_t maxBytes, Bytes &bytes);

// For tests of killed writers: called before every File::writeAt (records, header counts,
// memos) with the descriptor, the offset and the bytes about to be written. A test's writer
// ends itself there at a chosen step, after writing what a kill in the middle of that write can
// leave: the bytes before a boundary of the file's pages (a write is cut only there). Nothing
// is called without a hook.
using WriteHook = std::function<void(int fd, uint64_t offset, std::string_view bytes)>;
void setWriteHook(WriteHook hook);

// Resolves a stored path: '\' becomes '/', and each component that does not exist as written
// is looked up in its directory without regard to ASCII or Cyrillic case. Returns the path as
// it exists, or the input (with '/') when some component is missing.
std::string resolvePath(std::string_view stored);

// Replaces files of a base as one step that a crash cannot leave half done for a single file:
// each new file is fsynced, the old one kept as a hard-linked backup, the new one renamed over
// it, the directory fsynced, and the backups removed only after every rename succeeded. On a
// failure the renames already done are rolled back from the backups. Pairs are (new, target).
// The caller holds the exclusive open of the targets throughout.
void replaceFiles(const std::vector<std::pair<std::string, std::string>> &newAndTarget);

void syncDirectoryOf(const std::string &path);

template <class Bytes>
void readRegularFile(const std::string &path, uint64_t maxBytes, Bytes &bytes)
{
    File f(path, File::Mode::ReadOnly);
    const auto grow = [&](uint64_t size) { bytes.resize(decltype(bytes.size())(size)); };
    grow(std::min<uint64_t>(f.size(), maxBytes) + 1);
    uint64_t got = f.readAt(0, bytes.data(), size_t(bytes.size()));
    while (got == uint64_t(bytes.size()) && got <= maxBytes) {
        grow(std::min<uint64_t>(got * 2, maxBytes + 1));
        got += f.readAt(got, bytes.data() + got, size_t(uint64_t(bytes.size()) - got));
    }
    if (got > maxBytes)
        throw Error(ErrorCode::Io, "Файл \"" + path + "\" слишком велик", path);
    grow(got);
}

} // namespace xbase
