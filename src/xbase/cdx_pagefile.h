// The pages of one .cdx file as the trees see them: decoded nodes kept in a cache, the CDX lock,
// page allocation and the update counter.
//
// I3. Index pages are read and written only under the CDX lock (byte 0x7FFFFFFE of the .cdx,
//     shared for reads, exclusive for writes; no lock when the table is open exclusively). Every
//     write batch increments the big-endian update counter at offset 8 before the lock is
//     released. Cached pages are trusted only while the counter and the free-list head at
//     offset 4 are what they were when the pages were read; otherwise every cached page is
//     dropped at the start of the next batch (pages read ahead with them too). A reader may
//     use cached pages without the lock after one read of the header shows them current (no
//     unfinished-write mark, the same counter and free-list head): it then reads no page from
//     the file without taking the lock and finding the header unchanged. A walk's step inside
//     its leaf shortly after such a look takes the leaf as it was then (cdx_cursor.h). The
//     header is read through a mapping of the file's first page, where the file can be mapped:
//     the same bytes of the system's cache a read would copy, without a system call.
//
// Unfinished writes: before the first byte of a change reaches the file, a mark is written into
// the reserved part of the file header, and it is cleared only after every changed page and the
// counter are written. A file found with the mark (its writer died half way, or a write failed)
// is reported as damaged, so it gets rebuilt instead of being trusted.
//
// Every open writes a batch's pages when the outermost batch ends (a shared one before its lock
// is released), so the mark is on the file only while a batch's changes are being made and
// written: a writer killed between batches, in either mode, leaves a sound file that holds
// every change it finished. An exclusive open takes no lock and keeps its cache valid.
//
// Keeping back (exclusive opens, at the table's request: an exclusive table asks it for its
// posts, see I8 in table.h): write batches keep their changes in the cache when they end;
// flush() writes them. The file keeps matching the
// table's records on disk, which the table keeps back along with them: the mark goes on the
// file before the first of these changes or of the table's rows reaches the disk
// (markHeldChanges), and is cleared once all are written. A batch that fails meanwhile loses
// changes kept from earlier batches too, so the file then keeps its mark until it is rebuilt.
//
// The cache holds a bounded number of decoded pages in bounded memory; when it is over either
// limit the least recently used pages go (changed pages are written first).
#pragma once

#include "xbase/cdx_format.h"
#include "xbase/prefetch.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace xbase::cdx {

enum class LockPolicy
{
    Exclusive, // the table is open exclusively: no CDX lock, the cache is always valid
    Shared,    // other processes may change the file: lock and validate every batch
};

// Thrown inside a read batch begun without the lock when it needs a page the cache lacks and
// the file changed since the batch began (it goes on under the lock otherwise).
struct StaleRead
{
};

class PageFile
{
public:
    // Takes ownership of `fd`.
    PageFile(int fd, std::string path, LockPolicy policy);
    ~PageFile();
    PageFile(const PageFile &) = delete;
    PageFile &operator=(const PageFile &) = delete;

    const std::string &path() const { return path_; }
    LockPolicy policy() const { return policy_; }

    // Batches nest; the outermost one takes and releases the lock. A write batch inside a read
    // batch upgrades the lock. end() of the outermost write batch writes dirty pages and bumps
    // the counter.
    void beginRead();
    void beginWrite();
    // Shared opens: begins a read batch without the lock when the file's header shows no change
    // since the cached pages were read (one read instead of lock, read and unlock). The cache
    // then matches the file as the last finished write left it, and cached pages (and those
    // read ahead with them) serve. A page the cache lacks takes the read lock and, when the
    // header is still the same, the batch goes on under it; otherwise, or at a write, it throws
    // StaleRead (the caller ends the batch and looks again under the lock). False when the
    // cache cannot be trusted so: take a locked batch. A caller that expects to need pages the
    // cache lacks (cachedNode) takes a locked batch at once: its header read is the only one.
    bool beginOptimisticRead();
    // Whether beginOptimisticRead could begin one now (no batch open, shared use, the cache
    // known): a look asks it before it works out whether its pages are cached.
    bool mayReadOptimistically() const
    {
        return policy_ == LockPolicy::Shared && stack_.empty() && known_;
    }
    // Whether a look at the header costs no system call (it is mapped): a look then begins
    // without the lock even when it may need pages the cache lacks.
    bool headerLookIsFree() const { return headerMap_ != nullptr; }
    // Whether the cached pages are the file's without a look at its header: in exclusive use,
    // or inside a batch that holds the lock.
    bool trusted() const
    {
        return policy_ == LockPolicy::Exclusive || (!stack_.empty() && !optimistic_);
    }
    void end();
    // Leaves the outermost batch after a failure. Changes not yet written are forgotten; when
    // part of them had reached the file, the file keeps its unfinished-write mark and is
    // reported as damaged from then on.
    void abort() noexcept;
    // Writes every changed page, the counter and clears the unfinished-write mark (outside any
    // batch). Batches write their own changes, so there is rarely anything left.
    void flush();
    bool writing() const { return writeDepth_ > 0; }
    // Inside the outermost batch only (its end writes the changes).
    bool outermost() const { return stack_.size() == 1; }
    bool changedInBatch() const { return changedInBatch_; }
    // Keeping changes back between batches (ignored by shared opens); see above.
    void setKeepBack(bool on);
    bool keepingBack() const { return keepBack_; }
    // Puts the mark on the file when changes are kept back (or, with `more`, are still to come
    // from the trees), before the table writes the rows they belong to.
    void markHeldChanges(bool more = false);
    // What the kept-back changes belong to could not be written: the mark stays on the file.
    void keepMark() noexcept;

