#include "xbase/cdx_pagefile.h"

#include "xbase/error.h"
#include "xbase/file_io.h"
#include "xbase/mapped_copy.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace xbase::cdx {

namespace {

uint32_t le32(const char *p)
{
    return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
           uint32_t(uint8_t(p[3])) << 24;
}
uint32_t be32(const char *p)
{
    return uint32_t(uint8_t(p[3])) | uint32_t(uint8_t(p[2])) << 8 | uint32_t(uint8_t(p[1])) << 16 |
           uint32_t(uint8_t(p[0])) << 24;
}
void putLe32(char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char(v >> (8 * i));
}
void putBe32(char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char(v >> (8 * (3 - i)));
}

// Memory a decoded node takes, roughly (keys, numbers and the cache entry around them).
size_t nodeBytes(const Node &n)
{
    return n.keys.capacity() + 4 * (n.recnos.capacity() + n.children.capacity()) +
           2 * n.comps.capacity() + 160;
}

// One-byte lock at the CDX lock offset. Open-file-description locks belong to this descriptor,
// so another descriptor of the same file closing elsewhere in the process never drops them;
// where the file system lacks them the classic per-process lock is the fallback.
int setLock(int fd, short type)
{
    struct flock fl
    {
    };
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockOffset;
    fl.l_len = 1;
    for (;;) {
        if (fcntl(fd, F_OFD_SETLKW, &fl) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EINVAL)
            return errno;
        if (fcntl(fd, F_SETLKW, &fl) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

} // namespace

PageFile::PageFile(int fd, std::string path, LockPolicy policy)
    : fd_(fd), path_(std::move(path)), policy_(policy)
{
}

PageFile::~PageFile()
{
    // Closing outside a batch has nothing left to write; should a change still be pending and
    // its write fail, the mark stays on the file and the next open reports the index damaged.
    if (stack_.empty()) {
        try {
            flush();
        } catch (...) {
        }
    }
    if (locked_)
        unlockFile();
    if (headerMap_)
        ::munmap(const_cast<char *>(headerMap_), kHeaderFrom + sizeof header_);
    ::close(fd_);
}

void PageFile::ioError(const char *what, int err)
{
    throw Error(ErrorCode::Io,
                std::string("Ошибка ") + what + " индексного файла: " + std::strerror(err), path_,
                err);
}

void PageFile::unfinishedError()
{
    throw Error(ErrorCode::CorruptIndex,
                "Индексный файл повреждён: запись в него не была завершена", path_);
}

void PageFile::lockFile(bool write)
{
    if (policy_ == LockPolicy::Exclusive)
        return;
    if (int err = setLock(fd_, write ? F_WRLCK : F_RDLCK))
        throw Error(ErrorCode::LockConflict,
                    std::string("Не удалось заблокировать индексный файл: ") + std::strerror(err),
                    path_, err);
    locked_ = true;
    lockedForWrite_ = write;
}

void PageFile::unlockFile()
{
    setLock(fd_, F_UNLCK);
    locked_ = lockedForWrite_ = false;
}

// Reads the free-list head, the update counter and the unfinished-write mark; when another
// process changed the file since our pages were read, none of them can be trusted. An
// exclusive open is the only writer, so after the first look its cache stays valid.
void PageFile::validateCache()
{
    if (policy_ == LockPolicy::Exclusive && known_)
        return;
    char *b = header_;
    const ssize_t n = readHeader(b);
    if (n < 0)
        ioError("чтения", errno);
    if (size_t(n) < sizeof header_)
        std::memset(b + n, 0, sizeof header_ - size_t(n)); // a file being created
    if (std::memcmp(b + kUnfinishedMarkOffset - kHeaderFrom, kUnfinishedMark, 4) == 0)
        unfinishedError();
    uint32_t freeHead = le32(b), counter = be32(b + 4);
    if (freeHead == kNone)
        freeHead = 0;
    if (!known_ || freeHead != freeHead_ || counter != counter_) {
        cache_.clear();
        clearAhead();
        headerPages_.clear();
        approxBytes_ = 0;
        roots_.clear();
        ++generation_;
        ++epoch_;
        fileEnd_ = (fileSize() + kPageSize - 1) / kPageSize * kPageSize;
    }
    freeHead_ = freeHead;
    counter_ = counter;
    known_ = true;
}

void PageFile::beginRead()
{
    stack_.push_back(0);
    if (stack_.size() == 1) {
        try {
            lockFile(false);
            validateCache();
            if (cache_.size() > cacheLimit_ || approxBytes_ > byteLimit_)
                evict();
        } catch (...) {
            abort();
            throw;
        }
    }
}

bool PageFile::beginOptimisticRead()
{
    if (!mayReadOptimistically())
        return false;
    // Writers put the mark on the file before their first change and take it off, with the
    // new counter, after their last: a header unmarked and as the cache last saw it means the
    // cached pages are the file's last finished state.
    char b[sizeof header_];
    if (readHeader(b) != ssize_t(sizeof b))
        return false;
    if (std::memcmp(b + kUnfinishedMarkOffset - kHeaderFrom, kUnfinishedMark, 4) == 0)
        return false;
    uint32_t freeHead = le32(b), counter = be32(b + 4);
    if (freeHead == kNone)
        freeHead = 0;
    if (freeHead != freeHead_ || counter != counter_)
        return false;
    stack_.push_back(0);
    optimistic_ = true;
    if (cache_.size() > cacheLimit_ || approxBytes_ > byteLimit_)
        evict(); // nothing is changed outside a write batch: pages only go
    return true;
}

void PageFile::beginWrite()
{
    if (optimistic_)
        throw StaleRead{};
    clearAhead(); // what this batch writes is read from the file again
    stack_.push_back(1);
    ++writeDepth_;
    try {
        if (stack_.size() == 1) {
            lockFile(true);
            validateCache();
            if (cache_.size() > cacheLimit_ || approxBytes_ > byteLimit_)
                evict();
        } else if (policy_ == LockPolicy::Shared && !lockedForWrite_) {
            // Upgrading is not atomic: another writer may get in between, so look again.
            lockFile(true);
            validateCache();
        }
    } catch (...) {
        abort();
        throw;
    }
    wroteInBatch_ = true;
}

void PageFile::end()
{
    if (stack_.size() == 1 && poisoned_) {
        // A batch inside this one failed after changing cached pages: what they hold cannot be
        // trusted, and the file keeps its unfinished-write mark.
        poisoned_ = false;
        diskChanged_ = true;
        abort();
        throw Error(ErrorCode::CorruptIndex,
                    "Индексный файл повреждён: запись в него не была завершена", path_);
    }
    if (stack_.size() == 1 && wroteInBatch_ && !keepBack_) {
        try {
            writeChanges();
        } catch (...) {
            abort();
            throw;
        }
    }
    pop();
    if (stack_.empty()) {
        wroteInBatch_ = false;
        diskChanged_ = false;
        changedInBatch_ = false;
        optimistic_ = false;
        if (locked_)
            unlockFile();
    }
}

void PageFile::pop()
{
    if (stack_.empty())
        return;
    if (stack_.back())
        --writeDepth_;
    stack_.pop_back();
}

void PageFile::abort() noexcept
{
    const bool inner = stack_.size() > 1;
    const bool write = !stack_.empty() && stack_.back();
    pop();
    if (inner) {
        // The outer batch would write pages this one changed and cannot take back.
        if (write && changedInBatch_)
            poisoned_ = true;
        return;
    }
    poisoned_ = false;
    optimistic_ = false;
    writeDepth_ = 0;
    wroteInBatch_ = false;
    if (!changedInBatch_) { // the batch failed before changing anything: all stays valid
        if (locked_)
            unlockFile();
        return;
    }
    changedInBatch_ = false;
    // A failed batch that wrote nothing but the mark leaves the file as it was; otherwise the
    // file may hold part of the changes and keeps the mark. Changes kept back from earlier
    // batches go with the cache, so then the mark stays in any case.
    if (keepBack_)
        keepMark();
    else if (marked_ && !diskChanged_) {
        // Best effort: a mark left behind only costs a rebuild.
        [[maybe_unused]] ssize_t n = ::pwrite(fd_, "\0\0\0\0", 4, kUnfinishedMarkOffset);
    }
    marked_ = false;
    diskChanged_ = false;
    cache_.clear();
    clearAhead();
    headerPages_.clear();
    approxBytes_ = 0;
    dirty_.clear();
    roots_.clear();
    dirtyRoots_.clear();
    headerDirty_ = false;
    known_ = false;
    ++generation_;
    if (locked_)
        unlockFile();
}

// Sets the unfinished-write mark before anything of a change can reach the file (kept-back
// changes set it when they are written, see rawWrite).
void PageFile::markUnfinished()
{
    changedInBatch_ = true;
    if (!keepBack_)
        writeMark();
}

void PageFile::setKeepBack(bool on)
{
    keepBack_ = on && policy_ == LockPolicy::Exclusive;
}

void PageFile::markHeldChanges(bool more)
{
    if (keepBack_ && (more || holdsChanges()))
        writeMark();
}

void PageFile::keepMark() noexcept
{
    markStays_ = true;
    // Best effort: should this write fail too, the changes written later carry it.
    if (::pwrite(fd_, kUnfinishedMark, 4, kUnfinishedMarkOffset) == 4)
        marked_ = true;
}

void PageFile::writeMark()
{
    if (marked_)
        return;
    if (::pwrite(fd_, kUnfinishedMark, 4, kUnfinishedMarkOffset) != 4)
        ioError("записи", errno ? errno : EIO);
    marked_ = true;
}

// The page's bytes for writing: those kept when no change came since, else the node encoded.
const std::string &PageFile::encoded(Cached &c)
{
    if (c.edits != 0 || c.page.empty()) {
        c.page = encodeNode(c.node, c.keyLength, c.trail);
        c.edits = 0;
    }
    c.patches = 0;
    return c.page;
}

void PageFile::leafEntriesReplaced(uint32_t offset, size_t index, size_t removed, size_t added)
{
    Cached *c = cache_.find(offset);
    // A leaf changed many times before it is written (inside a write batch, or kept back) is
    // encoded once at the end instead: a few patches cost what one encoding does.
    if (c && c->edits == 1 && !c->page.empty() && c->patches < kPatchesPerWrite &&
        patchLeafPage(c->page, c->node, c->keyLength, index, removed, added)) {
        c->edits = 0;
        ++c->patches;
    }
}

bool PageFile::keptPageIsCurrent(uint32_t offset)
{
    Cached *c = cache_.find(offset);
    return !c || c->edits != 0 || c->page.empty() ||
           c->page == encodeNode(c->node, c->keyLength, c->trail);
}

void PageFile::writePage(uint32_t offset, Cached &c)
{
    rawWrite(offset, encoded(c));
    c.dirty = false;
    recount(c); // it may have grown since it was counted
}

// Brings a page's share of the cache's byte count up to date. Only the change is added: a
// page written after every change (shared appends) would otherwise count many times over and
// make every batch look over the limit and count the whole cache again.
void PageFile::recount(Cached &c)
{
    const size_t now = nodeBytes(c.node) + c.page.capacity();
    approxBytes_ = approxBytes_ + now >= c.counted ? approxBytes_ + now - c.counted : 0;
    c.counted = now;
}

void PageFile::flush()
{
    if (!stack_.empty())
        return; // a batch in progress writes its own changes when it ends
    if (!marked_ && dirty_.empty() && dirtyRoots_.empty() && !headerDirty_)
        return;
    writeChanges();
}

// Writes the changed pages in file order, then the roots, the counter, and clears the mark.
void PageFile::writeChanges()
{
    bool wrote = false;
    std::sort(dirty_.begin(), dirty_.end());
    dirty_.erase(std::unique(dirty_.begin(), dirty_.end()), dirty_.end());
    // Pages next to each other in the file go out in one system call; so do changed pages a
    // few apart, with the pages between written again as they are (see gapPages): on a shared
    // folder each call is a round trip, which costs more than a few kilobytes more of it.
    std::vector<std::string_view> run;
    uint64_t runStart = 0;
    for (uint32_t offset : dirty_) {
        Cached *c = cache_.find(offset);
        if (!c || !c->dirty)
            continue; // released or evicted meanwhile
        if (!run.empty() && offset != runStart + run.size() * kPageSize &&
            !gapPages(runStart + run.size() * kPageSize, offset, run)) {
            writeRun(runStart, run);
            run.clear();
        }
        if (run.empty())
            runStart = offset;
        run.push_back(encoded(*c));
        c->dirty = false;
        recount(*c); // it may have grown since it was counted
        wrote = true;
    }
    if (!run.empty())
        writeRun(runStart, run);
    dirty_.clear();
    for (uint32_t header : dirtyRoots_) {
        char b[4];
        putLe32(b, roots_[header]);
        rawWrite(header, std::string_view(b, 4));
        wrote = true;
    }
    dirtyRoots_.clear();
    if (wrote || headerDirty_) {
        // Free list, counter and the cleared mark go in one write.
        char b[sizeof header_];
        std::memcpy(b, header_, sizeof b);
        putLe32(b, freeHead_);
        putBe32(b + 4, ++counter_);
        if (markStays_)
            std::memcpy(b + kUnfinishedMarkOffset - kHeaderFrom, kUnfinishedMark, 4);
        else
            std::memset(b + kUnfinishedMarkOffset - kHeaderFrom, 0, 4);
        rawWrite(kHeaderFrom, std::string_view(b, sizeof b));
        headerDirty_ = false;
        ++generation_;
    } else if (marked_ && !markStays_) {
        rawWrite(kUnfinishedMarkOffset, std::string_view("\0\0\0\0", 4));
    }
}

// The unchanged pages in [from, to), appended to a run of pages to write, when there are only a
// few and this process holds the bytes of each: a node page as it last wrote it (a page it only
// read may have bytes its node would not encode again), a tag header's page as read and written
// since. Writing them again changes nothing in the file, and a write cut short leaves each page
// old or new, which is the same. False, and nothing appended, otherwise.
bool PageFile::gapPages(uint64_t from, uint64_t to, std::vector<std::string_view> &run)
{
    if (to <= from || to - from > kGapPages * kPageSize)
        return false;
    const size_t before = run.size();
    for (uint64_t at = from; at < to; at += kPageSize) {
        const Cached *g = cache_.find(uint32_t(at));
        if (!g) {
            // A tag's header, as this process read and wrote it: a tag made in an empty table
            // has its first leaf beside the next tag's header, and an append changes the first
            // leaf of every tag.
            auto h = headerPages_.find(uint32_t(at));
            if (h == headerPages_.end()) {
                run.resize(before);
                return false;
            }
            run.push_back(h->second);
            continue;
        }
        if (g->dirty || g->edits != 0 || g->page.size() != kPageSize) {
            run.resize(before);
            return false;
        }
        run.push_back(g->page);
    }
    return true;
}

// Lets the least recently used pages go (changed ones are written first) until the cache holds
// at most half of its page and byte limits. The byte count kept between evictions is an
// estimate; here it is made exact, and a cache found well within its limits stays as it is.
void PageFile::evict()
{
    std::vector<std::pair<uint64_t, uint32_t>> byAge;
    byAge.reserve(cache_.size());
    size_t bytes = 0;
    cache_.forEach([&](uint32_t offset, Cached &c) {
        byAge.emplace_back(c.used, offset);
        c.counted = nodeBytes(c.node) + c.page.capacity();
        bytes += c.counted;
    });
    approxBytes_ = bytes;
    if (cache_.size() <= cacheLimit_ && bytes <= byteLimit_ / 4 * 3)
        return;
    std::sort(byAge.begin(), byAge.end());
    std::vector<uint32_t> drop;
    size_t pages = cache_.size();
    for (size_t i = 0; i < byAge.size() && (pages > cacheLimit_ / 2 || bytes > byteLimit_ / 2);
         ++i, --pages) {
        drop.push_back(byAge[i].second);
        bytes -= cache_.find(byAge[i].second)->counted;
    }
    std::sort(drop.begin(), drop.end()); // changed pages are written in file order
    if (!drop.empty())
        ++generation_; // nodes cursors point at may go
    for (uint32_t offset : drop) {
        Cached *c = cache_.find(offset);
        if (c->dirty)
            writePage(offset, *c);
        cache_.erase(offset);
    }
    approxBytes_ = bytes;
    std::erase_if(dirty_, [this](uint32_t offset) {
        const Cached *c = cache_.find(offset);
        return !c || !c->dirty;
    });
}

PageFile::Cached &PageFile::load(uint32_t offset, int keyLength, char trail, bool search)
{
    if (Cached *c = search ? cache_.findForSearch(offset) : cache_.find(offset)) {
        if (c->keyLength != keyLength)
            throw Error(ErrorCode::CorruptIndex,
                        "Индексный файл повреждён: страница принадлежит двум тегам", path_);
        c->used = ++tick_;
        return *c;
    }
    if (optimistic_ && !inAhead(offset) && !lockAsFound())
        throw StaleRead{}; // the file changed since the look began: look again under the lock
    if (offset % kPageSize != 0 || offset < kHeaderSize || offset + kPageSize > fileEnd_)
        throw Error(ErrorCode::CorruptIndex,
                    "Индексный файл повреждён: ссылка на страницу " + std::to_string(offset) +
                        " за пределами файла",
                    path_);
    char raw[kPageSize];
    const char *bytes = readPage(offset, raw, true);
    Cached c{Node{}, keyLength, trail, false, ++tick_};
    try {
        c.node = decodeNode(std::string_view(bytes, kPageSize), keyLength, trail);
    } catch (const FormatError &e) {
        throw Error(ErrorCode::CorruptIndex,
                    "Индексный файл повреждён: страница " + std::to_string(offset) + ": " + e.what,
                    path_);
    }
    Cached &put = cache_.put(offset, std::move(c));
    recount(put);
    return put;
}

const Node *PageFile::cachedNode(uint32_t offset, int keyLength) const
{
    const Cached *c = cache_.find(offset);
    return c && c->keyLength == keyLength ? &c->node : nullptr;
}

bool PageFile::cachedOrAhead(uint32_t offset, int keyLength) const
{
    return cachedNode(offset, keyLength) || inAhead(offset);
}

const Node &PageFile::node(uint32_t offset, int keyLength, char trail)
{
    return load(offset, keyLength, trail).node;
}

const Node &PageFile::nodeToSearch(uint32_t offset, int keyLength, char trail)
{
    return load(offset, keyLength, trail, true).node;
}

Node &PageFile::change(uint32_t offset, int keyLength, char trail)
{
    Cached &c = load(offset, keyLength, trail);
    markUnfinished();
    c.edits = std::min(c.edits + 1, 2); // only "none" and "one" matter
    // The kept bytes are patched once the change is made: have them on their way meanwhile.
    if (c.edits == 1 && !c.page.empty() && c.patches < kPatchesPerWrite)
        for (size_t at = 0; at < kPageSize; at += 64)
            __builtin_prefetch(c.page.data() + at, 1);
    if (!c.dirty)
        dirty_.push_back(offset);
    c.dirty = true;
    ++generation_;
    return c.node;
}

Node &PageFile::create(uint32_t *offset, int keyLength, char trail)
{
    markUnfinished();
    if (freeHead_ != 0 && freeHead_ % kPageSize == 0 && freeHead_ + kPageSize <= fileEnd_ &&
        freeHead_ >= kHeaderSize) {
        *offset = freeHead_;
        std::string link = readRaw(freeHead_, 4);
        freeHead_ = le32(link.data());
        if (freeHead_ == kNone)
            freeHead_ = 0;
    } else {
        *offset = uint32_t(fileEnd_);
        fileEnd_ += kPageSize;
        freeHead_ = 0; // a damaged chain is abandoned rather than followed
    }
    headerDirty_ = true;
    Cached &c = cache_.put(*offset, Cached{Node{}, keyLength, trail, false, ++tick_});
    c.dirty = true;
    dirty_.push_back(*offset);
    ++generation_;
    return c.node;
}

void PageFile::release(uint32_t offset)
{
    markUnfinished();
    if (Cached *c = cache_.find(offset))
        approxBytes_ -= std::min(approxBytes_, c->counted);
    cache_.erase(offset);
    std::string page(kPageSize, '\0');
    putLe32(page.data(), freeHead_);
    rawWrite(offset, page);
    freeHead_ = offset;
    headerDirty_ = true;
    ++generation_;
}

uint32_t PageFile::root(uint32_t headerOffset)
{
    auto it = roots_.find(headerOffset);
    if (it != roots_.end())
        return it->second;
    std::string b = readRaw(headerOffset, 4);
    return roots_[headerOffset] = le32(b.data());
}

void PageFile::setRoot(uint32_t headerOffset, uint32_t root)
{
    markUnfinished();
    roots_[headerOffset] = root;
    dirtyRoots_.push_back(headerOffset);
    ++generation_;
}

std::string PageFile::readRaw(uint64_t offset, size_t size)
{
    std::string out(size, '\0');
    readInto(offset, out.data(), size);
    if (size == kHeaderSize && offset % kPageSize == 0) // a tag's header, kept for gaps
        for (uint32_t at = 0; at < kHeaderSize; at += kPageSize)
            headerPages_[uint32_t(offset) + at].assign(out, at, kPageSize);
    return out;
}

void PageFile::readInto(uint64_t offset, char *out, size_t size)
{
    if (optimistic_)
        throw StaleRead{};
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd_, out + done, size - done, off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ioError("чтения", errno);
        }
        if (n == 0)
            throw Error(ErrorCode::CorruptIndex, "Индексный файл повреждён: файл обрезан", path_);
        done += size_t(n);
    }
}

const char *PageFile::aheadPage(uint32_t offset) const
{
    auto it = ahead_.find(offset / kAheadBytes);
    if (it == ahead_.end() || offset % kAheadBytes + kPageSize > it->second.size())
        return nullptr;
    return it->second.data() + offset % kAheadBytes;
}

bool PageFile::inAhead(uint32_t offset) const
{
    return aheadPage(offset) != nullptr;
}

// A look begun without the lock needs a page the cache lacks: it takes the read lock and goes on
// under it when the file is still as its header showed at the look's start (the pages used so
// far are then the file's pages now). False, with the lock taken, when it changed: the look
// must begin again.
bool PageFile::lockAsFound()
{
    lockFile(false);
    char b[sizeof header_];
    if (readHeader(b) != ssize_t(sizeof b) || std::memcmp(b, header_, sizeof b) != 0)
        return false;
    optimistic_ = false;
    return true;
}

// The header bytes as the file holds them now: how many the file gave (fewer at a file shorter
// than its header), -1 with errno after a failed read. A shared file's are copied out of its
// mapped first page (a shared file's index is never cut shorter than its header while it is
// open: rebuilding it takes exclusive use), and read where it cannot be mapped.
ssize_t PageFile::readHeader(char *out)
{
    if (!headerMapTried_ && policy_ == LockPolicy::Shared) {
        headerMapTried_ = true;
        if (fileSize() >= kHeaderSize) {
            void *p = ::mmap(nullptr, kHeaderFrom + sizeof header_, PROT_READ, MAP_SHARED, fd_, 0);
            if (p != MAP_FAILED)
                headerMap_ = static_cast<const char *>(p);
        }
    }
    if (headerMap_ && copyFromMapping(out, headerMap_ + kHeaderFrom, sizeof header_))
        return ssize_t(sizeof header_);
    return ::pread(fd_, out, sizeof header_, kHeaderFrom);
}

const char *PageFile::readPage(uint32_t offset, char *out, bool ahead)
{
    if (const char *p = aheadPage(offset))
        return p;
    // Pages are read ahead where nobody else writes meanwhile: under this process's read lock,
    // or in exclusive use; and not while this process writes.
    const bool alone = policy_ == LockPolicy::Exclusive || (locked_ && !lockedForWrite_);
    if (!ahead || !alone || writeDepth_ > 0) {
        readInto(offset, out, kPageSize);
        return out;
    }
    // The run of pages it lies in, as far as the file holds it: a read short of the page itself
    // falls back to the page's own read, which reports the damage.
    if (ahead_.size() >= kAheadRuns)
        ahead_.erase(ahead_.begin());
    std::string &run = ahead_[offset / kAheadBytes];
    const uint64_t from = offset / kAheadBytes * kAheadBytes;
    run.resize(kAheadBytes);
    ssize_t n;
    do
        n = ::pread(fd_, run.data(), kAheadBytes, off_t(from));
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        ahead_.erase(offset / kAheadBytes);
        ioError("чтения", errno);
    }
    run.resize(size_t(n) / kPageSize * kPageSize);
    if (const char *p = aheadPage(offset))
        return p;
    readInto(offset, out, kPageSize); // reports the damage
    return out;
}

