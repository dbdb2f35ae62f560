#include "xbase/record_file.h"

#include "xbase/dbf_format.h"
#include "xbase/error.h"
#include "xbase/mapped_copy.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace xbase {

namespace {

// Pages of a shared file read through its mapping are let go after about this many bytes...
constexpr uint64_t kMappedReadsKept = uint64_t(32) << 20;
// ...unless the file is no larger than this: it then stays mapped whole. Its pages are the
// system's cache of the file, shared with every process and taken back when memory runs short;
// each is touched for the first time once, its neighbours mapped with it, where a read of a row
// costs a system call every time.
constexpr uint64_t kMappedWhole = uint64_t(256) << 20;
// The smallest page of any system: a write within one such page is never cut (writeInPlace).
constexpr uint64_t kPageBytes = 4096;

// Records kept back are written once they fill this many bytes.
constexpr size_t kKeepBackBytes = 16 << 20;
// A sole writer's buffers larger than this at the end of a batch give their memory back.
constexpr size_t kBuffersKeptBytes = 4 << 20;

} // namespace

RecordFile::~RecordFile()
{
    unmap();
}

void RecordFile::open(File *file, uint32_t headerLength, uint32_t recordLength, bool exclusive,
                      uint32_t fileRecords)
{
    file_ = file;
    headerLength_ = headerLength;
    recordLength_ = recordLength;
    exclusive_ = exclusive;
    reset(fileRecords);
}

void RecordFile::unmap()
{
    if (map_)
        ::munmap(const_cast<char *>(map_), mapped_);
    map_ = nullptr;
    mapped_ = 0;
    mappedFileSize_ = 0;
}

void RecordFile::reset(uint32_t fileRecords)
{
    unmap();
    heldBlocks_.drop();
    pending_.clear();
    fileRecords_ = fileRecords;
    ++stamp_;
}

// Maps the file up to at least `end` with room to grow, so that a table being appended to is
// mapped again only now and then. Only records within the file are ever touched.
bool RecordFile::mapUpTo(uint64_t end)
{
    if (mapFailed_ || !file_)
        return false;
    const uint64_t size = file_->size();
    if (size < end)
        return false;
    const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));
    const uint64_t want = (size + size / 4 + (1u << 20) + page - 1) / page * page;
    unmap();
    ++stamp_;
    void *p = ::mmap(nullptr, size_t(want), PROT_READ, MAP_SHARED, file_->fd(), 0);
    if (p == MAP_FAILED) {
        mapFailed_ = true; // a file system without mappings: records are read as in shared use
        return false;
    }
    map_ = static_cast<const char *>(p);
    mapped_ = size_t(want);
    mappedFileSize_ = size;
    return true;
}

const char *RecordFile::view(uint32_t recno)
{
    if (soleWriter_) { // only this process changes them: a kept record is read where it is
        auto it = seen_.find(recno);
        return it == seen_.end() ? nullptr : kept_.data() + it->second;
    }
    if (!exclusive_ || recno == 0)
        return nullptr;
    if (recno > fileRecords_) {
        size_t at = size_t(recno - fileRecords_ - 1) * recordLength_;
        return at + recordLength_ <= pending_.size() ? pending_.data() + at : nullptr;
    }
    return mapped(recno);
}