    // Changes whenever cached nodes may have changed or gone (a write here, a drop after another
    // process wrote, pages let go for room): positions and nodes remembered by cursors are
    // stale once it moved.
    uint64_t generation() const { return generation_; }
    // A change the pages do not show yet (an insert kept for later) makes cursors look again.
    void noteChange() { ++generation_; }
    // Changes whenever the cache was emptied because the file may have changed (the first
    // look, another process's write, a failed batch): what was read from it before is stale.
    uint64_t epoch() const { return epoch_; }

    // The node at `offset` when it is cached (for a tag of this key length), as last read: a
    // guess at what a look will need, not a look at the file. nullptr otherwise.
    const Node *cachedNode(uint32_t offset, int keyLength) const;
    // The same, or the page read ahead and not decoded yet.
    bool cachedOrAhead(uint32_t offset, int keyLength) const;
    // The decoded node at `offset` (validated as a page offset of the file).
    const Node &node(uint32_t offset, int keyLength, char trail);
    // The same for a seek's descent: the lines of the node's keys and numbers are asked for at
    // once, as its halving search will read them (see PageTable::findForSearch).
    const Node &nodeToSearch(uint32_t offset, int keyLength, char trail);
    // The same node for changing; it is written at the end of the batch.
    Node &change(uint32_t offset, int keyLength, char trail);
    // The tree's one change of the leaf at `offset` since it was last encoded was this: `removed`
    // entries at `index` gave way to `added` others. The bytes kept for the page are then
    // patched instead of encoding the whole leaf again when the batch writes it.
    void leafEntriesReplaced(uint32_t offset, size_t index, size_t removed, size_t added);
    // For checks: whether the bytes kept for a page (if any) are its node's encoding.
    bool keptPageIsCurrent(uint32_t offset);
    // A new node at a fresh page (from the free list or the end of the file).
    Node &create(uint32_t *offset, int keyLength, char trail);
    // Returns a page to the free list (its node must not be referenced any more).
    void release(uint32_t offset);

    // Root pointer of the tag whose header is at `headerOffset`.
    uint32_t root(uint32_t headerOffset);
    // The same as last read, when it was; kNone otherwise (a guess, as cachedNode).
    uint32_t cachedRoot(uint32_t headerOffset) const
    {
        auto it = roots_.find(headerOffset);
        return it == roots_.end() ? kNone : it->second;
    }
    void setRoot(uint32_t headerOffset, uint32_t root);

    // Raw access for headers and bulk writes (inside a batch).
    std::string readRaw(uint64_t offset, size_t size);
    void writeRaw(uint64_t offset, std::string_view bytes);
    // Appends bytes at the end of the file (a multiple of the page size); returns their offset.
    uint32_t appendRaw(std::string_view bytes);
    // Where the next appended page goes (pages made in this batch included).
    uint32_t endOffset() const { return uint32_t(fileEnd_); }
    uint64_t fileSize();
    void sync();

