#include "xbase/cdx_tree.h"

#include "xbase/error.h"
#include "xbase/file_io.h"
#include "xbase/short_copy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <numeric>
#include <unordered_set>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <sys/mman.h>
#include <unistd.h>

namespace xbase::cdx {

namespace {

uint64_t bigEndianPrefix(const char *p, int len)
{
    if (len >= 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return __builtin_bswap64(v);
    }
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | (i < len ? uint8_t(p[i]) : 0);
    return v;
}

} // namespace

// ---- KeySet ----

namespace {

// memcmp(...) == 0 for the rest of two keys, without a call.
bool sameBytes(const char *a, const char *b, size_t n)
{
    for (; n >= 8; n -= 8, a += 8, b += 8) {
        uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (; n > 0; --n)
        if (*a++ != *b++)
            return false;
    return true;
}

// A hash of a whole key, a word at a time.
uint64_t hashKey(const char *p, size_t n)
{
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t h = n * kMul;
    auto mix = [&](uint64_t w) { h = (h ^ w) * kMul; }; // what a word adds moves up, not out
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        mix(w);
    }
    if (i < n) {
        uint64_t w = 0;
        if (n >= 8)
            std::memcpy(&w, p + n - 8, 8); // the last eight bytes, some of them again
        else
            std::memcpy(&w, p, n);
        mix(w);
    }
    h ^= h >> 29; // the high bits down to the low ones the table takes
    h *= kMul;
    return h ^ (h >> 32);
}

} // namespace

namespace {

// Fresh memory a build fills at once is mapped in one call instead of a fault per page: the
// system clears the pages all the same but spares each fault's round trip. Advice only, and
// nothing to do for memory mapped before. (The large buffers are in 2 MB pages where the system
// has them, large_memory.h; once it had to compact memory for them first, which cost more than
// the small pages' faults, but on a machine whose host took its memory back a small page's
// first touch costs far more: 0.55 s against 0.01 s for 64 MB.)
void populate(const void *p, size_t bytes)
{
    static const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = (uintptr_t(p) + page - 1) & ~(page - 1);
    const uintptr_t to = (uintptr_t(p) + bytes) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
}

} // namespace

void KeySet::reserve(size_t count)
{
    items.reserve(count);
    populate(items.data(), count * sizeof(Item));
    expectedBytes_ = count * size_t(std::max(keyLength, 1));
}

void KeySet::clear()
{
    items.clear();
    blocksUsed_ = 0;
    fillLeft_ = 0;
    expectedBytes_ = 0;
    slots_ = 0;
    someBits_.clear();
    everyBits_.clear();
    repeats_.clear();
    inRecnoOrder_ = true;
    sharing_ = false;
}

void KeySet::shareRepeatedKeys()
{
    if (!items.empty())
        return; // the keys already added were not looked up
    sharing_ = true;
    shared_.assign(4096, 0);
}

void KeySet::stopSharing()
{
    sharing_ = false;
}

void KeySet::nextBlock()
{
    if (blocksUsed_ == 0) { // the first key: as many keys a block as fit, a power of two
        blockShift_ = std::bit_width(kBlockBytes / size_t(std::max(keyLength, 1))) - 1;
        blockMask_ = (size_t(1) << blockShift_) - 1;
    }
    if (blocksUsed_ == blocks_.size()) {
        // Written before it is read; sort heads read the keys in words, the last one's too.
        // Only what the reserved rows will fill is mapped at once: a small build (a report's
        // work table) would otherwise pay for clearing the whole block at every build.
        blocks_.emplace_back(kBlockBytes + 8);
        const size_t expected = std::min(expectedBytes_, kBlockBytes);
        populate(blocks_.back().data(), expected);
        expectedBytes_ -= expected;
    }
    fill_ = blocks_[blocksUsed_++].data();
    fillLeft_ = blockMask_ + 1;
}

// Keeps a key (of keyLength bytes) in the next slot.
const char *KeySet::newSlot(std::string_view key)
{
    if (fillLeft_ == 0)
        nextBlock();
    char *at = fill_;
    const size_t length = size_t(keyLength);
    if (someBits_.empty()) {
        someBits_.assign((length + 7) / 8, 0);
        everyBits_.assign((length + 7) / 8, ~uint64_t(0));
    }
    // The key is copied a word at a time, and each word noted in the bits seen.
    uint64_t *some = someBits_.data(), *every = everyBits_.data();
    const char *k = key.data();
    size_t i = 0;
    for (; i + 8 <= length; i += 8, ++some, ++every) {
        uint64_t x;
        std::memcpy(&x, k + i, 8);
        std::memcpy(at + i, &x, 8);
        *some |= x;
        *every &= x;
    }
    if (i < length) { // the last bytes, at the low end of a word (the rest is never looked at)
        uint64_t x = 0;
        if (length >= 8) {
            std::memcpy(&x, k + length - 8, 8);
            x >>= 8 * (8 - (length - i));
        } else {
            for (size_t j = i; j < length; ++j)
                x |= uint64_t(uint8_t(k[j])) << (8 * (j - i));
        }
        copyShort(at + i, k + i, length - i);
        *some |= x;
        *every &= x;
    }
    fill_ += keyLength;
    --fillLeft_;
    ++slots_;
    return at;
}

// The slot of a key kept before, or a new one.
uint32_t KeySet::sharedSlot(std::string_view key)
{
    const size_t length = size_t(keyLength);
    size_t mask = shared_.size() - 1;
    size_t i = hashKey(key.data(), length) & mask;
    for (; shared_[i] != 0; i = (i + 1) & mask)
        if (sameBytes(keyData(shared_[i] - 1), key.data(), length))
            return shared_[i] - 1;
    if (slots_ >= kSharedAtMost ||
        (items.size() >= kSharingTrial && size_t(slots_) * 4 > items.size() * 3)) {
        stopSharing();
        newSlot(key);
        return slots_ - 1;
    }
    newSlot(key);
    shared_[i] = slots_;
    if (size_t(slots_) * 2 > shared_.size()) { // half full: twice the room, placed again
        shared_.assign(shared_.size() * 2, 0);
        mask = shared_.size() - 1;
        for (uint32_t s = 0; s < slots_; ++s) {
            size_t j = hashKey(keyData(s), length) & mask;
            while (shared_[j] != 0)
                j = (j + 1) & mask;
            shared_[j] = s + 1;
        }
    }
    return slots_ - 1;
}

void KeySet::add(std::string_view key, uint32_t recno)
{
    const size_t length = size_t(keyLength);
    if (key.size() < length) { // keys come whole; a short one is blank-filled all the same
        std::string whole(key);
        whole.resize(length, ' ');
        add(whole, recno);
        return;
    }
    if (!items.empty() && recno < items.back().recno)
        inRecnoOrder_ = false;
    uint32_t slot;
    if (sharing_) {
        slot = sharedSlot(key);
    } else {
        newSlot(key);
        slot = slots_ - 1;
    }
    items.push_back({0, recno, slot}); // the head is the sort's business
}

namespace {

using Item = KeySet::Item;

// A type of its own, not a function: the sort calls it inline.
struct HeadThenRecno
{
    bool operator()(const Item &a, const Item &b) const
    {
        return a.head != b.head ? a.head < b.head : a.recno < b.recno;
    }
};

// Sorts items by (key, recno) most significant bytes first, eight key bytes at a time as one
// number (`head`), and only runs that agree so far look at the next eight. Every range it is
// given is in record-number order, and every step keeps that order among equal heads: then a
// run of equal heads needs no sorting of its own, and a stable radix pass over the heads
// leaves (head, recno) order.
class KeySorter
{
public:
    // Sorts the items of `all`; repeated keys are marked in `repeats` when given.
    KeySorter(const KeySet &ks, KeySet::Items &all, std::vector<uint64_t> *repeats,
              KeySet::Items &tmp)
        : keys_(ks.keys()), all_(all), len_(size_t(ks.keyLength)), repeats_(repeats), tmp_(tmp)
    {
    }

