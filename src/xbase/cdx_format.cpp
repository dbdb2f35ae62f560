#include "xbase/cdx_format.h"

#include "xbase/short_copy.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace xbase::cdx {

void formatError(std::string what)
{
    throw FormatError{std::move(what)};
}

namespace {

void put16(std::string &b, size_t at, uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void put32(std::string &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void put32be(std::string &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * (3 - i))) & 0xFF);
}
// Eight bytes, least significant first.
void putWordLE(char *at, uint64_t v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &v, 8);
    } else {
        for (int i = 0; i < 8; ++i)
            at[i] = char((v >> (8 * i)) & 0xFF);
    }
}
uint16_t get16(std::string_view b, size_t at)
{
    return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}
uint32_t get32(std::string_view b, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}
uint32_t get32be(std::string_view b, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

int bitLength(unsigned v)
{
    return v == 0 ? 0 : 32 - std::countl_zero(v);
}
uint64_t maskOf(int bits)
{
    return bits >= 64 ? ~0ull : (1ull << bits) - 1;
}

// Trailing fill bytes and common prefixes, eight bytes at a time: every insert into a leaf
// measures a few keys.
int trailingCount(std::string_view key, char trail)
{
    const uint64_t fill = 0x0101010101010101ull * uint8_t(trail);
    size_t i = key.size();
    while (i >= 8) {
        uint64_t w;
        std::memcpy(&w, key.data() + i - 8, 8);
        if (w != fill)
            break;
        i -= 8;
    }
    while (i > 0 && key[i - 1] == trail)
        --i;
    return int(key.size() - i);
}

int commonPrefix(std::string_view a, std::string_view b, int limit)
{
    static_assert(std::endian::native == std::endian::little);
    int n = 0;
    for (; n + 8 <= limit; n += 8) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + n, 8);
        std::memcpy(&y, b.data() + n, 8);
        if (x != y)
            return n + std::countr_zero(x ^ y) / 8; // the first differing byte
    }
    while (n < limit && a[n] == b[n])
        ++n;
    return n;
}

} // namespace

// ---- key encodings ----

std::string encodeNumberKey(double value)
{
    if (value == 0)
        value = 0; // -0.0 and 0.0 are the same key
    uint64_t bits = std::bit_cast<uint64_t>(value);
    bits = (bits >> 63) ? ~bits : bits ^ (1ull << 63);
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[i] = char((bits >> (8 * (7 - i))) & 0xFF);
    return out;
}

double decodeNumberKey(std::string_view key)
{
    if (key.size() != 8)
        formatError("numeric key of " + std::to_string(key.size()) + " bytes");
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | uint8_t(key[i]);
    bits = (bits >> 63) ? bits ^ (1ull << 63) : ~bits;
    return std::bit_cast<double>(bits);
}

std::string encodeDateKey(int32_t julianDay)
{
    return encodeNumberKey(double(julianDay));
}

std::string encodeLogicalKey(bool value)
{
    return value ? "T" : "F";
}

std::string padCharKey(std::string_view bytes, int length)
{
    std::string out(bytes.substr(0, std::min<size_t>(bytes.size(), length)));
    out.resize(length, ' ');
    return out;
}

// ---- tag header ----

std::string encodeTagHeader(const TagHeader &h)
{
    if (h.keyExpression.size() + h.forExpression.size() + 2 > kPageSize)
        formatError("key expression too long");
    std::string b(kHeaderSize, '\0');
    put32(b, 0, h.root);
    put32(b, 4, h.freeList);
    put32be(b, 8, h.counter);
    put16(b, 12, h.keyLength);
    b[14] = char(h.options);
    b[15] = 1;                 // signature
    put16(b, 16, kHeaderSize); // header and page sizes, as other writers record them
    put16(b, 18, kPageSize);
    put16(b, 502, h.descending ? 1 : 0);
    uint16_t keyLen = uint16_t(h.keyExpression.size() + 1);
    put16(b, 504, keyLen);                               // FOR expression follows the key's NUL
    put16(b, 506, uint16_t(h.forExpression.size() + 1)); // 1 when there is none
    put16(b, 508, 0);
    put16(b, 510, keyLen);
    std::memcpy(&b[512], h.keyExpression.data(), h.keyExpression.size());
    std::memcpy(&b[512 + keyLen], h.forExpression.data(), h.forExpression.size());
    return b;
}