    // Most cached nodes and most memory they may take; above either the least recently used
    // pages are let go until half of both is left.
    void setCacheLimit(size_t pages) { cacheLimit_ = std::max<size_t>(pages, 64); }
    void setCacheBytes(size_t bytes) { byteLimit_ = std::max<size_t>(bytes, 1u << 20); }
    size_t cachedPages() const { return cache_.size(); }

private:
    struct Cached
    {
        Node node;
        int keyLength;
        char trail;
        bool dirty = false;
        uint64_t used = 0;  // tick of the last use, for eviction
        size_t counted = 0; // what approxBytes_ holds for it
        // The node's encoded bytes as last written, kept while `edits` is 0 (empty when not
        // encoded yet): a leaf that gained or lost an entry is patched, not encoded again.
        std::string page = {};
        int edits = 0;   // changes since `page` was made
        int patches = 0; // changes patched into `page` since it was last written
    };
    // Cached pages by page number: an offset finds its node in one step (a lookup runs for
    // every node of every descent).
    class PageTable
    {
    public:
        Cached *find(uint32_t offset) const
        {
            size_t i = offset / kPageSize;
            return i < slots_.size() ? slots_[i].page.get() : nullptr;
        }
        // The same, asking first for the node's keys, which its search reads next: the slot
        // remembers where they were (when the page was stored or last searched), so they come
        // in while the node itself does. Other looks and changes leave the hint as it is.
        Cached *findForSearch(uint32_t offset)
        {
            size_t i = offset / kPageSize;
            if (i >= slots_.size())
                return nullptr;
            Slot &s = slots_[i];
            // Every line of them, and of the record numbers or children read after the search:
            // the misses of a node not in the processor's cache then overlap instead of coming
            // one probe after another. Only a hint: they may have moved since, and a prefetch
            // never faults.
            for (uint32_t at = 0; at < s.keyBytes; at += 64)
                prefetchLine(reinterpret_cast<const void *>(s.keys + at));
            for (uint32_t at = 0; at < s.numberBytes; at += 64)
                prefetchLine(reinterpret_cast<const void *>(s.numbers + at));
            Cached *c = s.page.get();
            if (c)
                s.note(c->node);
            return c;
        }
        Cached &put(uint32_t offset, Cached c)
        {
            size_t i = offset / kPageSize;
            if (i >= slots_.size())
                slots_.resize(std::max(i + 1, slots_.size() * 2));
            Slot &s = slots_[i];
            if (!s.page)
                ++count_;
            s.page = std::make_unique<Cached>(std::move(c));
            s.note(s.page->node);
            return *s.page;
        }
        void erase(uint32_t offset)
        {
            size_t i = offset / kPageSize;
            if (i < slots_.size() && slots_[i].page) {
                slots_[i] = Slot();
                --count_;
            }
        }
        void clear()
        {
            slots_.clear();
            count_ = 0;
        }
        size_t size() const { return count_; }
        template <class Fn> void forEach(Fn fn) const
        {
            for (size_t i = 0; i < slots_.size(); ++i)
                if (slots_[i].page)
                    fn(uint32_t(i * kPageSize), *slots_[i].page);
        }

    private:
        struct Slot
        {
            std::unique_ptr<Cached> page;
            // Where the page's keys and its children (a leaf's record numbers) were when last
            // looked at.
            uintptr_t keys = 0, numbers = 0;
            uint32_t keyBytes = 0, numberBytes = 0;
            void note(const Node &n)
            {
                const std::vector<uint32_t> &v = n.leaf() ? n.recnos : n.children;
                keys = reinterpret_cast<uintptr_t>(n.keys.data());
                keyBytes = uint32_t(n.keys.size());
                numbers = reinterpret_cast<uintptr_t>(v.data());
                numberBytes = uint32_t(v.size() * sizeof(uint32_t));
            }
        };
        std::vector<Slot> slots_;
        size_t count_ = 0;
    };
    void lockFile(bool write);
    void unlockFile();
    void validateCache();
    void writeChanges();
    void rawWrite(uint64_t offset, std::string_view bytes);
    void writePage(uint32_t offset, Cached &c);
    const std::string &encoded(Cached &c);
    void writeRun(uint64_t offset, const std::vector<std::string_view> &pages);
    static constexpr size_t kMaxRunPages = 256; // pages per system call, well within IOV_MAX
    // Unchanged pages written again between two changed ones rather than a call more.
    static constexpr size_t kGapPages = 16;
    bool gapPages(uint64_t from, uint64_t to, std::vector<std::string_view> &run);
    void keepHeaderPages(uint64_t offset, std::string_view bytes);
    static constexpr int kPatchesPerWrite = 4;
    void evict();
    void markUnfinished();
    void writeMark();
    bool holdsChanges() const { return !dirty_.empty() || !dirtyRoots_.empty() || headerDirty_; }
    void ioError(const char *what, int err);
    [[noreturn]] void unfinishedError();
    Cached &load(uint32_t offset, int keyLength, char trail, bool search = false);
    void readInto(uint64_t offset, char *out, size_t size);
    // The bytes of the page at `offset` (valid until the next read), from the pages read ahead
    // or read now: with the pages after it when `ahead` and nobody else can write meanwhile
    // (exclusive use, or this process's read lock held), else into `out`.
    const char *readPage(uint32_t offset, char *out, bool ahead);
    bool inAhead(uint32_t offset) const;
    bool lockAsFound();
    ssize_t readHeader(char *out);
    void pop();

