// The state one Environment keeps per open table file, shared by every cursor on it: the open
// files, the header, the share-mode lock, which cursor holds which lock, and the structural
// index. Internal to the engine.
#pragma once

#include "xbase/dbf_format.h"
#include "xbase/file_io.h"
#include "xbase/memo_file.h"
#include "xbase/record_file.h"
#include "xbase/table_index.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace xbase {

class Environment;
class Table;

// Consecutive records read with one pread for sequential scans of a cursor.
struct ReadWindow
{
    std::string bytes;
    uint32_t first = 0, count = 0;
    uint64_t generation = 0; // the share's generation when read
};

// Lock offsets of the FoxPro convention. Record n is locked at kHeaderLockOffset - n, so
// record locks, the header lock and the file lock never overlap and a file lock covers every
// record lock.
constexpr uint64_t kShareModeOffset = 0x7FFFFFFF;
constexpr uint64_t kHeaderLockOffset = 0x7FFFFFFE;
constexpr uint64_t kFileLockOffset = 0x77FFFFFF;
constexpr uint64_t kFileLockLength = 0x07FFFFFF;

struct TableShare
{
    Environment *env = nullptr;
    std::string dbfPath, memoPath, indexPath;
    File dbf;
    RecordFile records; // how cursors read and write the records of dbf
    MemoFile memo;
    std::unique_ptr<TableIndex> index;
    DbfHeader header;
    std::pair<uint64_t, uint64_t> identity;
    CodePage codePage = CodePage::Cp866;
    bool exclusive = false;
    bool writable = false;

    uint32_t recordCount = 0;      // from the file size; refreshed in shared use
    uint64_t generation = 0;       // bumped by every write, so cursors drop read-ahead windows
    bool busy = false;             // an index build runs; re-entrant calls are refused
    bool broken = false;           // a write failed half way; only close() is allowed
    bool headerCountStale = false; // exclusive appends not yet counted in the header
    // An exclusive open found no index file at its first write: no other program creates one
    // while it is open, and this process creates it through the share (index is set then).
    bool indexAbsent = false;
    int readHolds = 0; // open Table::ReadHolds of every cursor on the file
    // Of them, the YieldingReadHolds, and the cursors that hold them: when only these hold the
    // file, a write of this process ends them instead of being refused.
    int yieldingHolds = 0;
    std::vector<Table *> yieldingHolders;
    int writeBatches = 0; // open Table::WriteBatches: this process holds the header lock
    // The write batches hold the file lock too (taken at once when no record was locked): record
    // locks and file locks taken meanwhile are only noted, and this process is the only writer
    // of the records.
    bool batchFileLock = false;
    std::set<uint32_t> coveredLocks; // record locks taken under it, with no lock of their own
    bool fileLockCovered = false;    // fileLockOwner's lock was taken under it
    std::map<uint32_t, const void *> recordLocks; // record -> owning cursor
    // Left by this process's last shared append: the index it changed, that index's
    // othersChanges() then and the record count. While they stay, nobody else appended.
    struct LastAppend
    {
        const TableIndex *index = nullptr;
        uint64_t othersChanges = 0;
        uint32_t count = 0;
    } lastAppend;
    const void *headerLockOwner = nullptr;
    const void *fileLockOwner = nullptr;

    uint64_t recordOffset(uint32_t recno) const
    {
        return header.headerLength + uint64_t(recno - 1) * header.recordLength;
    }
    // Re-derives the record count from the file size (in shared use another workstation may
    // have appended). A partial last record left by a crash does not count. Inside a write
    // batch nobody else can append: the count is ours.
    uint32_t refreshCount();
};

// The structural index file of a table file: its name with ".cdx" (".CDX" beside ".DBF"),
// matched to a file that exists without regard to case.
std::string structuralIndexPath(const std::string &dbfPath);

} // namespace xbase
