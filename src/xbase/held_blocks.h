// Blocks of a shared table file read with pread and kept while this process holds the table's
// index for reading. Internal to the engine (record_file.h).
//
// Under the index's read lock no other station writes the records (every write of theirs takes
// the index's write lock first), so what was read stays true until the holds end; this
// process's own writes drop what is kept. A block is read whole: one system call for many
// rows, instead of a first touch of the mapping's pages for each of them (dearer than the copy
// a read makes). An employee's archive lies either in one run of rows or in a chunk per month
// with the next employee's chunk after it: a few dozen blocks serve a run's batch of employees.
//
// A walk in an order unrelated to the file's (a list in name order) asks for rows all over it: a
// block then serves one row, and its read costs several reads of a row alone. So the blocks are
// judged as they are read: when they serve too few rows for what they cost, the rest of the
// hold reads each record alone, so that a hold never makes a walk slower than none.
#pragma once

#include "xbase/file_io.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace xbase {

class HeldBlocks
{
public:
    static constexpr uint64_t kBlockBytes = 64 << 10;
    static constexpr size_t kBlocks = 32;

    // The `length` bytes at `offset` of `file` (which must be no longer than a block), from the
    // blocks kept or read now; valid until the next call. nullptr when the file ends before
    // them. A block read short (at the file's end then) is read again when a later request
    // goes past what it held: the file may have grown.
    const char *bytes(const File &file, uint64_t offset, size_t length)
    {
        // Rows are mostly read one after another: those inside the block asked for last are
        // found at once.
        const uint64_t at = offset - lastFrom_;
        if (offset >= lastFrom_ && at + length <= lastValid_ && !alone_) {
            ++rowsJudged_;
            return lastData_ + at;
        }
        return find(file, offset, length);
    }
    // Forgets every block (their buffers stay, to be read into again), and the judgement of
    // what blocks serve.
    void drop();
    bool empty() const { return live_ == 0; }
    // Records are read alone for the rest of the hold: blocks did not pay.
    bool readingAlone() const { return alone_; }

    // Blocks are judged after every so many of them read: when they served fewer rows than
    // this each, on average, a row read alone costs less (a 64 KB read costs about as much as
    // four or five reads of a row on this machine, the call itself being most of a small one).
    static constexpr uint32_t kJudgedAfter = 32;
    static constexpr uint32_t kRowsToPay = 4;

private:
    struct Block
    {
        uint64_t number = UINT64_MAX; // offset / kBlockBytes; UINT64_MAX when free
        size_t valid = 0;             // bytes the read gave
        uint64_t used = 0;            // when last asked for, for eviction
        std::unique_ptr<char[]> data;
    };

    // The block `number` holding at least `upTo` bytes, read when needed; nullptr when the
    // file ends before.
    const Block *block(const File &file, uint64_t number, size_t upTo);
    const char *fromBlocks(const File &file, uint64_t offset, size_t length);
    const char *find(const File &file, uint64_t offset, size_t length);
    void noteLast(const Block &b);
    void forgetLast() { lastFrom_ = lastValid_ = 0; }

    std::vector<Block> blocks_;
    size_t last_ = 0; // the block asked for last: rows are mostly read one after another
    // The same block's offset in the file, the bytes it holds and where (none: 0 and 0).
    uint64_t lastFrom_ = 0, lastValid_ = 0;
    const char *lastData_ = nullptr;
    size_t live_ = 0;
    uint64_t clock_ = 0;
    std::string joined_;                        // a record across two blocks, or one read alone
    bool alone_ = false;                        // blocks stopped paying
    uint32_t readsJudged_ = 0, rowsJudged_ = 0; // blocks read, and rows asked for, since judged
};

} // namespace xbase