    int fd_;
    std::string path_;
    LockPolicy policy_;
    std::vector<uint8_t> stack_; // open batches, 1 for a write batch
    int writeDepth_ = 0;
    bool wroteInBatch_ = false;
    bool poisoned_ = false;   // a failed inner batch left changes the outer one must not write
    bool optimistic_ = false; // the open batches took no lock (beginOptimisticRead)
    bool locked_ = false;
    bool lockedForWrite_ = false;
    bool known_ = false; // freeHead_/counter_ hold the file's values
    uint32_t freeHead_ = 0;
    uint32_t counter_ = 0;
    uint64_t fileEnd_ = 0;
    bool headerDirty_ = false;
    uint64_t generation_ = 1;
    // File bytes 4..27 as last read or written: free list, counter, the fixed fields after
    // them and the unfinished-write mark.
    static constexpr uint32_t kHeaderFrom = 4;
    char header_[kUnfinishedMarkOffset + 4 - kHeaderFrom] = {};
    // The file's first page mapped for shared use: a look without the lock reads the header
    // there, without a system call (the same page of the system's cache a read copies from).
    const char *headerMap_ = nullptr;
    bool headerMapTried_ = false;
    bool marked_ = false;         // the unfinished-write mark is on the file
    bool keepBack_ = false;       // batches keep their changes for flush()
    bool markStays_ = false;      // kept-back changes were lost: the file waits for a rebuild
    bool diskChanged_ = false;    // something of this batch reached the file
    bool changedInBatch_ = false; // this batch changed a page or the file
    uint64_t epoch_ = 0;
    uint64_t tick_ = 0;
    // Pages read ahead of one being loaded, under this process's read lock of a shared file or
    // in exclusive use: a tag's next leaves mostly follow it in the file, and a walk along the
    // leaves then costs one read for many. Only pages not cached are taken from here. They
    // hold the file as the cache does, so they are dropped with it (another process wrote) and
    // at this process's own writes.
    // The file is read in aligned runs of pages, and many runs are kept: seeks all over a tag
    // find the leaves next to one read before among them.
    static constexpr uint32_t kAheadBytes = 32 * kPageSize;
    static constexpr size_t kAheadRuns = 2048;
    std::unordered_map<uint32_t, std::string> ahead_; // by offset / kAheadBytes
    void clearAhead() { ahead_.clear(); }
    const char *aheadPage(uint32_t offset) const;
    size_t cacheLimit_ = 262144;
    size_t byteLimit_ = size_t(192) << 20;
    size_t approxBytes_ = 0; // decoded bytes of the cache, as last counted for each page
    void recount(Cached &c);
    PageTable cache_;
    std::vector<uint32_t> dirty_; // pages changed and not yet written (may repeat)
    std::unordered_map<uint32_t, uint32_t> roots_;
    // The pages of tag headers as read (readRaw of a whole header) and written since, kept with
    // the cache: unchanged pages a write batch may write again between changed ones.
    std::unordered_map<uint32_t, std::string> headerPages_;
    std::vector<uint32_t> dirtyRoots_;
};

// Scoped batch.
class Batch
{
public:
    Batch(PageFile &f, bool write) : f_(f), exceptions_(write ? std::uncaught_exceptions() : -1)
    {
        write ? f_.beginWrite() : f_.beginRead();
    }
    // A read batch that changed nothing ends the same way whether or not an exception is under
    // way: only a write batch, or a read batch that applied changes kept for later, asks.
    ~Batch() noexcept(false)
    {
        bool failing = exceptions_ >= 0 ? std::uncaught_exceptions() > exceptions_
                                        : f_.changedInBatch() && std::uncaught_exceptions() > 0;
        if (failing)
            f_.abort();
        else
            f_.end();
    }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    PageFile &f_;
    int exceptions_;
};

} // namespace xbase::cdx
