// The on-disk shapes of a compound index (.cdx): 512-byte pages addressed by byte offsets, a
// 1024-byte header per tag (the file's own header describes the tag directory), interior nodes
// with full keys and leaf nodes with prefix/trail-compressed keys. This file only converts
// between bytes and plain structures; the tree rules live in cdx_tree.
//
// All integers are little-endian except the update counter and the record/child fields of
// interior entries, which are big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xbase::cdx {

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kHeaderSize = 1024; // tag header: 512 bytes of fields + the expression pool
constexpr uint32_t kNone = 0xFFFFFFFF; // "no page" in sibling links and the free list
constexpr int kMaxKeyLength = 240;
constexpr int kMaxExpressionLength = 255;
constexpr int kTagNameLength = 10; // keys of the tag directory
constexpr int kLeafHeaderSize = 24;
constexpr int kLeafSpace = kPageSize - kLeafHeaderSize; // 488 bytes for entries and keys
constexpr int kInteriorHeaderSize = 12;
constexpr uint32_t kLockOffset = 0x7FFFFFFE; // CDX read/write lock byte
// Where, in the reserved part of the file header, a writer marks the file while its changes
// are not all written (zeros otherwise, which is what other writers leave there).
constexpr uint32_t kUnfinishedMarkOffset = 24;
constexpr char kUnfinishedMark[4] = {'W', 'R', 'I', 'T'};

// Node attributes (sums allowed: a root that is a leaf is 3).
constexpr uint16_t kAttrRoot = 1;
constexpr uint16_t kAttrLeaf = 2;

// Tag header option bits.
constexpr uint8_t kOptUnique = 0x01;
constexpr uint8_t kOptFor = 0x08;
constexpr uint8_t kOptCompact = 0x20;
constexpr uint8_t kOptCompound = 0x40;
constexpr uint8_t kOptStructure = 0x80;

// Thrown by the codecs and the tree on bytes that cannot be a valid index; the index layer turns
// it into the engine's index-damage error.
struct FormatError
{
    std::string what;
};
[[noreturn]] void formatError(std::string what);

// ---- key encodings: byte order equals value order ----

// A number as an 8-byte key: IEEE-754 big-endian, sign bit flipped for values >= 0, every bit
// inverted for negative values. -0.0 encodes like 0.0.
std::string encodeNumberKey(double value);
double decodeNumberKey(std::string_view key);
// A date key is its Julian day number encoded as a number; an empty date is 0.
std::string encodeDateKey(int32_t julianDay);
std::string encodeLogicalKey(bool value);
// A character key padded with blanks or truncated to `length`.
std::string padCharKey(std::string_view bytes, int length);
// The byte that fills the end of short keys: blank for character keys, 0 otherwise.
inline char trailByte(char keyType)
{
    return keyType == 'C' ? ' ' : '\0';
}

// ---- tag header ----

struct TagHeader
{
    uint32_t root = kNone;
    uint32_t freeList = 0; // head of the free-page chain, 0 when empty
    uint32_t counter = 0;  // update counter (meaningful in the file header)
    uint16_t keyLength = 0;
    uint8_t options = kOptCompact | kOptCompound;
    bool descending = false;
    std::string keyExpression;
    std::string forExpression;
};
std::string encodeTagHeader(const TagHeader &h); // 1024 bytes
TagHeader decodeTagHeader(std::string_view bytes);

// ---- nodes ----

// A decoded node of either kind. Keys are stored back to back, each exactly keyLength bytes.
struct Node
{
    uint16_t attr = kAttrLeaf;
    uint32_t left = kNone;
    uint32_t right = kNone;
    std::string keys;
    std::vector<uint32_t> recnos;
    std::vector<uint32_t> children; // interior nodes only, one per entry
    // A leaf as the encoder would write it, kept by the tree as it inserts and removes so that
    // neither its fill nor its encoding measures every key again: the stored key bytes of all
    // entries (-1 when none of this is known), the highest record number, and each entry's
    // compression (leafEntryCompression).
    int storedBytes = -1;
    uint32_t maxRecno = 0;
    std::vector<uint16_t> comps;

    bool leaf() const { return attr & kAttrLeaf; }
    bool root() const { return attr & kAttrRoot; }
    size_t size() const { return recnos.size(); }
    std::string_view key(size_t i, int keyLength) const
    {
        return std::string_view(keys).substr(i * keyLength, keyLength);
    }
};

// Leaf field widths chosen by the writer for a key length and the highest record number of the
// node; nodes written by others may use other widths, so readers take them from each page.
struct LeafLayout
{
    int reqByte = 3;
    int recBits = 0, dupBits = 0, trailBits = 0;
};
LeafLayout leafLayoutFor(int keyLength, uint32_t maxRecno);

// Bytes a leaf needs for these entries (entries plus stored key bytes), to compare with
// kLeafSpace. `from`/`to` select a slice [from, to) of the node's entries.
int leafBytesNeeded(const Node &n, int keyLength, char trail, size_t from, size_t to);
// How a leaf entry is stored after the entry `prev` (empty for a leaf's first entry), as the
// encoder counts it: (dup << 8) | trail, the prefix it shares with `prev` and its trailing fill.
uint16_t leafEntryCompression(std::string_view key, std::string_view prev, char trail);
// The key bytes such an entry stores.
inline int storedBytesOf(uint16_t compression, int keyLength)
{
    return keyLength - (compression >> 8) - (compression & 0xFF);
}
// Fills in storedBytes, maxRecno and comps of a leaf from all of its entries.
void measureLeaf(Node &n, int keyLength, char trail);
// leafBytesNeeded of the whole leaf from its kept size (measured first when not known).
int leafBytesUsed(Node &n, int keyLength, char trail);
int interiorCapacity(int keyLength);

std::string encodeNode(const Node &n, int keyLength, char trail); // 512 bytes
// Turns `page`, encodeNode's bytes of a leaf before `removed` of its entries at `index` gave way
// to `added` others, into the encoding of the leaf `n` is now (the same bytes encodeNode gives),
// moving the bytes of the other entries instead of encoding them again. False, with the page
// as it was, when that cannot be done: the entries' field widths changed, the leaf's sizes are
// not kept (Node::comps), or the page does not hold what the counts say.
bool patchLeafPage(std::string &page, const Node &n, int keyLength, size_t index, size_t removed,
                   size_t added);
Node decodeNode(std::string_view page, int keyLength, char trail);

// Offset of a page must be a page multiple inside the file.
inline bool validPageOffset(uint64_t offset, uint64_t fileSize)
{
    return offset % kPageSize == 0 && offset + kPageSize <= fileSize;
}

} // namespace xbase::cdx