void PageFile::writeRaw(uint64_t offset, std::string_view bytes)
{
    markUnfinished();
    rawWrite(offset, bytes);
}

void PageFile::rawWrite(uint64_t offset, std::string_view bytes)
{
    if (keepBack_ && !marked_)
        writeMark();
    clearAhead(); // what this process writes is read from the file again
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd_, bytes.data() + done,
                             std::min(bytes.size() - done, kWritePieceBytes), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ioError("записи", errno);
        }
        done += size_t(n);
    }
    if (offset + bytes.size() > fileEnd_)
        fileEnd_ = offset + bytes.size();
    diskChanged_ = true;
    keepHeaderPages(offset, bytes);
    // Keep the copy of header bytes 4..27 current (the header itself may be rewritten).
    uint64_t from = std::max<uint64_t>(offset, kHeaderFrom);
    uint64_t to = std::min<uint64_t>(offset + bytes.size(), kHeaderFrom + sizeof header_);
    if (from < to)
        std::memcpy(header_ + (from - kHeaderFrom), bytes.data() + (from - offset), to - from);
    if (offset < kUnfinishedMarkOffset + 4 && offset + bytes.size() > kUnfinishedMarkOffset)
        marked_ =
            std::memcmp(header_ + kUnfinishedMarkOffset - kHeaderFrom, kUnfinishedMark, 4) == 0;
}

