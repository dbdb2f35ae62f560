// The .fpt memo file: a 512-byte header holding the next free block (big-endian) and the block
// size, then memo values, each starting on a block: type and length (big-endian), then bytes.
//
// Memo blocks are never rewritten in place: a changed memo is appended at the end of the file
// and the record is pointed at it afterwards. A copy of a record that still points at the old
// block therefore keeps its value, and a crash leaves at worst unreachable blocks.
//
// Nothing in a header or a block is trusted beyond the file: a block size outside 1..32768 is
// damage, the next free block is taken from the file's size, and a memo's length is checked
// against the file before anything is read or allocated.
#pragma once

#include "xbase/file_io.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

constexpr uint32_t kDefaultMemoBlockSize = 64;
constexpr uint32_t kMemoHeaderSize = 512;
constexpr uint32_t kMemoTypeText = 1;
constexpr uint32_t kMaxMemoBlockSize = 32768; // FoxPro allows up to 32 x 512

class MemoFile
{
public:
    static void create(const std::string &path, uint32_t blockSize = kDefaultMemoBlockSize);

    MemoFile() = default;
    MemoFile(const std::string &path, bool readOnly); // throws CorruptMemo on a bad header

    bool isOpen() const { return file_.isOpen(); }
    uint32_t blockSize() const { return blockSize_; }
    File &file() { return file_; }

    // The bytes of the memo starting at `block`; CorruptMemo when it lies outside the file.
    std::string read(uint32_t block) const;
    // Appends a memo and returns its first block. The caller holds the memo lock in shared use.
    uint32_t append(std::string_view bytes, uint32_t type = kMemoTypeText);
    // Empties the file (zap).
    void clear();

    // The allocation lock. Both conventions are taken so that FoxPro-style and Clipper-style
    // programs sharing the base exclude each other.
    bool lock(int waitMs);
    void unlock();

private:
    File file_;
    uint32_t blockSize_ = kDefaultMemoBlockSize;
};

} // namespace xbase