    // Sorts n items whose keys agree before `depth` (heads loaded from `depth`).
    void sort(Item *items, size_t n, size_t depth)
    {
        if (n < 2)
            return;
        if (n < kRadixFrom) {
            std::sort(items, items + n, HeadThenRecno());
            nextDepthOfRuns(items, n, depth);
            return;
        }
        uint64_t any = 0, all = ~uint64_t(0);
        for (size_t i = 0; i < n; ++i) {
            any |= items[i].head;
            all &= items[i].head;
        }
        const uint64_t differ = any ^ all;
        if (differ == 0) // one head for all: already in order so far
            nextDepthOfRuns(items, n, depth);
        else if (n >= kSplitAbove)
            split(items, n, depth, differ);
        else if (n >= kByteSplitFrom)
            splitByByte(items, n, depth, differ);
        else {
            radixSort(items, n, differ);
            nextDepthOfRuns(items, n, depth);
        }
    }

private:
    // Below this many items a comparison sort costs less than the radix passes.
    static constexpr size_t kRadixFrom = 256;
    // From this many items on the sort splits them by their highest head byte that differs
    // first (below, radix passes over every byte that differs).
    static constexpr size_t kByteSplitFrom = 256;
    // Above this many items the sort first splits them into parts that fit the processor's
    // cache: passes over memory cost more than the sorting itself.
    static constexpr size_t kSplitAbove = size_t(1) << 15;
    static constexpr size_t kWideDigits = size_t(1) << 16;
    static constexpr size_t kWideSplitAtMost = 4096; // different sixteen-bit values
    // Keys are read in sorted order, all over the key buffer: the ones this many steps ahead
    // are fetched meanwhile.
    static constexpr size_t kAhead = 16;
    struct Run
    {
        size_t start, size;
        bool same; // every key of the run is the same
    };

    // Splits the items by the sixteen head bits from the highest one that differs among them,
    // keeping their order within each part, and sorts each part on its own. Heads of keys of
    // digits and blanks take few of those values, and one split leaves parts that fit the
    // cache; when many values occur the split goes by eight bits, as writing to many places
    // costs more than a second split.
    void split(Item *items, size_t n, size_t depth, uint64_t differ)
    {
        const int top = 63 - std::countl_zero(differ);
        const int shift = std::max(0, top - 15);
        std::vector<uint32_t> count(kWideDigits + 1);
        for (size_t i = 0; i < n; ++i)
            ++count[((items[i].head >> shift) & (kWideDigits - 1)) + 1];
        size_t used = 0;
        for (size_t d = 1; d <= kWideDigits; ++d)
            used += count[d] != 0;
        int narrow = 0; // the digit's bits left out
        if (used > kWideSplitAtMost) {
            narrow = std::max(0, top - shift - 7);
            for (size_t d = 0; d < kWideDigits >> narrow; ++d) // the counts of the wide digits
                count[d + 1] = std::accumulate(count.begin() + 1 + (d << narrow),
                                               count.begin() + 1 + ((d + 1) << narrow), 0u);
            count.resize((kWideDigits >> narrow) + 1);
        }
        const size_t digits = count.size() - 1;
        for (size_t d = 0; d < digits; ++d)
            count[d + 1] += count[d];
        Item *tmp = reserveTmp(n);
        std::vector<uint32_t> at(count.begin(), count.end() - 1);
        const int digitShift = shift + narrow;
        const uint64_t digitMask = digits - 1;
        for (size_t i = 0; i < n; ++i)
            tmp[at[(items[i].head >> digitShift) & digitMask]++] = items[i];
        if (items == all_.data() && n == all_.size()) {
            // All of the items: the other half becomes the items, no copying back.
            all_.swap(tmp_);
            all_.resize(n);
            items = all_.data();
        } else {
            std::copy(tmp, tmp + n, items);
        }
        for (size_t d = 0; d < digits; ++d)
            sort(items + count[d], count[d + 1] - count[d], depth);
    }
    // Splits the items by the eight head bits from the highest one that differs, keeping
    // their order within each part, and sorts each part on its own: parts of a few items are
    // left to the comparison sort, where the radix passes would go over every head byte.
    void splitByByte(Item *items, size_t n, size_t depth, uint64_t differ)
    {
        const int shift = std::max(0, 63 - std::countl_zero(differ) - 7);
        uint32_t count[257] = {};
        for (size_t i = 0; i < n; ++i)
            ++count[((items[i].head >> shift) & 0xFF) + 1];
        for (size_t d = 0; d < 256; ++d)
            count[d + 1] += count[d];
        uint32_t at[256];
        std::copy(count, count + 256, at);
        Item *tmp = reserveTmp(n);
        for (size_t i = 0; i < n; ++i)
            tmp[at[(items[i].head >> shift) & 0xFF]++] = items[i];
        std::copy(tmp, tmp + n, items);
        if ((differ & ((uint64_t(1) << shift) - 1)) == 0) { // each part has one head
            nextDepthOfRuns(items, n, depth);
            return;
        }
        for (size_t d = 0; d < 256; ++d)
            sort(items + count[d], count[d + 1] - count[d], depth);
    }
    Item *reserveTmp(size_t n)
    {
        if (tmp_.size() < n) {
            tmp_.clear(); // written before it is read: no copying, no zero-filling
            tmp_.reserve(n);
            tmp_.resize(n);
            populate(tmp_.data(), n * sizeof(Item));
        }
        return tmp_.data();
    }

    // Stable sort by head, a byte at a time from the least significant, over the bytes that
    // differ only; the counts of every byte come from one pass.
    void radixSort(Item *items, size_t n, uint64_t differ)
    {
        int shifts[8], passes = 0;
        for (int shift = 0; shift < 64; shift += 8)
            if ((differ >> shift) & 0xFF)
                shifts[passes++] = shift;
        uint32_t count[8][256]; // only the bytes that differ are counted, and cleared
        std::memset(count, 0, size_t(passes) * sizeof count[0]);
        for (size_t i = 0; i < n; ++i)
            for (int p = 0; p < passes; ++p)
                ++count[p][(items[i].head >> shifts[p]) & 0xFF];
        Item *from = items, *to = reserveTmp(n);
        for (int p = 0; p < passes; ++p) {
            uint32_t at[256], sum = 0;
            for (int b = 0; b < 256; ++b) {
                at[b] = sum;
                sum += count[p][b];
            }
            const int shift = shifts[p];
            for (size_t i = 0; i < n; ++i)
                to[at[(from[i].head >> shift) & 0xFF]++] = from[i];
            std::swap(from, to);
        }
        if (from != items)
            std::copy(from, from + n, items);
    }