// The kept pages of tag headers a write covers take its bytes.
void PageFile::keepHeaderPages(uint64_t offset, std::string_view bytes)
{
    if (headerPages_.empty())
        return;
    const uint64_t end = offset + bytes.size();
    for (uint64_t page = offset / kPageSize * kPageSize; page < end; page += kPageSize) {
        auto h = headerPages_.find(uint32_t(page));
        if (h == headerPages_.end())
            continue;
        const uint64_t from = std::max(page, offset), to = std::min(page + kPageSize, end);
        const char *source = bytes.data() + (from - offset);
        char *target = h->second.data() + (from - page);
        if (source != target)
            std::memmove(target, source, size_t(to - from));
    }
}

// Writes consecutive pages starting at `offset` with as few calls as the system allows.
void PageFile::writeRun(uint64_t offset, const std::vector<std::string_view> &pages)
{
    if (keepBack_ && !marked_)
        writeMark();
    clearAhead();
    if (pages.size() == 1) {
        rawWrite(offset, pages.front());
        return;
    }
    size_t first = 0; // the first page not yet wholly written
    size_t skip = 0;  // bytes of that page already written
    while (first < pages.size()) {
        iovec parts[kMaxRunPages];
        int count = 0;
        for (size_t i = first; i < pages.size() && count < int(kMaxRunPages); ++i, ++count) {
            size_t from = i == first ? skip : 0;
            parts[count].iov_base = const_cast<char *>(pages[i].data() + from);
            parts[count].iov_len = pages[i].size() - from;
        }
        const uint64_t at = offset + first * kPageSize + skip;
        ssize_t n = ::pwritev(fd_, parts, count, off_t(at));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ioError("записи", errno);
        }
        size_t left = size_t(n);
        while (left > 0 && first < pages.size()) {
            size_t rest = pages[first].size() - skip;
            if (left < rest) {
                skip += left;
                left = 0;
            } else {
                left -= rest;
                skip = 0;
                ++first;
            }
        }
    }
    const uint64_t end = offset + pages.size() * kPageSize;
    if (end > fileEnd_)
        fileEnd_ = end;
    diskChanged_ = true;
    for (size_t i = 0; i < pages.size(); ++i)
        keepHeaderPages(offset + i * kPageSize, pages[i]);
}

uint32_t PageFile::appendRaw(std::string_view bytes)
{
    uint64_t at = fileEnd_;
    if (at + bytes.size() > 0xFFFFFE00ull)
        throw Error(ErrorCode::Io, "Индексный файл превысил 4 ГБ", path_);
    markUnfinished();
    rawWrite(at, bytes);
    headerDirty_ = true;
    return uint32_t(at);
}

uint64_t PageFile::fileSize()
{
    struct stat st
    {
    };
    if (::fstat(fd_, &st) != 0)
        ioError("чтения", errno);
    return uint64_t(st.st_size);
}

void PageFile::sync()
{
    if (::fsync(fd_) != 0)
        ioError("записи", errno);
}

} // namespace xbase::cdx