namespace {
std::string poolText(std::string_view b, uint16_t offset, uint16_t length)
{
    if (length == 0 || offset >= kPageSize)
        return {};
    std::string_view pool = b.substr(512 + offset, std::min<size_t>(length, kPageSize - offset));
    return std::string(pool.substr(0, pool.find('\0')));
}
} // namespace

TagHeader decodeTagHeader(std::string_view b)
{
    if (b.size() < kHeaderSize)
        formatError("tag header cut short");
    TagHeader h;
    h.root = get32(b, 0);
    h.freeList = get32(b, 4);
    if (h.freeList == kNone)
        h.freeList = 0;
    h.counter = get32be(b, 8);
    h.keyLength = get16(b, 12);
    h.options = uint8_t(b[14]);
    h.descending = get16(b, 502) != 0;
    h.forExpression = poolText(b, get16(b, 504), get16(b, 506));
    h.keyExpression = poolText(b, get16(b, 508), get16(b, 510));
    if (h.keyLength < 1 || h.keyLength > kMaxKeyLength)
        formatError("key length " + std::to_string(h.keyLength));
    return h;
}

// ---- leaf layout ----

LeafLayout leafLayoutFor(int keyLength, uint32_t maxRecno)
{
    LeafLayout l;
    l.dupBits = l.trailBits = bitLength(unsigned(keyLength));
    l.reqByte = 3;
    l.recBits = 8 * l.reqByte - 2 * l.dupBits;
    while (l.recBits < 32 && maxRecno > maskOf(l.recBits)) {
        ++l.reqByte;
        l.recBits += 8;
    }
    l.recBits = std::min(l.recBits, 32);
    return l;
}

namespace {

// Dup and trail counts of entry i, exactly as the encoder writes them.
struct Compression
{
    int dup = 0, trail = 0;
};
// Walks the entries of a leaf from `first` on, in order, giving each one's counts; the previous
// key's trailing count is carried over instead of being counted a second time.
class EntryCompression
{
public:
    EntryCompression(const Node &n, int keyLength, char trail, size_t first)
        : n_(n), keyLength_(keyLength), trail_(trail), first_(first)
    {
    }
    // Entry i; entries must be asked for in order starting at `first`.
    Compression at(size_t i)
    {
        std::string_view key = n_.key(i, keyLength_);
        Compression c;
        c.trail = trailingCount(key, trail_);
        if (i > first_) {
            int limit = keyLength_ - std::max(c.trail, prevTrail_);
            c.dup = commonPrefix(key, n_.key(i - 1, keyLength_), limit);
        }
        prevTrail_ = c.trail;
        return c;
    }

private:
    const Node &n_;
    int keyLength_;
    char trail_;
    size_t first_;
    int prevTrail_ = 0;
};

} // namespace

int leafBytesNeeded(const Node &n, int keyLength, char trail, size_t from, size_t to)
{
    uint32_t maxRec = 0;
    int stored = 0;
    EntryCompression entries(n, keyLength, trail, from);
    for (size_t i = from; i < to; ++i) {
        maxRec = std::max(maxRec, n.recnos[i]);
        Compression c = entries.at(i);
        stored += keyLength - c.dup - c.trail;
    }
    return stored + int(to - from) * leafLayoutFor(keyLength, maxRec).reqByte;
}

uint16_t leafEntryCompression(std::string_view key, std::string_view prev, char trail)
{
    int keyLength = int(key.size());
    int trl = trailingCount(key, trail);
    int dup = 0;
    if (!prev.empty())
        dup = commonPrefix(key, prev, keyLength - std::max(trl, trailingCount(prev, trail)));
    return uint16_t(dup << 8 | trl);
}

void measureLeaf(Node &n, int keyLength, char trail)
{
    uint32_t maxRec = 0;
    int stored = 0;
    n.comps.resize(n.size());
    EntryCompression entries(n, keyLength, trail, 0);
    for (size_t i = 0; i < n.size(); ++i) {
        maxRec = std::max(maxRec, n.recnos[i]);
        Compression c = entries.at(i);
        n.comps[i] = uint16_t(c.dup << 8 | c.trail);
        stored += keyLength - c.dup - c.trail;
    }
    n.storedBytes = stored;
    n.maxRecno = maxRec;
}

