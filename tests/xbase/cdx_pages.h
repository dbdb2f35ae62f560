// Where things lie in a .cdx file, for tests that change a byte at a named place: the tag
// directory, each tag's header, its interior nodes and its leaves in chain order.
#pragma once

#include "xbase/cdx_format.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cdxpages {

using namespace xbase::cdx;

inline uint32_t le32(const std::string &b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

inline void putLe32(std::string &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = char(v >> (8 * i));
}

inline void putBe32(std::string &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = char(v >> (8 * (3 - i)));
}

struct TagPages
{
    uint32_t header = 0; // offset of the tag header
    int keyLength = 0;
    std::vector<uint32_t> interior; // interior nodes, top down, left to right
    std::vector<uint32_t> leaves;   // in chain order
};

struct Layout
{
    uint32_t directoryRoot = 0;
    std::map<std::string, TagPages> tags; // by tag name
};

inline Node nodeAt(const std::string &file, uint32_t offset, int keyLength)
{
    return decodeNode(std::string_view(file).substr(offset, kPageSize), keyLength, ' ');
}

// Reads a sound file's layout (directory of one leaf, character keys).
inline Layout layoutOf(const std::string &file)
{
    Layout l;
    l.directoryRoot = le32(file, 0);
    Node dir = nodeAt(file, l.directoryRoot, kTagNameLength);
    for (size_t i = 0; i < dir.size(); ++i) {
        std::string name(dir.key(i, kTagNameLength));
        name.erase(name.find_last_not_of(' ') + 1);
        TagPages t;
        t.header = dir.recnos[i];
        TagHeader h = decodeTagHeader(std::string_view(file).substr(t.header, kHeaderSize));
        t.keyLength = h.keyLength;
        std::vector<uint32_t> level{h.root};
        for (;;) {
            Node first = nodeAt(file, level.front(), t.keyLength);
            if (first.leaf()) {
                t.leaves = level;
                break;
            }
            std::vector<uint32_t> below;
            for (uint32_t off : level) {
                t.interior.push_back(off);
                Node n = nodeAt(file, off, t.keyLength);
                below.insert(below.end(), n.children.begin(), n.children.end());
            }
            level = below;
        }
        l.tags[name] = t;
    }
    return l;
}

// Offset, inside an interior page, of the child pointer of entry `i`.
inline size_t childPointerAt(int keyLength, size_t i)
{
    return size_t(kInteriorHeaderSize) + i * size_t(keyLength + 8) + size_t(keyLength) + 4;
}

} // namespace cdxpages
