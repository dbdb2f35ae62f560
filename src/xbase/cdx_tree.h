// One tag of a compound index as a B+-tree of (key, record number) entries over the pages of
// a PageFile. Keys have the tag's fixed length; entries are ordered by key bytes, then by
// record number (a descending tag is stored in the same order and walked backwards).
//
// I4. Every tag holds exactly one (key, recno) entry per record of the table, deleted records
//     included; the leaf chain is in ascending entry order; each interior entry equals the last
//     entry of its child; sibling links are symmetric at every level and end in "none" at both
//     ends; every leaf is at the same depth; only a root may be empty.
//
// Every walk is bounded: a descent by the tree's depth limit, a walk along the leaf chain by
// the file's page count and by the order of the entries it crosses to. A link back to a page
// met before (a cycle) is reported as index damage, never walked for ever.
#pragma once

#include "xbase/cdx_pagefile.h"
#include "xbase/large_memory.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xbase::cdx {

// A place in the leaf chain; leaf == kNone is past either end.
struct Pos
{
    uint32_t leaf = kNone;
    int index = 0;
    bool valid() const { return leaf != kNone; }
};

// Keys and record numbers to bulk-load, with the order that sorts them.
struct KeySet
{
    // One entry: its record number and the slot its key is kept in. `head` is the sort's own
    // (eight key bytes as one number).
    struct Item
    {
        Item() {} // not zero-filled: every item is written before it is read
        Item(uint64_t h, uint32_t r, uint32_t i) : head(h), recno(r), index(i) {}
        uint64_t head;
        uint32_t recno;
        uint32_t index;
    };
    // Entries of a bulk build by the million: their memory comes in large pages.
    using Items = std::vector<Item, LargeAllocator<Item>>;
    int keyLength = 0;
    Items items; // in the order added; in entry order after sort()
    // The sort packs its heads a key word at a time where the processor can; false packs them
    // a byte at a time, as elsewhere (the same order either way).
    bool wordHeads = true;

    size_t size() const { return items.size(); }
    // The bytes of the keys kept (fewer than size() keys when keys met again share a slot).
    size_t keyBytes() const { return size_t(slots_) * size_t(keyLength); }
    // The key kept in slot i (keyLength bytes). Entries with the same key may share a slot.
    const char *keyData(size_t i) const
    {
        return blocks_[i >> blockShift_].data() + (i & blockMask_) * size_t(keyLength);
    }
    std::string_view key(size_t i) const { return {keyData(i), size_t(keyLength)}; }
    // Where the keys are, taken once for a loop over many of them (the loop's own writes
    // cannot then make the compiler look the blocks up again for each key).
    struct Keys
    {
        const LargeBuffer *blocks;
        int shift;
        size_t mask, length;
        const char *operator()(size_t i) const
        {
            return blocks[i >> shift].data() + (i & mask) * length;
        }
    };
    Keys keys() const { return {blocks_.data(), blockShift_, blockMask_, size_t(keyLength)}; }
    void add(std::string_view key, uint32_t recno);
    void sort();
    // After sort(): whether the key of entry j is the same as that of entry j - 1 (as far as
    // the sort found out; false when it did not look).
    bool repeats(size_t j) const { return repeats_[j / 64] >> (j % 64) & 1; }
    // Makes room for `count` entries up front (a bulk build knows the record count).
    void reserve(size_t count);
    // From now on a key added again shares the slot of its first copy, as long as the keys
    // seen so far repeat often enough (a name on every row of an employee's month): the sort
    // then orders the few different keys and places the entries by them, and the leaf writer
    // reads each of those keys once.
    void shareRepeatedKeys();
    // Empties the set but keeps its memory for the next keys: a build that reuses the memory
    // of the one before does not wait for the system to clear fresh pages.
    void clear();
    size_t memoryBytes() const
    {
        return blocks_.size() * kBlockBytes + items.capacity() * sizeof(Item) +
               sortScratch_.capacity() * sizeof(Item) + shared_.capacity() * sizeof(uint32_t) +
               distinct_.capacity() * sizeof(Item);
    }

private:
    // Keys are kept in blocks of a fixed size, each holding a power of two of them: a build
    // reuses the blocks of the one before whatever the key lengths.
    static constexpr size_t kBlockBytes = size_t(4) << 20;
    // Sharing stops past this many different keys, or when most keys of the first this many
    // entries differ: then it would cost more than it saves.
    static constexpr size_t kSharedAtMost = size_t(1) << 16;
    static constexpr size_t kSharingTrial = size_t(1) << 15;
    const char *newSlot(std::string_view key);
    uint32_t sharedSlot(std::string_view key);
    void stopSharing();
    void sortByDistinctKeys();
    void nextBlock();
    std::vector<LargeBuffer> blocks_; // those in use first, then spare ones
    size_t blocksUsed_ = 0;
    int blockShift_ = 0;
    size_t blockMask_ = 0;
    char *fill_ = nullptr; // where the next key goes, room for `fillLeft_` keys
    size_t fillLeft_ = 0;
    size_t expectedBytes_ = 0;      // key bytes the reserved rows may still need in fresh blocks
    uint32_t slots_ = 0;            // keys kept
    std::vector<uint64_t> repeats_; // a bit per entry, in entry order
    bool inRecnoOrder_ = true;      // entries added in record-number order
    bool sharing_ = false;          // every key kept once so far, looked up in `shared_`
    std::vector<uint32_t> shared_;  // open addressing by the key's hash: slot + 1, 0 free
    Items distinct_;                // the sort's list of the kept keys
    // Per eight key bytes: the bits set in some kept key, and those set in every one.
    std::vector<uint64_t> someBits_, everyBits_;
    Items sortScratch_; // the sort's other half
};