int leafBytesUsed(Node &n, int keyLength, char trail)
{
    if (n.storedBytes < 0)
        measureLeaf(n, keyLength, trail);
    return n.storedBytes + int(n.size()) * leafLayoutFor(keyLength, n.maxRecno).reqByte;
}

int interiorCapacity(int keyLength)
{
    return (kPageSize - kInteriorHeaderSize) / (keyLength + 8);
}

// ---- nodes ----

namespace {

// Copies `n` bytes ending at `src + n` to end at `dst + n` in 16-byte pieces from the end back:
// up to 15 bytes before `dst` are overwritten and up to 15 before `src` are read.
inline void copyDownWide(char *dst, const char *src, size_t n)
{
    for (ptrdiff_t left = ptrdiff_t(n); left > 0; left -= 16) {
        uint64_t lo, hi;
        std::memcpy(&lo, src + left - 16, 8);
        std::memcpy(&hi, src + left - 8, 8);
        std::memcpy(dst + left - 16, &lo, 8);
        std::memcpy(dst + left - 8, &hi, 8);
    }
}

std::string encodeLeaf(const Node &n, int keyLength, char trail)
{
    // Every page a write batch changes is encoded whole, so this runs for each of them. The
    // keys go from the end of the page back, each copied in wide pieces that may spill into
    // the room of the keys still to come; the entries are gathered as whole words (each reaching
    // into the next one's room) and, like the free gap, put in place after the keys.
    constexpr size_t kSlack = 16;
    char buf[kSlack + kPageSize];
    char *page = buf + kSlack;
    const size_t count = n.size();
    const uint32_t *recnos = n.recnos.data();
    uint32_t maxRec = count == 0 ? 0 : *std::max_element(recnos, recnos + count);
    LeafLayout l = leafLayoutFor(keyLength, maxRec);
    // Each entry's compression, as the tree keeps it or measured here.
    std::vector<uint16_t> measured;
    const uint16_t *comps = n.comps.data();
    if (n.storedBytes < 0 || n.comps.size() != count) {
        EntryCompression counts(n, keyLength, trail, 0);
        measured.resize(count);
        for (size_t i = 0; i < count; ++i) {
            Compression c = counts.at(i);
            measured[i] = uint16_t(c.dup << 8 | c.trail);
        }
        comps = measured.data();
    }
    const int dupShift = l.recBits, trailShift = l.recBits + l.dupBits;
    const size_t reqByte = size_t(l.reqByte);
    char entries[kLeafSpace + 8];
    size_t used = 0;
    size_t pos = kPageSize;
    const char *const keys = n.keys.data();
    for (size_t i = 0; i < count; ++i) {
        const uint64_t dup = comps[i] >> 8, trl = comps[i] & 0xFF;
        const size_t stored = size_t(keyLength) - dup - trl;
        if (pos < kLeafHeaderSize + used + reqByte + stored)
            formatError("leaf overflow");
        pos -= stored;
        const size_t at = i * size_t(keyLength);
        if (at >= kSlack)
            copyDownWide(page + pos, keys + at + dup, stored);
        else
            copyShort(page + pos, keys + at + dup, stored);
        putWordLE(entries + used, uint64_t(recnos[i]) | dup << dupShift | trl << trailShift);
        used += reqByte;
    }
    std::memcpy(page + kLeafHeaderSize, entries, used);
    std::memset(page + kLeafHeaderSize + used, 0, pos - kLeafHeaderSize - used);
    std::memset(page, 0, kLeafHeaderSize);
    std::string b(page, kPageSize);
    put16(b, 12, uint16_t(pos - kLeafHeaderSize - used));
    put32(b, 14, uint32_t(maskOf(l.recBits)));
    b[18] = char(maskOf(l.dupBits));
    b[19] = char(maskOf(l.trailBits));
    b[20] = char(l.recBits);
    b[21] = char(l.dupBits);
    b[22] = char(l.trailBits);
    b[23] = char(l.reqByte);
    return b;
}

std::string encodeInterior(const Node &n, int keyLength)
{
    if (int(n.size()) > interiorCapacity(keyLength))
        formatError("interior node overflow");
    std::string b(kPageSize, '\0');
    size_t at = kInteriorHeaderSize;
    for (size_t i = 0; i < n.size(); ++i) {
        std::memcpy(&b[at], n.keys.data() + i * keyLength, keyLength);
        put32be(b, at + keyLength, n.recnos[i]);
        put32be(b, at + keyLength + 4, n.children[i]);
        at += keyLength + 8;
    }
    return b;
}

// Eight bytes read, then written: the two may overlap (keys shorter than a word).
inline void copyWord(char *dst, const char *src)
{
    uint64_t w;
    std::memcpy(&w, src, 8);
    std::memcpy(dst, &w, 8);
}

void decodeLeaf(std::string_view b, int keyLength, char trail, Node &n, size_t count)
{
    int recBits = uint8_t(b[20]), dupBits = uint8_t(b[21]), trailBits = uint8_t(b[22]);
    int reqByte = uint8_t(b[23]);
    uint64_t recMask = get32(b, 14);
    unsigned dupMask = uint8_t(b[18]), trailMask = uint8_t(b[19]);
    if (reqByte < 1 || reqByte > 8 || recBits + dupBits + trailBits > 8 * reqByte ||
        recMask != maskOf(recBits) || dupMask != maskOf(dupBits) || trailMask != maskOf(trailBits))
        formatError("leaf field widths inconsistent");
    if (count * reqByte > size_t(kLeafSpace))
        formatError("leaf holds " + std::to_string(count) + " keys, more than fit");
    // Keys are rebuilt a word at a time. A copy may write up to seven bytes past its end: into
    // the parts of the key written after it (stored bytes after the shared prefix, the trailing
    // fill after those), into the next key (rewritten in its turn) or into the spare word after
    // the last key. The page is read from a copy with a spare word after it.
    char page[kPageSize + 8] = {};
    std::memcpy(page, b.data(), kPageSize);
    const size_t total = count * size_t(keyLength);
    n.keys.resize(total + 8);
    n.recnos.resize(count);
    uint64_t fill;
    std::memset(&fill, trail, 8);
    size_t pos = kPageSize;
    size_t entriesEnd = kLeafHeaderSize + count * reqByte;
    int shift = 8 * reqByte - trailBits - dupBits;
    const uint64_t entryMask = reqByte == 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * reqByte)) - 1;
    for (size_t i = 0; i < count; ++i) {
        uint64_t v; // reqByte little-endian bytes
        std::memcpy(&v, page + kLeafHeaderSize + i * size_t(reqByte), 8);
        v &= entryMask;
        uint64_t top = v >> shift;
        int dup = i == 0 ? 0 : int(top & dupMask);
        int trl = int((top >> dupBits) & trailMask);
        int stored = keyLength - dup - trl;
        if (stored < 0 || pos < entriesEnd + stored)
            formatError("leaf keys overlap the entries");
        pos -= stored;
        char *key = n.keys.data() + i * keyLength;
        for (int k = 0; k < dup; k += 8) // the prefix shared with the key before
            copyWord(key + k, key - keyLength + k);
        for (int k = 0; k < stored; k += 8)
            copyWord(key + dup + k, page + pos + size_t(k));
        for (int k = keyLength - trl; k < keyLength; k += 8)
            std::memcpy(key + k, &fill, 8);
        n.recnos[i] = uint32_t(v & recMask);
    }
    n.keys.resize(total);
}