const char *RecordFile::mapped(uint32_t recno)
{
    if (recno == 0 || (exclusive_ && recno > fileRecords_))
        return nullptr;
    const uint64_t end = offsetOf(recno) + recordLength_;
    if (end > mapped_ && !mapUpTo(end))
        return nullptr;
    // A shared file's bytes are touched only where the file held them when last asked: past its
    // end a mapping faults. (An exclusive open knows its file's records.)
    if (!exclusive_ && end > mappedFileSize_) {
        mappedFileSize_ = file_->size();
        if (end > mappedFileSize_)
            return nullptr;
    }
    if (!exclusive_) {
        // A shared table is read here a few rows at a time all over the file (one employee's
        // archive, then the next one's): the pages read would all stay with the process. Now
        // and then they are let go; they stay in the system's cache. A file no larger than
        // kMappedWhole keeps its pages. Readers copy the record out at once, so no pointer
        // into the pages outlives this call.
        // Rows read one after another share their pages: a page is counted when a read
        // moves onto it, so a walk of neighbouring rows does not let the pages go twenty
        // times too often (each time costs a pass over the mapping and the pages' faults).
        const uint64_t offset = offsetOf(recno);
        uint64_t first = offset / kPageBytes;
        const uint64_t last = (offset + recordLength_ - 1) / kPageBytes;
        if (first == lastMappedPage_)
            ++first;
        if (last >= first)
            mappedReads_ += (last - first + 1) * kPageBytes;
        lastMappedPage_ = last;
        if (mappedReads_ > kMappedReadsKept && mappedFileSize_ > kMappedWhole) {
            ::madvise(const_cast<char *>(map_), mapped_, MADV_DONTNEED);
            mappedReads_ = 0;
            lastMappedPage_ = UINT64_MAX;
        }
    }
    return map_ + offsetOf(recno);
}

bool RecordFile::copyMapped(uint32_t recno, char *out, bool onlyIfSmall)
{
    if (onlyIfSmall && map_ && mappedFileSize_ > kMappedWhole)
        return false;
    const char *p = mapped(recno);
    if (!p || (onlyIfSmall && mappedFileSize_ > kMappedWhole))
        return false;
    return copyFromMapping(out, p, recordLength_) && out[recordLength_ - 1] != '\0';
}

void RecordFile::keepWhileSoleWriter(bool on, uint32_t fileRecords, bool gather)
{
    heldBlocks_.drop();
    soleWriter_ = on && !exclusive_;
    gather_ = soleWriter_ && gather;
    soleFileRecords_ = fileRecords;
    seen_.clear();
    changed_.clear();
    ++stamp_; // what view() gave of the kept records is no more
    // The buffers keep their memory for the next batch, unless a long one made them large.
    for (std::string *buffer : {&kept_, &run_}) {
        if (buffer->capacity() > kBuffersKeptBytes)
            std::string().swap(*buffer);
        buffer->clear();
    }
}

// Keeps the bytes of `recno` (its first copy, or over the one kept).
void RecordFile::keep(uint32_t recno, const char *bytes) const
{
    auto [it, added] = seen_.emplace(recno, kept_.size());
    if (added) {
        const char *before = kept_.data();
        kept_.append(bytes, recordLength_);
        if (kept_.data() != before)
            ++stamp_; // what view() gave has moved
    } else
        std::memcpy(kept_.data() + it->second, bytes, recordLength_);
}

void RecordFile::writeKept()
{
    if (!changed_.empty())
        heldBlocks_.drop();
    while (!changed_.empty()) {
        const uint32_t first = *changed_.begin();
        const bool appended = first > soleFileRecords_;
        if (appended && first != soleFileRecords_ + 1)
            throw Error(ErrorCode::Io, "Записи таблицы " + file_->path() +
                                           " не подряд за концом файла: запись не выполнена");
        // The run: consecutive changed records, all in the file or all past its end.
        uint32_t last = first;
        for (auto it = std::next(changed_.begin());
             it != changed_.end() && *it == last + 1 && (*it > soleFileRecords_) == appended; ++it)
            last = *it;
        run_.clear();
        for (uint32_t r = first; r <= last; ++r)
            run_.append(kept(r), recordLength_);
        if (appended) {
            run_ += kEndOfFile;
            file_->writeAt(offsetOf(first), run_.data(), run_.size());
            soleFileRecords_ = last;
        } else {
            writeInPlace(offsetOf(first), run_);
        }
        changed_.erase(changed_.begin(), changed_.upper_bound(last));
    }
}

