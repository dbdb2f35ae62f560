// The records of an open table file as its cursors read and write them. Internal to the engine.
//
// Shared opens read and write straight through to the file: another workstation may change any
// record at any moment, so nothing is kept here (a cursor keeps the record it stands on and its
// read-ahead windows, under the rules of table.h).
//
// An exclusive open is the only user of the file, so:
//  - records are read through a read-only mapping of the file: the system's page cache is the
//    record cache and a record costs no system call (when the file cannot be mapped, records
//    are read with pread as in shared use). Walks in file order and full scans read in large
//    reads instead (table.h): the first touch of each page of a mapping costs more than the
//    copy a read makes, and such a walk touches every page once. Only a program that ignores the
//    exclusive open could shrink the file under the mapping.
//
// Cursors of shared opens that hold the table for reading copy their record out of blocks of
// the file kept meanwhile (held(), held_blocks.h); a table without an index, whose holds keep
// nobody out, out of the mapping. A shared file small enough to stay mapped whole gives a row
// read by itself out of the mapping, held or not (copyMapped()): it shows what another
// station wrote as a read does.
//  - at the table's request (bulk appends), appended records are kept back in memory and
//    written together ("write-behind"); the table decides when (table.h), as their index
//    changes must reach the disk with them.
#pragma once

#include "xbase/file_io.h"
#include "xbase/held_blocks.h"
#include "xbase/prefetch.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace xbase {

class RecordFile
{
public:
    RecordFile() = default;
    ~RecordFile();
    RecordFile(const RecordFile &) = delete;
    RecordFile &operator=(const RecordFile &) = delete;

    // `fileRecords` is the number of whole records the file holds now.
    void open(File *file, uint32_t headerLength, uint32_t recordLength, bool exclusive,
              uint32_t fileRecords);

    // The bytes of record `recno` (which must exist) without a copy: from the mapping or from the
    // records kept back, or in shared use from those a sole writer keeps (keepWhileSoleWriter);
    // nullptr otherwise, or when the file could not be mapped. Valid until stamp() changes; a
    // record this process writes meanwhile shows its new bytes there.
    const char *view(uint32_t recno);
    // A record the file holds (which must exist), read through the mapping in either use: a
    // shared file only grows while it is open, and whatever another station writes shows
    // there as it does to a read. nullptr when the file could not be mapped.
    const char *mapped(uint32_t recno);
    // Shared use: copies a record the file holds out of the mapping into `out`. False when it
    // cannot say what the file holds: no mapping, the file cut shorter meanwhile by somebody
    // else (mapped_copy.h), or a record ending in a zero byte (past a file's end a mapping
    // shows zeros, and only a read tells a record cut short); the caller reads it then. With
    // `onlyIfSmall`, false for a file too large to stay mapped whole (256 MB): a record of such
    // a file read all over it is read alone, as the first touch of a page of a mapping costs
    // more than a read and its pages are let go now and then (see mapped()).
    bool copyMapped(uint32_t recno, char *out, bool onlyIfSmall);
    uint64_t stamp() const { return stamp_; }
    // A record the file holds, while this process holds the shared table's index for reading:
    // from blocks of the file read with pread and kept until dropHeld() (held_blocks.h); this
    // process's writes drop them too. Valid until the next call; nullptr when the file ends
    // before the record.
    const char *held(uint32_t recno)
    {
        return heldBlocks_.bytes(*file_, offsetOf(recno), recordLength_);
    }
    // The blocks kept for held() stopped paying: the rest of the hold reads records alone.
    bool heldReadsAlone() const { return heldBlocks_.readingAlone(); }
    // The holds ended: another station may write the records now.
    void dropHeld() { heldBlocks_.drop(); }
    // Asks the processor to fetch a mapped record that will be read soon (nothing otherwise).
    void prefetch(uint32_t recno) const
    {
        if (recno >= 1 && recno <= fileRecords_ && offsetOf(recno) + recordLength_ <= mapped_)
            prefetchLine(map_ + offsetOf(recno));
    }