void decodeInterior(std::string_view b, int keyLength, Node &n, size_t count)
{
    if (int(count) > interiorCapacity(keyLength))
        formatError("interior node holds " + std::to_string(count) + " keys, more than fit");
    n.keys.resize(count * keyLength);
    n.recnos.resize(count);
    n.children.resize(count);
    size_t at = kInteriorHeaderSize;
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(n.keys.data() + i * keyLength, b.data() + at, keyLength);
        n.recnos[i] = get32be(b, at + keyLength);
        n.children[i] = get32be(b, at + keyLength + 4);
        at += keyLength + 8;
    }
}

} // namespace

std::string encodeNode(const Node &n, int keyLength, char trail)
{
    std::string b = n.leaf() ? encodeLeaf(n, keyLength, trail) : encodeInterior(n, keyLength);
    put16(b, 0, n.attr);
    put16(b, 2, uint16_t(n.size()));
    put32(b, 4, n.left);
    put32(b, 8, n.right);
    return b;
}

bool patchLeafPage(std::string &page, const Node &n, int keyLength, size_t index, size_t removed,
                   size_t added)
{
    const size_t count = n.size();
    if (page.size() != kPageSize || !n.leaf() || n.storedBytes < 0 || n.comps.size() != count ||
        index + added > count || get16(page, 2) + added != count + removed)
        return false;
    const uint32_t maxRec = count == 0 ? 0 : *std::max_element(n.recnos.begin(), n.recnos.end());
    const LeafLayout l = leafLayoutFor(keyLength, maxRec);
    const char *old = page.data();
    if (uint8_t(old[20]) != l.recBits || uint8_t(old[21]) != l.dupBits ||
        uint8_t(old[22]) != l.trailBits || uint8_t(old[23]) != l.reqByte)
        return false;
    const size_t req = size_t(l.reqByte), kl = size_t(keyLength);
    const size_t oldCount = count + removed - added;
    const size_t oldKeysAt = kLeafHeaderSize + oldCount * req + get16(page, 12);
    // Key bytes of the entries before `index` (the same before and after), of the entries
    // replaced (read from their old entries) and of those replacing them.
    size_t before = 0, gone = 0, come = 0;
    for (size_t i = 0; i < index; ++i)
        before += size_t(storedBytesOf(n.comps[i], keyLength));
    const uint64_t dupMask = maskOf(l.dupBits), trailMask = maskOf(l.trailBits);
    for (size_t i = index; i < index + removed; ++i) {
        uint64_t v = 0;
        for (size_t k = req; k-- > 0;)
            v = v << 8 | uint8_t(old[kLeafHeaderSize + i * req + k]);
        gone += kl - ((v >> l.recBits) & dupMask) - ((v >> (l.recBits + l.dupBits)) & trailMask);
    }
    for (size_t i = index; i < index + added; ++i)
        come += size_t(storedBytesOf(n.comps[i], keyLength));
    if (oldKeysAt > kPageSize || before + gone > kPageSize - oldKeysAt)
        return false;
    const size_t rest = kPageSize - before - gone - oldKeysAt; // key bytes of the entries after
    if (kLeafHeaderSize + count * req + rest + come + before > kPageSize)
        return false;
    const size_t keysAt = kPageSize - before - come - rest;

    char b[kPageSize];
    std::memcpy(b, old, kLeafHeaderSize + index * req);
    char *entry = b + kLeafHeaderSize + index * req;
    size_t pos = kPageSize - before;
    for (size_t i = index; i < index + added; ++i, entry += req) {
        const uint64_t dup = n.comps[i] >> 8, trl = n.comps[i] & 0xFF;
        const uint64_t v =
            uint64_t(n.recnos[i]) | dup << l.recBits | trl << (l.recBits + l.dupBits);
        for (size_t k = 0; k < req; ++k)
            entry[k] = char((v >> (8 * k)) & 0xFF);
        const size_t stored = kl - dup - trl;
        pos -= stored;
        std::memcpy(b + pos, n.keys.data() + i * kl + dup, stored);
    }
    const size_t after = count - index - added;
    std::memcpy(entry, old + kLeafHeaderSize + (index + removed) * req, after * req);
    std::memset(entry + after * req, 0, keysAt - (kLeafHeaderSize + count * req));
    std::memcpy(b + keysAt, old + oldKeysAt, rest);
    std::memcpy(b + kPageSize - before, old + kPageSize - before, before);
    page.assign(b, kPageSize);
    put16(page, 0, n.attr);
    put16(page, 2, uint16_t(count));
    put32(page, 4, n.left);
    put32(page, 8, n.right);
    put16(page, 12, uint16_t(keysAt - kLeafHeaderSize - count * req));
    return true;
}

Node decodeNode(std::string_view b, int keyLength, char trail)
{
    if (b.size() < kPageSize)
        formatError("index page cut short");
    Node n;
    n.attr = get16(b, 0);
    if (n.attr > (kAttrRoot | kAttrLeaf))
        formatError("page attribute " + std::to_string(n.attr));
    size_t count = get16(b, 2);
    n.left = get32(b, 4);
    n.right = get32(b, 8);
    if (n.leaf())
        decodeLeaf(b, keyLength, trail, n, count);
    else
        decodeInterior(b, keyLength, n, count);
    return n;
}

} // namespace xbase::cdx