    // Runs of equal heads (sorted items) go on to the next eight bytes: most often they are
    // whole duplicates, which stay in recno order; otherwise each run is sorted by the next
    // eight bytes. The keys of all runs are read in one pass, fetched ahead across the runs.
    void nextDepthOfRuns(Item *items, size_t n, size_t depth)
    {
        const size_t base = runs_.size(); // runs_ is shared by the nested calls
        for (size_t a = 0; a < n;) {
            size_t b = a + 1;
            while (b < n && items[b].head == items[a].head)
                ++b;
            if (b - a > 1)
                runs_.push_back({a, b - a, false});
            a = b;
        }
        depth += 8;
        if (depth >= len_) { // equal heads at the end of the keys: equal keys
            for (size_t r = base; r < runs_.size(); ++r)
                markRepeats(items + runs_[r].start, runs_[r].size);
            runs_.resize(base);
            return;
        }
        const size_t rest = len_ - depth;
        for (size_t r = base; r < runs_.size(); ++r) {
            Item *run = items + runs_[r].start;
            const char *first = key(run[0].index) + depth;
            bool same = true;
            for (size_t j = 0; j < runs_[r].size; ++j) {
                if (runs_[r].start + j + kAhead < n)
                    __builtin_prefetch(key(run[j + kAhead].index) + depth);
                const char *k = key(run[j].index) + depth;
                same = same && sameBytes(k, first, rest);
                run[j].head = bigEndianPrefix(k, int(rest));
            }
            runs_[r].same = same;
        }
        for (size_t r = base; r < runs_.size(); ++r) {
            const Run run = runs_[r]; // a copy: the nested sorts add runs of their own
            if (run.same)
                markRepeats(items + run.start, run.size);
            else
                sort(items + run.start, run.size, depth);
        }
        runs_.resize(base);
    }
    // Items whose keys are all the same: each one after the first repeats the key before it.
    void markRepeats(const Item *items, size_t n)
    {
        if (!repeats_)
            return;
        const size_t from = size_t(items - all_.data());
        for (size_t i = from + 1; i < from + n; ++i)
            (*repeats_)[i / 64] |= uint64_t(1) << (i % 64);
    }
    const char *key(uint32_t index) const { return keys_(index); }

    const KeySet::Keys keys_;
    KeySet::Items &all_;
    size_t len_;
    std::vector<uint64_t> *repeats_;
    KeySet::Items &tmp_;    // the radix passes' other half
    std::vector<Run> runs_; // runs of equal heads waiting for their next eight bytes
};

} // namespace

namespace {

// Sort heads made of only the key bits that differ between keys, packed in key order: bytes of
// digits and blanks differ in five bits or fewer, so one head orders a dozen of them where
// eight bytes as they stand would leave most keys tied, and send the sort back to the keys in
// sorted order. Bits that are the same in every key do not change the order, so packing keeps
// it. Where the processor gathers the bits under a mask in one instruction a head is packed a
// key word at a time, elsewhere a byte at a time through tables: the same heads either way.
class HeadCode
{
public:
    HeadCode(const std::vector<uint64_t> &some, const std::vector<uint64_t> &every, int length,
             bool wordWise)
    {
        int bits = 0;
        covered_ = size_t(length);
        for (size_t w = 0; w < some.size(); ++w) {
            // In key order: the word's first byte the highest.
            const uint64_t differ = __builtin_bswap64(some[w] ^ every[w]);
            if (differ == 0)
                continue;
            if (bits == 64) {
                covered_ = 8 * w + size_t(std::countl_zero(differ)) / 8;
                break;
            }
            const int count = std::popcount(differ);
            const int take = std::min(count, 64 - bits);
            uint64_t kept = differ; // the highest `take` of the bits that differ
            for (int i = take; i < count; ++i)
                kept &= kept - 1;
            words_.push_back({uint32_t(w), kept, take});
            bits += take;
            if (take < count) { // the first byte with bits left out is where keys may differ
                covered_ = 8 * w + size_t(std::countl_zero(differ & ~kept)) / 8;
                break;
            }
        }
        covered_ = std::min(covered_, size_t(length));
#if defined(__x86_64__)
        static const bool gathers = __builtin_cpu_supports("bmi2");
        wordWise_ = wordWise && gathers;
#endif
        if (!wordWise_)
            makeByteTables();
    }
    // The heads of items whose index is their key's slot.
    void headsOf(Item *items, size_t n, const KeySet &ks) const
    {
#if defined(__x86_64__)
        if (wordWise_) {
            headsByWords(items, n, ks);
            return;
        }
#endif
        const KeySet::Keys keys = ks.keys();
        for (size_t i = 0; i < n; ++i) {
            const auto *key = reinterpret_cast<const uint8_t *>(keys(items[i].index));
            uint64_t head = 0;
            for (const Byte &b : bytes_)
                head = (head << b.width) | b.bits[key[b.pos]];
            items[i].head = head;
        }
    }
    // What the sorter takes for the depth of such heads: equal heads mean keys that agree on
    // their first `covered_` bytes.
    size_t depth() const
    {
        return std::max<size_t>(covered_, 8) - 8;
    }

private:
    struct Word
    {
        uint32_t index; // of the key word
        uint64_t mask;  // of its bits taken, in key order
        int width;      // their count
    };
    struct Byte
    {
        uint32_t pos;
        int width;
        std::array<uint8_t, 256> bits; // the bits taken of each byte value, packed
    };

#if defined(__x86_64__)
    __attribute__((target("bmi2"))) void headsByWords(Item *items, size_t n, const KeySet &ks) const
    {
        const KeySet::Keys keys = ks.keys();
        for (size_t i = 0; i < n; ++i) {
            const char *key = keys(items[i].index);
            uint64_t head = 0;
            for (const Word &w : words_) {
                uint64_t x;
                std::memcpy(&x, key + 8 * w.index, 8); // the key blocks have room past the end
                const uint64_t bits = _pext_u64(__builtin_bswap64(x), w.mask);
                head = w.width == 64 ? bits : (head << w.width) | bits;
            }
            items[i].head = head;
        }
    }
#endif
    void makeByteTables()
    {
        for (const Word &w : words_)
            for (int b = 0; b < 8; ++b) {
                const unsigned mask = unsigned(w.mask >> (56 - 8 * b)) & 0xFF;
                if (mask == 0)
                    continue;
                Byte &out = bytes_.emplace_back();
                out.pos = 8 * w.index + uint32_t(b);
                out.width = std::popcount(mask);
                for (unsigned v = 0; v < 256; ++v) { // the bits of v under the mask, packed
                    unsigned packed = 0;
                    for (int bit = 7; bit >= 0; --bit)
                        if (mask >> bit & 1)
                            packed = packed << 1 | (v >> bit & 1);
                    out.bits[v] = uint8_t(packed);
                }
            }
    }

    std::vector<Word> words_;
    std::vector<Byte> bytes_;
    bool wordWise_ = false;
    size_t covered_ = 0;
};

} // namespace

// Keys of a big table are mostly duplicates or share long prefixes, which whole-key comparisons
// would read again and again: the sorter looks at eight bytes at a time, and further only
// where keys agree so far.
void KeySet::sort()
{
    if (!inRecnoOrder_) { // the sorter starts from recno order
        std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
            return a.recno != b.recno ? a.recno < b.recno : a.index < b.index;
        });
        inRecnoOrder_ = true;
    }
    repeats_.assign((items.size() + 63) / 64, 0);
    if (sharing_ && slots_ < items.size()) {
        sortByDistinctKeys();
        return;
    }
    const HeadCode head(someBits_, everyBits_, keyLength, wordHeads);
    head.headsOf(items.data(), items.size(), *this);
    KeySorter(*this, items, &repeats_, sortScratch_).sort(items.data(), items.size(), head.depth());
}