    // Reads `count` consecutive records into `out`; returns how many whole records there were.
    // While records are kept (keepWhileSoleWriter) it may give fewer: the kept ones from
    // `recno` on, the rest read when asked for.
    uint32_t read(uint32_t recno, uint32_t count, char *out) const;
    // Keeping appended records back (exclusive opens only); turning it off needs flush() first.
    void setKeepBack(bool on) { keepBack_ = on && exclusive_; }
    bool keepingBack() const { return keepBack_; }
    // Whether write(recno) would keep the record in memory rather than write the file.
    bool keeps(uint32_t recno) const
    {
        return keepBack_ && recno > fileRecords_ &&
               size_t(recno - fileRecords_ - 1) * recordLength_ <= pending_.size();
    }
    // The records kept back fill their buffer: time to write them.
    bool full() const;
    // Writes one record; `last` when it is the table's last record (the end-of-file mark goes
    // after it). A record the file holds is written so that a kill in the middle leaves its
    // delete flag as it was (see writeInPlace).
    void write(uint32_t recno, std::string_view bytes, bool last);
    // Writes the records kept back (an I/O error leaves them kept, to be written again).
    void flush();
    bool holdsBack() const { return !pending_.empty(); }
    // The file was truncated or replaced: forget the mapping and whatever was kept back.
    void reset(uint32_t fileRecords);
    // While this process is the only writer of a shared file (a write batch holding its file
    // lock), the records read and written are kept and read again from memory. With `gather`,
    // the written ones reach the file only at writeKept(): consecutive records in one write
    // instead of one write per change (a row reserved, posted, deleted and posted again is
    // written once). `fileRecords` is the number of whole records the file holds when keeping
    // begins. Turning it off forgets what is kept: write it first.
    void keepWhileSoleWriter(bool on, uint32_t fileRecords = 0, bool gather = false);
    bool keeping() const { return soleWriter_; }
    // Writes the records changed while kept, in order of their numbers, each run of consecutive
    // ones together: records the file holds a page at a time from the run's last page back to
    // its first (see writeInPlace), records past its end in one write with the end-of-file mark.
    // An I/O error leaves what was not written kept, to be written again.
    void writeKept();
    bool holdsKept() const { return !changed_.empty(); }
    bool gathering() const;

private:
    uint64_t offsetOf(uint32_t recno) const
    {
        return headerLength_ + uint64_t(recno - 1) * recordLength_;
    }
    bool mapUpTo(uint64_t end);
    void writeInPlace(uint64_t offset, std::string_view bytes);
    void keep(uint32_t recno, const char *bytes) const;
    const char *kept(uint32_t recno) const { return kept_.data() + seen_.at(recno); }
    void unmap();

    File *file_ = nullptr;
    uint32_t headerLength_ = 0, recordLength_ = 0;
    bool exclusive_ = false;
    bool keepBack_ = false;
    uint32_t fileRecords_ = 0; // records written to the file; those kept back follow them
    std::string pending_;      // records fileRecords_ + 1 ... kept back
    bool soleWriter_ = false;
    // Records kept while soleWriter_: where each one stands in kept_, all of them in one
    // buffer that keeps its memory from batch to batch (no allocation, and no fresh pages to
    // fault in, per record or per batch).
    mutable std::unordered_map<uint32_t, size_t> seen_;
    mutable std::string kept_;
    std::string run_;              // the run writeKept() writes, its memory kept likewise
    std::string withEnd_;          // the table's last record with the end-of-file mark
    std::set<uint32_t> changed_;   // those of seen_ not written to the file yet
    uint32_t soleFileRecords_ = 0; // whole records in the file while soleWriter_
    bool gather_ = false;          // soleWriter_ writes at writeKept() only
    const char *map_ = nullptr;
    size_t mapped_ = 0;
    uint64_t mappedFileSize_ = 0; // the file's size when last looked at through the mapping
    bool mapFailed_ = false;
    uint64_t mappedReads_ = 0; // shared use: bytes read through the mapping since pages were let go
    uint64_t lastMappedPage_ = UINT64_MAX; // the page the last read through the mapping ended on
    mutable uint64_t stamp_ = 1;           // changes whenever a pointer view() gave may have moved
    HeldBlocks heldBlocks_;
};

} // namespace xbase
