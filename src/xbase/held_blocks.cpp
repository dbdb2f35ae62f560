// Blocks kept under a read hold (held_blocks.h).
#include "xbase/held_blocks.h"

#include <cstring>

namespace xbase {

const HeldBlocks::Block *HeldBlocks::block(const File &file, uint64_t number, size_t upTo)
{
    ++clock_;
    Block *found = nullptr;
    if (last_ < blocks_.size() && blocks_[last_].number == number) {
        found = &blocks_[last_];
    } else {
        for (size_t i = 0; i < blocks_.size(); ++i)
            if (blocks_[i].number == number) {
                found = &blocks_[i];
                last_ = i;
                break;
            }
    }
    if (!found) {
        // A free block, a new one, or the one asked for longest ago.
        size_t victim = 0;
        if (blocks_.size() < kBlocks && live_ == blocks_.size()) {
            blocks_.emplace_back();
            victim = blocks_.size() - 1;
        } else {
            for (size_t i = 0; i < blocks_.size(); ++i) {
                if (blocks_[i].number == UINT64_MAX) {
                    victim = i;
                    break;
                }
                if (blocks_[i].used < blocks_[victim].used)
                    victim = i;
            }
        }
        found = &blocks_[victim];
        if (found->number == UINT64_MAX)
            ++live_;
        found->number = number;
        found->valid = 0;
        if (!found->data)
            found->data = std::make_unique_for_overwrite<char[]>(kBlockBytes);
        last_ = victim;
    }
    if (found->valid < upTo) {
        // New, or read at the file's end before it grew. A failed read leaves it free.
        if (readsJudged_ == kJudgedAfter) { // what the blocks read since the last look served
            alone_ = rowsJudged_ < kRowsToPay * kJudgedAfter;
            readsJudged_ = rowsJudged_ = 0;
        }
        ++readsJudged_;
        found->valid = 0;
        try {
            found->valid = file.readAt(number * kBlockBytes, found->data.get(), kBlockBytes);
        } catch (...) {
            found->number = UINT64_MAX;
            --live_;
            forgetLast();
            throw;
        }
        if (found->valid < upTo) {
            forgetLast();
            return nullptr;
        }
    }
    found->used = clock_;
    noteLast(*found);
    return found;
}

void HeldBlocks::noteLast(const Block &b)
{
    lastFrom_ = b.number * kBlockBytes;
    lastValid_ = b.valid;
    lastData_ = b.data.get();
}

const char *HeldBlocks::find(const File &file, uint64_t offset, size_t length)
{
    if (alone_) {
        joined_.resize(length);
        return file.readAt(offset, joined_.data(), length) == length ? joined_.data() : nullptr;
    }
    const char *p = fromBlocks(file, offset, length);
    ++rowsJudged_;
    return p;
}

const char *HeldBlocks::fromBlocks(const File &file, uint64_t offset, size_t length)
{
    const uint64_t first = offset / kBlockBytes, last = (offset + length - 1) / kBlockBytes;
    const size_t at = size_t(offset - first * kBlockBytes);
    if (first == last) {
        const Block *b = block(file, first, at + length);
        return b ? b->data.get() + at : nullptr;
    }
    // Across a block boundary: the first block's part is copied before the second is read,
    // which may take the first's place.
    const size_t head = size_t(kBlockBytes - at);
    const Block *b = block(file, first, kBlockBytes);
    if (!b)
        return nullptr;
    joined_.resize(length);
    std::memcpy(joined_.data(), b->data.get() + at, head);
    b = block(file, last, length - head);
    if (!b)
        return nullptr;
    std::memcpy(joined_.data() + head, b->data.get(), length - head);
    return joined_.data();
}

void HeldBlocks::drop()
{
    forgetLast();
    alone_ = false;
    readsJudged_ = rowsJudged_ = 0;
    if (live_ == 0)
        return;
    for (Block &b : blocks_)
        b.number = UINT64_MAX;
    live_ = 0;
}

} // namespace xbase