class Tree
{
public:
    Tree(PageFile &file, uint32_t headerOffset, int keyLength, char trail)
        : file_(file), header_(headerOffset), keyLength_(keyLength), trail_(trail)
    {
    }
    // Points this tree object at a tag rebuilt elsewhere in the file (cursors keep the object);
    // inserts kept for later go, the rebuilt tag holds every record.
    void relocate(uint32_t headerOffset, int keyLength, char trail)
    {
        header_ = headerOffset;
        keyLength_ = keyLength;
        trail_ = trail;
        later_ = KeySet();
        held_.clear();
    }
    int keyLength() const { return keyLength_; }
    char trail() const { return trail_; }
    uint32_t headerOffset() const { return header_; }

    // Navigation (inside a batch of the page file).
    Pos first();
    Pos last();
    Pos next(Pos p);
    Pos prev(Pos p);
    // First entry >= (key, recno); `key` has the full key length.
    Pos lowerBound(std::string_view key, uint32_t recno);
    // First entry whose key starts with something >= `prefix` (> when `after`).
    Pos seekPrefix(std::string_view prefix, bool after);
    // Whether the descent towards `prefix` would find every node it needs cached: a guess from
    // the cache as it is (nothing is read or checked), for choosing how to look.
    bool descentCached(std::string_view prefix) const;
    std::string_view keyAt(Pos p);
    uint32_t recnoAt(Pos p);
    // The leaf a valid position stands in (valid until the page file's generation changes).
    const Node &leafOf(Pos p) { return node(p.leaf); }

    // Maintenance (inside a write batch). insert returns false when the entry is there already,
    // remove when it is not.
    bool insert(std::string_view key, uint32_t recno);
    bool remove(std::string_view key, uint32_t recno);
    // Bulk appends of an exclusive open: an entry for a new record, inserted later together with
    // the others in entry order (each then finds the path the one before it warmed), before
    // anything else reads or changes the tree, at the latest by applyLater().
    void insertLater(std::string_view key, uint32_t recno);
    void applyLater();
    bool hasLater() const { return later_.size() != 0 || !held_.empty(); }
    // The entry of a reserved record (a deleted blank) held aside: its post usually replaces
    // it before anything reads the tree, and then it never reaches a page. Whatever reads or
    // changes the tree first puts it in, as applyLater() does; remove() of that very entry
    // takes it back instead.
    void hold(std::string_view key, uint32_t recno);
    // The entries held are forgotten (their write batch failed).
    void dropHeld() { held_.clear(); }
    // The key held aside for `recno`, or nullptr: the key of the record as it stands now.
    const std::string *heldKey(uint32_t recno) const
    {
        for (auto it = held_.rbegin(); it != held_.rend(); ++it)
            if (it->second == recno)
                return &it->first;
        return nullptr;
    }

    // Writes a new tree for the sorted keys at the end of the file and points the header's root
    // at it. `progress` gets 0..100 as pages are written.
    void build(const KeySet &keys, const std::function<void(int)> &progress = {});
    // A root leaf with no keys.
    void makeEmpty();

    // Verifies I4 except the entry-per-record part; returns what is wrong (empty when sound).
    // `visit` receives every entry in order; `pages`, when given, every page the tree holds.
    std::vector<std::string>
    check(const std::function<void(std::string_view, uint32_t)> &visit = {},
          std::vector<uint32_t> *pages = nullptr);

private:
    struct Step
    {
        uint32_t offset;
        int index;
    };
    const Node &node(uint32_t off) { return file_.node(off, keyLength_, trail_); }
    const Node &nodeToSearch(uint32_t off) { return file_.nodeToSearch(off, keyLength_, trail_); }
    Node &change(uint32_t off) { return file_.change(off, keyLength_, trail_); }
    int compareEntry(const Node &n, size_t i, std::string_view key, uint32_t recno) const;
    bool insertAt(std::vector<Step> &path, Pos p, std::string_view key, uint32_t recno);
    size_t lowerIndex(const Node &n, std::string_view key, uint32_t recno) const;
    Pos descendTo(std::vector<Step> *path, std::string_view key, uint32_t recno, bool clampLast);
    Pos normalise(Pos p);
    size_t stepLimit() const;
    [[noreturn]] void chainDamage() const;
    void setEntryFromLast(Node &parent, int index, const Node &child);
    void propagateLast(const std::vector<Step> &path, int level, uint32_t childOffset);
    void splitLeaf(std::vector<Step> &path, uint32_t off);
    void addToParent(std::vector<Step> &path, int level, uint32_t leftOff, uint32_t rightOff);
    void removeFromParent(std::vector<Step> &path, int level);
    void unlinkAndFree(uint32_t off);
    void collapseRoot();
    bool leafFits(const Node &n, size_t from, size_t to) const;

    PageFile &file_;
    uint32_t header_;
    int keyLength_;
    char trail_;
    static constexpr size_t kLaterLimit = size_t(1) << 18; // entries kept for later at most
    uint64_t shape_ = 0;                     // changes with every split or merge of nodes
    KeySet later_;                           // entries inserted later
    static constexpr size_t kHeldLimit = 64; // entries held aside at most
    std::vector<std::pair<std::string, uint32_t>> held_; // reserved records' entries held aside
    void applyHeld();
    std::vector<Step> path_; // the descent of the insert or removal under way
};

} // namespace xbase::cdx