// Every key is kept once: the kept keys are sorted, and the entries by the rank of their key,
// a small number whose radix passes are few. Entries of one rank are repeats of one key.
void KeySet::sortByDistinctKeys()
{
    const HeadCode head(someBits_, everyBits_, keyLength, wordHeads);
    distinct_.resize(slots_);
    for (uint32_t s = 0; s < slots_; ++s)
        distinct_[s] = {0, s, s};
    head.headsOf(distinct_.data(), slots_, *this);
    KeySorter(*this, distinct_, nullptr, sortScratch_).sort(distinct_.data(), slots_, head.depth());
    std::vector<uint32_t> &rank = shared_; // the look-up table is done with
    sharing_ = false;
    rank.resize(slots_);
    for (uint32_t r = 0; r < slots_; ++r)
        rank[distinct_[r].index] = r;
    for (Item &item : items)
        item.head = rank[item.index];
    // Heads that stand for whole keys: the sorter looks no further, and marks equal ones.
    KeySorter(*this, items, &repeats_, sortScratch_)
        .sort(items.data(), items.size(), size_t(keyLength));
}

// ---- search ----

namespace {

// memcmp for keys: most keys differ in their first eight bytes, which need no call. Both sides
// must be readable for at least eight bytes.
int compareKeyBytes(const char *a, const char *b, size_t len)
{
    uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    x = __builtin_bswap64(x);
    y = __builtin_bswap64(y);
    if (len < 8) {
        if (len == 0)
            return 0;
        x >>= 8 * (8 - len);
        y >>= 8 * (8 - len);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (x != y)
        return x < y ? -1 : 1;
    if (len >= 16) { // keys of one employee or one surname agree in their first word
        std::memcpy(&x, a + 8, 8);
        std::memcpy(&y, b + 8, 8);
        if (x != y)
            return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
        return std::memcmp(a + 16, b + 16, len - 16);
    }
    return std::memcmp(a + 8, b + 8, len - 8);
}

} // namespace

int Tree::compareEntry(const Node &n, size_t i, std::string_view key, uint32_t recno) const
{
    const char *a = n.keys.data() + i * keyLength_;
    int c = keyLength_ >= 8 ? compareKeyBytes(a, key.data(), size_t(keyLength_))
                            : std::memcmp(a, key.data(), size_t(keyLength_));
    if (c != 0)
        return c;
    return n.recnos[i] < recno ? -1 : n.recnos[i] > recno ? 1 : 0;
}

size_t Tree::lowerIndex(const Node &n, std::string_view key, uint32_t recno) const
{
    // An interior node met on the way down is often out of the processor's caches: its keys
    // and children are asked for at once, not one halving after the other.
    if (!n.leaf()) {
        const char *keys = n.keys.data();
        for (size_t at = 0; at < n.keys.size(); at += 64)
            __builtin_prefetch(keys + at);
        __builtin_prefetch(n.children.data());
    }
    size_t lo = 0, hi = n.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (compareEntry(n, mid, key, recno) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Walks from the root towards (key, recno), recording the interior steps. With `clampLast` a
// key beyond every entry follows the last child (where an insert must go).
Pos Tree::descendTo(std::vector<Step> *path, std::string_view key, uint32_t recno, bool clampLast)
{
    uint32_t off = file_.root(header_);
    for (int depth = 0;; ++depth) {
        if (depth > 64)
            throw Error(ErrorCode::CorruptIndex, "Индексный файл повреждён: цикл в дереве",
                        file_.path());
        const Node &n = node(off);
        size_t i = lowerIndex(n, key, recno);
        if (n.leaf())
            return {off, int(i)};
        if (n.size() == 0)
            throw Error(ErrorCode::CorruptIndex, "Индексный файл повреждён: пустой узел",
                        file_.path());
        if (i == n.size()) {
            if (!clampLast)
                return {};
            i = n.size() - 1;
        }
        if (path)
            path->push_back({off, int(i)});
        off = n.children[i];
    }
}

// A walk along the leaf chain meets each leaf at most once, so it can never take more steps
// than the file has pages; and in a sound chain every leaf's first entry comes after the last
// entry of the leaf before it. A link back to an earlier page (a cycle) breaks one or the other
// at the first step across it.
size_t Tree::stepLimit() const
{
    return file_.endOffset() / kPageSize + 1;
}

[[noreturn]] void Tree::chainDamage() const
{
    throw Error(ErrorCode::CorruptIndex, "Индексный файл повреждён: цикл в цепочке листьев",
                file_.path());
}

// Moves a position that points just past a leaf's last entry onto the next leaf.
Pos Tree::normalise(Pos p)
{
    std::string lastKey; // the last entry of the leaf left behind, when it had one
    uint32_t lastRecno = 0;
    bool haveLast = false;
    for (size_t steps = 0; p.valid(); ++steps) {
        const Node &n = node(p.leaf);
        if (p.index < int(n.size())) {
            if (haveLast && compareEntry(n, size_t(p.index), lastKey, lastRecno) <= 0)
                chainDamage();
            return p;
        }
        if (steps > stepLimit() || n.right == p.leaf)
            chainDamage();
        if (n.size()) {
            lastKey.assign(n.key(n.size() - 1, keyLength_));
            lastRecno = n.recnos.back();
            haveLast = true;
        }
        p = {n.right, 0};
    }
    return {};
}

Pos Tree::lowerBound(std::string_view key, uint32_t recno)
{
    applyLater();
    return normalise(descendTo(nullptr, key, recno, false));
}

Pos Tree::seekPrefix(std::string_view prefix, bool after)
{
    applyLater();
    size_t len = std::min<size_t>(prefix.size(), keyLength_);
    char padded[kMaxKeyLength + 8] = {}; // the prefix, readable a word at a time
    std::memcpy(padded, prefix.data(), len);
    const bool words = keyLength_ >= 8;
    auto before = [&](const Node &n, size_t i) {
        const char *k = n.keys.data() + i * keyLength_;
        int c = words ? compareKeyBytes(k, padded, len) : std::memcmp(k, padded, len);
        return after ? c <= 0 : c < 0;
    };
    uint32_t off = file_.root(header_);
    for (int depth = 0; depth <= 64; ++depth) {
        const Node &n = nodeToSearch(off);
        size_t lo = 0, hi = n.size();
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (before(n, mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (n.leaf())
            return normalise({off, int(lo)});
        if (lo == n.size())
            return {};
        off = n.children[lo];
    }
    throw Error(ErrorCode::CorruptIndex, "Индексный файл повреждён: цикл в дереве", file_.path());
}

bool Tree::descentCached(std::string_view prefix) const
{
    if (later_.size() != 0 || !held_.empty())
        return false; // they go in first, which changes pages
    const size_t len = std::min<size_t>(prefix.size(), keyLength_);
    uint32_t off = file_.cachedRoot(header_);
    for (int depth = 0; off != kNone && depth <= 64; ++depth) {
        const Node *n = file_.cachedNode(off, keyLength_);
        if (!n)
            return false;
        if (n->leaf())
            return true;
        size_t lo = 0, hi = n->size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (std::memcmp(n->keys.data() + mid * keyLength_, prefix.data(), len) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == n->size())
            return true;
        off = n->children[lo];
    }
    return false;
}

Pos Tree::first()
{
    applyLater();
    uint32_t off = file_.root(header_);
    for (int depth = 0; depth <= 64; ++depth) {
        const Node &n = node(off);
        if (n.leaf())
            return normalise({off, 0});
        if (n.size() == 0)
            return {};
        off = n.children.front();
    }
    throw Error(ErrorCode::CorruptIndex, "Индексный файл повреждён: цикл в дереве", file_.path());
}

Pos Tree::last()
{
    applyLater();
    uint32_t off = file_.root(header_);
    for (int depth = 0; depth <= 64; ++depth) {
        const Node &n = node(off);
        if (n.leaf())
            return n.size() ? Pos{off, int(n.size()) - 1} : prev({off, 0});
        if (n.size() == 0)
            return {};
        off = n.children.back();
    }
    throw Error(ErrorCode::CorruptIndex, "Индексный файл повреждён: цикл в дереве", file_.path());
}

Pos Tree::next(Pos p)
{
    if (!p.valid())
        return p;
    return normalise({p.leaf, p.index + 1});
}

Pos Tree::prev(Pos p)
{
    std::string firstKey; // the first entry of the leaf left behind, when it had one
    uint32_t firstRecno = 0;
    bool haveFirst = false;
    for (size_t steps = 0; p.valid(); ++steps) {
        if (p.index > 0) {
            if (haveFirst &&
                compareEntry(node(p.leaf), size_t(p.index - 1), firstKey, firstRecno) >= 0)
                chainDamage();
            return {p.leaf, p.index - 1};
        }
        const Node &n = node(p.leaf);
        if (steps > stepLimit() || n.left == p.leaf)
            chainDamage();
        if (n.size()) {
            firstKey.assign(n.key(0, keyLength_));
            firstRecno = n.recnos.front();
            haveFirst = true;
        }
        if (n.left == kNone)
            return {};
        p = {n.left, int(node(n.left).size())};
    }
    return {};
}

std::string_view Tree::keyAt(Pos p)
{
    return node(p.leaf).key(p.index, keyLength_);
}

uint32_t Tree::recnoAt(Pos p)
{
    return node(p.leaf).recnos[p.index];
}

// ---- maintenance ----

bool Tree::leafFits(const Node &n, size_t from, size_t to) const
{
    return leafBytesNeeded(n, keyLength_, trail_, from, to) <= kLeafSpace;
}

void Tree::setEntryFromLast(Node &parent, int index, const Node &child)
{
    size_t last = child.size() - 1;
    std::memcpy(parent.keys.data() + size_t(index) * keyLength_,
                child.keys.data() + last * keyLength_, keyLength_);
    parent.recnos[index] = child.recnos[last];
}

// After the last entry of the node at `childOffset` changed, brings the interior entries that
// stand for it up to date, as far up as it is the last child.
void Tree::propagateLast(const std::vector<Step> &path, int level, uint32_t childOffset)
{
    for (int k = level; k >= 0; --k) {
        const Node &child = node(childOffset);
        if (child.size() == 0)
            return;
        Node &parent = change(path[k].offset);
        setEntryFromLast(parent, path[k].index, child);
        if (path[k].index != int(parent.size()) - 1)
            return;
        childOffset = path[k].offset;
    }
}

void Tree::insertLater(std::string_view key, uint32_t recno)
{
    later_.keyLength = keyLength_;
    later_.add(key.substr(0, size_t(keyLength_)), recno);
    file_.noteChange(); // cursors look for their place again, and so apply these first
    if (later_.size() >= kLaterLimit)
        applyLater();
}

void Tree::hold(std::string_view key, uint32_t recno)
{
    if (held_.size() >= kHeldLimit)
        applyHeld();
    held_.emplace_back(key.substr(0, size_t(keyLength_)), recno);
    file_.noteChange(); // cursors look for their place again, and so apply it first
}

void Tree::applyHeld()
{
    auto held = std::move(held_);
    held_.clear();
    for (const auto &[key, recno] : held) {
        path_.clear();
        Pos p = descendTo(&path_, key, recno, true);
        insertAt(path_, p, key, recno);
    }
}

// The entries kept for later, in entry order. Each one that falls before the last entry of the
// leaf the one before it went to goes into that leaf without a descent from the root.
void Tree::applyLater()
{
    if (!held_.empty())
        applyHeld();
    if (later_.items.empty())
        return;
    KeySet later = std::move(later_);
    later_ = KeySet();
    later.sort();
    std::vector<Step> path;
    uint32_t finger = kNone; // the leaf of the last insert, while the tree kept its shape
    uint64_t shape = 0;
    for (const KeySet::Item &item : later.items) {
        std::string_view key = later.key(item.index);
        const uint32_t recno = item.recno;
        Pos p;
        if (finger != kNone && shape == shape_) {
            const Node &leaf = node(finger);
            if (leaf.size() && compareEntry(leaf, leaf.size() - 1, key, recno) > 0)
                p = {finger, int(lowerIndex(leaf, key, recno))};
        }
        if (!p.valid()) {
            path.clear();
            p = descendTo(&path, key, recno, true);
        }
        const uint64_t before = shape_;
        insertAt(path, p, key, recno);
        finger = shape_ == before ? p.leaf : kNone;
        shape = shape_;
    }
}

bool Tree::insert(std::string_view key, uint32_t recno)
{
    applyLater();
    path_.clear();
    Pos p = descendTo(&path_, key, recno, true);
    return insertAt(path_, p, key, recno);
}

// Inserts at `p`, where a descent along `path` leads for (key, recno).
bool Tree::insertAt(std::vector<Step> &path, Pos p, std::string_view key, uint32_t recno)
{
    {
        const Node &leaf = node(p.leaf);
        if (p.index < int(leaf.size()) && compareEntry(leaf, p.index, key, recno) == 0)
            return false;
    }
    Node &leaf = change(p.leaf);
    // The leaf's size follows the change: the new entry and the one after it are measured
    // against their new neighbours instead of the whole page.
    const size_t i = size_t(p.index);
    if (leaf.storedBytes < 0)
        measureLeaf(leaf, keyLength_, trail_);
    auto prevKey = [&](size_t at) { return at > 0 ? leaf.key(at - 1, keyLength_) : ""; };
    int stored = leaf.storedBytes;
    if (i < leaf.size())
        stored -= storedBytesOf(leaf.comps[i], keyLength_);
    leaf.keys.insert(i * keyLength_, key.data(), keyLength_);
    leaf.recnos.insert(leaf.recnos.begin() + p.index, recno);
    const uint16_t c = leafEntryCompression(leaf.key(i, keyLength_), prevKey(i), trail_);
    leaf.comps.insert(leaf.comps.begin() + p.index, c);
    stored += storedBytesOf(c, keyLength_);
    if (i + 1 < leaf.size()) {
        leaf.comps[i + 1] =
            leafEntryCompression(leaf.key(i + 1, keyLength_), leaf.key(i, keyLength_), trail_);
        stored += storedBytesOf(leaf.comps[i + 1], keyLength_);
    }
    leaf.storedBytes = stored;
    leaf.maxRecno = std::max(leaf.maxRecno, recno);
    bool newLast = p.index == int(leaf.size()) - 1;
    if (leafBytesUsed(leaf, keyLength_, trail_) > kLeafSpace) {
        splitLeaf(path, p.leaf);
        return true;
    }
    // The new entry, and the one after it whose compression changed, replace that one.
    const size_t changed = i + 1 < leaf.size() ? 1 : 0;
    file_.leafEntriesReplaced(p.leaf, i, changed, changed + 1);
    if (newLast && !path.empty())
        propagateLast(path, int(path.size()) - 1, p.leaf);
    return true;
}

// Splits the over-full leaf at `off`: the upper half moves to a new page on its right.
void Tree::splitLeaf(std::vector<Step> &path, uint32_t off)
{
    ++shape_;
    uint32_t rightOff;
    Node &right = file_.create(&rightOff, keyLength_, trail_);
    Node &left = change(off);
    size_t n = left.size();
    size_t s = n / 2;
    while (s > 1 && !leafFits(left, 0, s))
        --s;
    while (s + 1 < n && !leafFits(left, s, n))
        ++s;
    right.attr = kAttrLeaf;
    right.keys.assign(left.keys, s * keyLength_, std::string::npos);
    right.recnos.assign(left.recnos.begin() + s, left.recnos.end());
    left.keys.resize(s * keyLength_);
    left.recnos.resize(s);
    left.storedBytes = right.storedBytes = -1; // measured again at their next insert
    left.comps.clear();
    left.attr &= ~kAttrRoot;
    right.left = off;
    right.right = left.right;
    if (left.right != kNone)
        change(left.right).left = rightOff;
    left.right = rightOff;
    addToParent(path, int(path.size()) - 1, off, rightOff);
}

// The node at `leftOff` (whose parent entry is path[level]) was split and `rightOff` holds its
// upper part: fix the parent's entry and add one for the new node, splitting upwards as needed.
void Tree::addToParent(std::vector<Step> &path, int level, uint32_t leftOff, uint32_t rightOff)
{
    if (level < 0) {
        uint32_t rootOff;
        Node &root = file_.create(&rootOff, keyLength_, trail_);
        root.attr = kAttrRoot;
        root.keys.assign(size_t(2) * keyLength_, '\0');
        root.recnos.assign(2, 0);
        root.children = {leftOff, rightOff};
        setEntryFromLast(root, 0, node(leftOff));
        setEntryFromLast(root, 1, node(rightOff));
        file_.setRoot(header_, rootOff);
        return;
    }
    uint32_t parentOff = path[level].offset;
    int i = path[level].index;
    Node &parent = change(parentOff);
    parent.keys.insert(size_t(i + 1) * keyLength_, keyLength_, '\0');
    parent.recnos.insert(parent.recnos.begin() + i + 1, 0);
    parent.children.insert(parent.children.begin() + i + 1, rightOff);
    setEntryFromLast(parent, i, node(leftOff));
    setEntryFromLast(parent, i + 1, node(rightOff));
    bool newLast = i + 1 == int(parent.size()) - 1;
    if (int(parent.size()) <= interiorCapacity(keyLength_)) {
        if (newLast && level > 0)
            propagateLast(path, level - 1, parentOff);
        return;
    }
    uint32_t newOff;
    Node &upper = file_.create(&newOff, keyLength_, trail_);
    Node &lower = change(parentOff);
    size_t s = lower.size() / 2;
    upper.attr = 0;
    upper.keys.assign(lower.keys, s * keyLength_, std::string::npos);
    upper.recnos.assign(lower.recnos.begin() + s, lower.recnos.end());
    upper.children.assign(lower.children.begin() + s, lower.children.end());
    lower.keys.resize(s * keyLength_);
    lower.recnos.resize(s);
    lower.children.resize(s);
    lower.attr &= ~kAttrRoot;
    upper.left = parentOff;
    upper.right = lower.right;
    if (lower.right != kNone)
        change(lower.right).left = newOff;
    lower.right = newOff;
    addToParent(path, level - 1, parentOff, newOff);
}

bool Tree::remove(std::string_view key, uint32_t recno)
{
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        if (it->second == recno && it->first == key.substr(0, size_t(keyLength_))) {
            held_.erase(std::next(it).base());
            return true;
        }
    }
    applyLater();
    std::vector<Step> &path = path_;
    path.clear();
    Pos p = descendTo(&path, key, recno, false);
    if (!p.valid())
        return false;
    {
        const Node &leaf = node(p.leaf);
        if (p.index >= int(leaf.size()) || compareEntry(leaf, p.index, key, recno) != 0)
            return false;
    }
    Node &leaf = change(p.leaf);
    const size_t i = size_t(p.index);
    if (leaf.storedBytes >= 0) { // the entry after the removed one is measured again
        std::string_view prev = i > 0 ? leaf.key(i - 1, keyLength_) : "";
        int stored = leaf.storedBytes - storedBytesOf(leaf.comps[i], keyLength_);
        if (i + 1 < leaf.size()) {
            stored -= storedBytesOf(leaf.comps[i + 1], keyLength_);
            leaf.comps[i + 1] = leafEntryCompression(leaf.key(i + 1, keyLength_), prev, trail_);
            stored += storedBytesOf(leaf.comps[i + 1], keyLength_);
        }
        leaf.comps.erase(leaf.comps.begin() + p.index);
        leaf.storedBytes = stored;
    }
    leaf.keys.erase(i * keyLength_, keyLength_);
    leaf.recnos.erase(leaf.recnos.begin() + p.index);
    if (recno == leaf.maxRecno && leaf.storedBytes >= 0)
        leaf.maxRecno =
            leaf.recnos.empty() ? 0 : *std::max_element(leaf.recnos.begin(), leaf.recnos.end());
    // The removed entry and the one after it give way to that one, compressed anew.
    const size_t changed = i < leaf.size() ? 1 : 0;
    file_.leafEntriesReplaced(p.leaf, i, changed + 1, changed);
    if (path.empty())
        return true; // a root leaf may be empty
    if (leaf.size() == 0) {
        unlinkAndFree(p.leaf);
        removeFromParent(path, int(path.size()) - 1);
        collapseRoot();
    } else if (p.index == int(leaf.size())) {
        propagateLast(path, int(path.size()) - 1, p.leaf);
    }
    return true;
}

// Drops the parent entry path[level] whose child was freed; an interior node left empty goes
// the same way, and an emptied root becomes an empty root leaf.
void Tree::removeFromParent(std::vector<Step> &path, int level)
{
    ++shape_;
    uint32_t off = path[level].offset;
    int i = path[level].index;
    Node &n = change(off);
    n.keys.erase(size_t(i) * keyLength_, keyLength_);
    n.recnos.erase(n.recnos.begin() + i);
    n.children.erase(n.children.begin() + i);
    if (n.size() > 0) {
        if (i == int(n.size()) && level > 0)
            propagateLast(path, level - 1, off);
        return;
    }
    if (level == 0) {
        n.attr = kAttrRoot | kAttrLeaf;
        n.left = n.right = kNone;
        return;
    }
    unlinkAndFree(off);
    removeFromParent(path, level - 1);
}

void Tree::unlinkAndFree(uint32_t off)
{
    uint32_t left = node(off).left, right = node(off).right;
    if (left != kNone)
        change(left).right = right;
    if (right != kNone)
        change(right).left = left;
    file_.release(off);
}

// A root with a single child hands the root over to it, keeping the tree no deeper than needed.
void Tree::collapseRoot()
{
    ++shape_;
    for (;;) {
        uint32_t rootOff = file_.root(header_);
        const Node &root = node(rootOff);
        if (root.leaf() || root.size() != 1)
            return;
        uint32_t childOff = root.children[0];
        Node &child = change(childOff);
        child.attr |= kAttrRoot;
        child.left = child.right = kNone;
        file_.setRoot(header_, childOff);
        file_.release(rootOff);
    }
}

void Tree::makeEmpty()
{
    uint32_t off;
    Node &root = file_.create(&off, keyLength_, trail_);
    root.attr = kAttrRoot | kAttrLeaf;
    file_.setRoot(header_, off);
}

// ---- bulk build ----

namespace {

void putLe(char *p, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = char(v >> (8 * i));
}

// The pages of a bulk build on their way to the file: made in one buffer, sized once from the
// number of keys, and appended to the file from it whenever it fills. A megabyte at a time: the
// system keeps a longer write in pages of 2 MB taken from memory it has not used for a while,
// which on a virtual machine costs more to touch than the whole build (file_io.cpp).
class PageOutput
{
public:
    PageOutput(PageFile &file, size_t pagesAtMost)
        : file_(file), capacity_(std::clamp<size_t>(pagesAtMost, 2, kWritePieceBytes / kPageSize)),
          buffer_(capacity_ * kPageSize)
    {
    }
    // The next page to fill; when the buffer is full, the pages in it go to the file first but
    // the newest `keep`, which may still change.
    char *next(size_t keep)
    {
        if (count_ == capacity_)
            flush(keep);
        return buffer_.data() + count_++ * kPageSize;
    }
    char *newest() { return buffer_.data() + (count_ - 1) * kPageSize; }
    // Appends the pages made so far to the file, but the newest `keep`.
    void flush(size_t keep = 0)
    {
        if (count_ <= keep)
            return;
        const size_t done = count_ - keep;
        file_.appendRaw(std::string_view(buffer_.data(), done * kPageSize));
        std::memmove(buffer_.data(), buffer_.data() + done * kPageSize, keep * kPageSize);
        count_ = keep;
    }

private:
    PageFile &file_;
    size_t capacity_;
    LargeBuffer buffer_;
    size_t count_ = 0;
};

// Writes the leaves of a bulk build straight into page images: each key's compression is
// worked out once, and a leaf is closed as soon as the next key would not fit.
class LeafWriter
{
public:
    LeafWriter(int keyLength, char trail, uint32_t firstOffset, PageOutput &out)
        : len_(keyLength), trail_(trail), next_(firstOffset), out_(out)
    {
        std::memset(&trailWord_, trail, sizeof trailWord_);
        entries_.reserve(kLeafSpace);
    }

    // `key` is read until the leaf after next is closed; `kept` holds the same bytes for as
    // long as the writer lives.
    void add(const char *key, const char *kept, uint32_t recno)
    {
        int trl = trailing(key);
        int dup = 0;
        if (!entries_.empty())
            dup = commonPrefix(key, entries_.back().key,
                               len_ - std::max(trl, int(entries_.back().trl)));
        place(key, kept, recno, dup, trl);
    }
    // An entry whose key is the one before it: nothing of the key needs reading.
    void addRepeat(uint32_t recno)
    {
        place(lastKept_, lastKept_, recno, entries_.empty() ? 0 : len_ - lastTrl_, lastTrl_);
    }

private:
    void place(const char *key, const char *kept, uint32_t recno, int dup, int trl)
    {
        lastKept_ = kept;
        lastTrl_ = trl;
        uint32_t maxRec = std::max(maxRec_, recno);
        if (int(std::bit_width(maxRec)) != layoutWidth_) { // the layout goes by the width alone
            layoutWidth_ = int(std::bit_width(maxRec));
            reqByte_ = leafLayoutFor(len_, maxRec).reqByte;
        }
        int need = stored_ + (len_ - dup - trl) + int(entries_.size() + 1) * reqByte_;
        if (!entries_.empty() && need > kLeafSpace) {
            closeLeaf();
            dup = 0;
            maxRec = recno;
        }
        entries_.push_back({key, kept, recno, uint8_t(dup), uint8_t(trl)});
        stored_ += len_ - dup - trl;
        maxRec_ = maxRec;
    }

public:
    // Closes the last leaf: it has no right sibling, and a lone leaf is the root. Returns the
    // offset of the page after the leaves.
    uint32_t finish()
    {
        if (!entries_.empty())
            closeLeaf();
        if (!lastKeys.empty()) {
            char *last = out_.newest();
            putLe(last + 8, kNone, 4);
            if (lastKeys.size() == 1)
                putLe(last, kAttrLeaf | kAttrRoot, 2);
        }
        return next_;
    }

    std::vector<const char *> lastKeys; // per leaf, for the level above
    std::vector<uint32_t> lastRecs, offsets;

private:
    struct Entry
    {
        const char *key, *kept;
        uint32_t recno;
        uint8_t dup, trl;
    };

    // Trail bytes at the end of a key and common prefixes, eight bytes at a time: every key
    // of a big build passes here.
    int trailing(const char *key) const
    {
        int n = 0;
        for (; n + 8 <= len_; n += 8) {
            uint64_t w;
            std::memcpy(&w, key + len_ - n - 8, 8);
            if (const uint64_t diff = w ^ trailWord_) // the highest bytes are the last ones
                return n + std::countl_zero(diff) / 8;
        }
        while (n < len_ && key[len_ - 1 - n] == trail_)
            ++n;
        return n;
    }
    static int commonPrefix(const char *a, const char *b, int limit)
    {
        static_assert(std::endian::native == std::endian::little);
        int n = 0;
        for (; n + 8 <= limit; n += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + n, 8);
            std::memcpy(&y, b + n, 8);
            if (x != y)
                return n + std::countr_zero(x ^ y) / 8; // the first differing byte (little-endian)
        }
        while (n < limit && a[n] == b[n])
            ++n;
        return n;
    }

    // The leaf's page, every byte of it written: the newest page stays in the buffer, as the
    // last leaf's link and kind change at finish().
    void closeLeaf()
    {
        char *b = out_.next(1);
        LeafLayout l = leafLayoutFor(len_, maxRec_);
        putLe(b, kAttrLeaf, 2);
        putLe(b + 2, entries_.size(), 2);
        putLe(b + 4, offsets.empty() ? kNone : offsets.back(), 4);
        putLe(b + 8, next_ + kPageSize, 4);
        // Each entry is written as eight bytes, the next one over its spare ones; the free
        // space between the entries and the keys, which go in from the end of the page, is
        // cleared.
        size_t entry = kLeafHeaderSize;
        for (const Entry &e : entries_) {
            uint64_t v = uint64_t(e.recno) | (uint64_t(e.dup) << l.recBits) |
                         (uint64_t(e.trl) << (l.recBits + l.dupBits));
            if (entry + 8 <= kPageSize)
                std::memcpy(b + entry, &v, 8);
            else
                putLe(b + entry, v, l.reqByte);
            entry += size_t(l.reqByte);
        }
        const size_t keysAt = kPageSize - size_t(stored_);
        std::memset(b + entry, 0, keysAt - entry);
        size_t pos = kPageSize;
        for (const Entry &e : entries_) {
            const size_t stored = size_t(len_ - e.dup - e.trl);
            pos -= stored;
            copyShort(b + pos, e.key + e.dup, stored);
        }
        putLe(b + 12, keysAt - entry, 2);
        putLe(b + 14, l.recBits >= 32 ? 0xFFFFFFFFu : (1u << l.recBits) - 1, 4);
        b[18] = char((1u << l.dupBits) - 1);
        b[19] = char((1u << l.trailBits) - 1);
        b[20] = char(l.recBits);
        b[21] = char(l.dupBits);
        b[22] = char(l.trailBits);
        b[23] = char(l.reqByte);
        lastKeys.push_back(entries_.back().kept);
        lastRecs.push_back(entries_.back().recno);
        offsets.push_back(next_);
        next_ += kPageSize;
        entries_.clear();
        stored_ = 0;
        maxRec_ = 0;
    }

    int len_;
    char trail_;
    uint64_t trailWord_;
    uint32_t next_;
    PageOutput &out_;
    int layoutWidth_ = -1;           // bits of the highest record number reqByte_ was chosen for
    const char *lastKept_ = nullptr; // of the entry placed last, and its trailing count
    int lastTrl_ = 0;
    int reqByte_ = 3;
    std::vector<Entry> entries_;
    int stored_ = 0;
    uint32_t maxRec_ = 0;
};

} // namespace

void Tree::build(const KeySet &ks, const std::function<void(int)> &progress)
{
    if (ks.size() == 0) {
        makeEmpty();
        if (progress)
            progress(100);
        return;
    }
    const int len = keyLength_;
    const size_t n = ks.size();
    // A leaf holds one key at least, and the levels above it fewer pages than the leaves.
    PageOutput out(file_, 2 * n + 1);
    LeafWriter leaves(len, trail_, file_.endOffset(), out);
    constexpr size_t kAhead = 16;
    constexpr size_t kKeysInCache = size_t(2) << 20;
    const KeySet::Keys keys = ks.keys();
    const KeySet::Item *items = ks.items.data();
    // Keys are read in sorted order, all over the key buffer: when they are more than the
    // processor's cache holds, a loop that does nothing else gathers a chunk of them first,
    // with many reads under way at once, and the leaf writer reads them from there. Chunks
    // take turns in two buffers, and hold more entries than a leaf, so the keys of an open
    // leaf are still there.
    constexpr size_t kChunk = 4096;
    const size_t length = size_t(len);
    const bool gather = ks.keyBytes() > kKeysInCache;
    LargeBuffer gathered(gather ? 2 * kChunk * length : 0);
    const size_t reportEvery = std::max<size_t>(n / 32, kChunk);
    size_t nextReport = reportEvery;
    for (size_t from = 0; from < n; from += kChunk) {
        const size_t to = std::min(n, from + kChunk);
        char *chunk = gathered.data() + (from / kChunk % 2) * kChunk * length;
        for (size_t j = from; gather && j < to; ++j) {
            if (j + kAhead < n && !ks.repeats(j + kAhead))
                __builtin_prefetch(keys(items[j + kAhead].index));
            if (!ks.repeats(j))
                copyShort(chunk + (j - from) * length, keys(items[j].index), length);
        }
        for (size_t j = from; j < to; ++j) {
            const KeySet::Item &item = items[j];
            if (ks.repeats(j)) {
                leaves.addRepeat(item.recno);
            } else {
                const char *key = keys(item.index);
                leaves.add(gather ? chunk + (j - from) * length : key, key, item.recno);
            }
        }
        if (progress && to >= nextReport) {
            progress(int(90 * to / n));
            nextReport += reportEvery;
        }
    }
    uint32_t nextOff = leaves.finish();

    // Interior levels, bottom-up, until one node holds them all.
    std::vector<const char *> lastKeys = std::move(leaves.lastKeys);
    std::vector<uint32_t> lastRecs = std::move(leaves.lastRecs);
    std::vector<uint32_t> offsets = std::move(leaves.offsets);
    const size_t cap = size_t(interiorCapacity(len));
    while (offsets.size() > 1) {
        size_t nNodes = (offsets.size() + cap - 1) / cap;
        std::vector<const char *> upKeys;
        std::vector<uint32_t> upRecs, upOffsets;
        Node node;
        for (size_t k = 0; k < nNodes; ++k) {
            size_t from = k * cap, to = std::min(offsets.size(), from + cap);
            node.attr = nNodes == 1 ? kAttrRoot : 0;
            node.left = k ? nextOff - kPageSize : kNone;
            node.right = k + 1 < nNodes ? nextOff + kPageSize : kNone;
            node.keys.clear();
            node.recnos.clear();
            node.children.clear();
            for (size_t j = from; j < to; ++j) {
                node.keys.append(lastKeys[j], len);
                node.recnos.push_back(lastRecs[j]);
                node.children.push_back(offsets[j]);
            }
            std::memcpy(out.next(0), encodeNode(node, len, trail_).data(), kPageSize);
            upKeys.push_back(lastKeys[to - 1]);
            upRecs.push_back(lastRecs[to - 1]);
            upOffsets.push_back(nextOff);
            nextOff += kPageSize;
        }
        lastKeys.swap(upKeys);
        lastRecs.swap(upRecs);
        offsets.swap(upOffsets);
    }
    out.flush();
    file_.setRoot(header_, offsets.front());
    if (progress)
        progress(100);
}

// ---- check ----

std::vector<std::string> Tree::check(const std::function<void(std::string_view, uint32_t)> &visit,
                                     std::vector<uint32_t> *pages)
{
    applyLater();
    std::vector<std::string> problems;
    auto problem = [&](uint32_t off, const std::string &what) {
        if (problems.size() < 50)
            problems.push_back("страница " + std::to_string(off) + ": " + what);
    };
    try {
        std::unordered_set<uint32_t> seen;
        std::vector<uint32_t> levelNodes{file_.root(header_)};
        bool haveLast = false;
        std::string lastKey;
        uint32_t lastRec = 0;
        for (int depth = 0; !levelNodes.empty(); ++depth) {
            std::vector<uint32_t> children;
            bool leafLevel = false;
            for (size_t k = 0; k < levelNodes.size(); ++k) {
                uint32_t off = levelNodes[k];
                if (!seen.insert(off).second) {
                    problem(off, "страница встречается в дереве дважды");
                    return problems;
                }
                if (pages)
                    pages->push_back(off);
                const Node &n = node(off);
                if (k == 0)
                    leafLevel = n.leaf();
                if (n.leaf() != leafLevel)
                    problem(off, "листья на разной глубине");
                if (bool(n.root()) != (depth == 0))
                    problem(off, "неверный признак корня");
                if (n.size() == 0 && depth > 0)
                    problem(off, "пустой узел");
                uint32_t wantLeft = k ? levelNodes[k - 1] : kNone;
                uint32_t wantRight = k + 1 < levelNodes.size() ? levelNodes[k + 1] : kNone;
                if (n.left != wantLeft || n.right != wantRight)
                    problem(off, "неверные ссылки на соседей");
                for (size_t i = 1; i < n.size(); ++i)
                    if (compareEntry(n, i - 1, n.key(i, keyLength_), n.recnos[i]) >= 0)
                        problem(off, "ключи не по порядку");
                if (n.leaf()) {
                    if (n.storedBytes >= 0) { // the size kept while inserting and removing
                        Node measured = n;
                        measureLeaf(measured, keyLength_, trail_);
                        if (measured.storedBytes != n.storedBytes ||
                            measured.maxRecno != n.maxRecno || measured.comps != n.comps)
                            problem(off, "размер листа учтён неверно");
                    }
                    if (!file_.keptPageIsCurrent(off))
                        problem(off, "байты страницы не совпадают с листом");
                    for (size_t i = 0; i < n.size(); ++i) {
                        std::string_view key = n.key(i, keyLength_);
                        if (haveLast && std::make_pair(std::string_view(lastKey), lastRec) >=
                                            std::make_pair(key, n.recnos[i]))
                            problem(off, "цепочка листьев не по порядку");
                        lastKey.assign(key);
                        lastRec = n.recnos[i];
                        haveLast = true;
                        if (visit)
                            visit(key, n.recnos[i]);
                    }
                    continue;
                }
                for (size_t i = 0; i < n.size(); ++i) {
                    uint32_t c = n.children[i];
                    children.push_back(c);
                    std::string key(n.key(i, keyLength_));
                    uint32_t rec = n.recnos[i];
                    const Node &child = node(c);
                    if (child.size() == 0 || compareEntry(child, child.size() - 1, key, rec) != 0)
                        problem(off, "элемент узла не равен последнему ключу потомка");
                }
            }
            levelNodes.swap(children);
            if (depth > 64) {
                problem(0, "слишком глубокое дерево");
                break;
            }
        }
    } catch (const Error &e) {
        problems.push_back(e.what());
    } catch (const FormatError &e) {
        problems.push_back("повреждённая страница: " + e.what);
    }
    return problems;
}

} // namespace xbase::cdx