uint32_t RecordFile::read(uint32_t recno, uint32_t count, char *out) const
{
    if (soleWriter_) {
        // The records kept from the first one on; a record not kept yet is read from the file
        // with what follows it and kept.
        uint32_t kept = 0;
        for (; kept < count; ++kept) {
            auto it = seen_.find(recno + kept);
            if (it == seen_.end())
                break;
            std::memcpy(out + size_t(kept) * recordLength_, kept_.data() + it->second,
                        recordLength_);
        }
        if (kept > 0)
            return kept; // what follows is read when it is wanted
        uint32_t got = uint32_t(file_->readAt(offsetOf(recno), out, size_t(count) * recordLength_) /
                                recordLength_);
        for (uint32_t i = 0; i < got; ++i) {
            // A record kept after this one may be newer than the file: the read ends before it.
            if (seen_.count(recno + i))
                return i;
            keep(recno + i, out + size_t(i) * recordLength_);
        }
        return got;
    }
    uint32_t done = 0;
    if (!exclusive_ || recno <= fileRecords_) {
        uint32_t fromFile = exclusive_ ? std::min(count, fileRecords_ - recno + 1) : count;
        size_t got = file_->readAt(offsetOf(recno), out, size_t(fromFile) * recordLength_);
        done = uint32_t(got / recordLength_);
        if (done < fromFile)
            return done;
    }
    for (; done < count && exclusive_; ++done) {
        size_t at = size_t(recno + done - fileRecords_ - 1) * recordLength_;
        if (at + recordLength_ > pending_.size())
            break;
        std::memcpy(out + size_t(done) * recordLength_, pending_.data() + at, recordLength_);
    }
    return done;
}

void RecordFile::write(uint32_t recno, std::string_view bytes, bool last)
{
    heldBlocks_.drop(); // what this process writes is read again from the file
    if (gather_) {      // written at writeKept()
        keep(recno, bytes.data());
        changed_.insert(recno);
        return;
    }
    if (keeps(recno)) {
        size_t at = size_t(recno - fileRecords_ - 1) * recordLength_;
        if (at < pending_.size()) { // a record kept back changes again
            std::memcpy(pending_.data() + at, bytes.data(), recordLength_);
            return;
        }
        if (at == pending_.size()) { // the next record after the file's end
            if (pending_.capacity() < kKeepBackBytes + recordLength_) {
                pending_.reserve(kKeepBackBytes + recordLength_);
                ++stamp_;
            }
            const char *before = pending_.data();
            pending_.append(bytes.data(), recordLength_);
            if (pending_.data() != before)
                ++stamp_;
            return;
        }
    }
    if (last) { // the last record carries the end-of-file mark
        withEnd_.assign(bytes).push_back(kEndOfFile);
        bytes = withEnd_;
    }
    if (exclusive_ && recno > fileRecords_)
        file_->writeAt(offsetOf(recno), bytes.data(), bytes.size()); // the file grows by it
    else
        writeInPlace(offsetOf(recno), bytes);
    if (exclusive_ && recno > fileRecords_)
        fileRecords_ = recno;
    if (soleWriter_)
        keep(recno, bytes.data());
}

// A kill cuts a write only at a boundary of the file's pages (the system copies a write into
// the file a page at a time, and looks for a fatal signal between pages); a write within one
// page is done whole or not at all. A record that crosses a boundary is written over a page at
// a time, from its last page back to its first, so that its delete flag is written last: a row
// posted over its reservation (a deleted blank) turns live only once the whole row is there.
// A record written at the file's end is written in one go: cut short, it is no whole record and
// does not count (the next writable open cuts it off).
void RecordFile::writeInPlace(uint64_t offset, std::string_view bytes)
{
    uint64_t end = offset + bytes.size();
    while (end > offset) {
        const uint64_t from = std::max(offset, (end - 1) / kPageBytes * kPageBytes);
        file_->writeAt(from, bytes.data() + (from - offset), size_t(end - from));
        end = from;
    }
}

bool RecordFile::gathering() const
{
    return gather_;
}

bool RecordFile::full() const
{
    return pending_.size() + recordLength_ > kKeepBackBytes;
}

void RecordFile::flush()
{
    if (pending_.empty())
        return;
    heldBlocks_.drop();
    ++stamp_;
    const size_t bytes = pending_.size();
    pending_ += kEndOfFile; // records kept back always end the table
    try {
        file_->writeAt(offsetOf(fileRecords_ + 1), pending_.data(), pending_.size());
    } catch (...) {
        pending_.resize(bytes);
        throw;
    }
    fileRecords_ += uint32_t(bytes / recordLength_);
    pending_.clear();
}

} // namespace xbase
