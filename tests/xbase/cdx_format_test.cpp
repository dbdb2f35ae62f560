#include "xbase/cdx_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace xbase::cdx;

namespace {

int sign(double v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}
int sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

int cmpKeys(const std::string &a, const std::string &b)
{
    return sign(std::memcmp(a.data(), b.data(), std::min(a.size(), b.size())));
}

Node leafOf(const std::vector<std::string> &keys, const std::vector<uint32_t> &recnos)
{
    Node n;
    n.attr = kAttrLeaf | kAttrRoot;
    for (const std::string &k : keys)
        n.keys += k;
    n.recnos = recnos;
    return n;
}

uint32_t le32(const std::string &b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

} // namespace

TEST(CdxKeyEncoding, ByteOrderFollowsNumericOrder)
{
    const double denorm = std::numeric_limits<double>::denorm_min();
    std::vector<double> values = {
        0.0,  -0.0, denorm, -denorm, 1e300,   -1e300,  -1e-300, 1e-300,          1.0,
        -1.0, 0.5,  -0.5,   2451545, 2451546, 1234.57, -0.01,   999999999999.99, -99999999999.99};
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> dist(-1e6, 1e6);
    for (int i = 0; i < 200; ++i)
        values.push_back(dist(rng));
    for (double a : values)
        for (double b : values)
            ASSERT_EQ(cmpKeys(encodeNumberKey(a), encodeNumberKey(b)), sign(a - b))
                << a << " vs " << b;
    for (double v : values)
        EXPECT_EQ(decodeNumberKey(encodeNumberKey(v)), v == 0 ? 0.0 : v);
    EXPECT_EQ(encodeNumberKey(-0.0), encodeNumberKey(0.0));
}

TEST(CdxKeyEncoding, DatesLogicalsAndPaddedText)
{
    // The empty date (0) sorts before every real day.
    EXPECT_LT(cmpKeys(encodeDateKey(0), encodeDateKey(2451545)), 0);
    EXPECT_LT(cmpKeys(encodeDateKey(2451545), encodeDateKey(2451546)), 0);
    EXPECT_EQ(encodeDateKey(2451545), encodeNumberKey(2451545.0));
    EXPECT_LT(cmpKeys(encodeLogicalKey(false), encodeLogicalKey(true)), 0);
    EXPECT_EQ(padCharKey("AB", 5), "AB   ");
    EXPECT_EQ(padCharKey("ABCDEFG", 5), "ABCDE");
    EXPECT_EQ(padCharKey("", 3), "   ");
}

// Encode then decode must give back the same keys and record numbers for every key length
// the tags use, whatever the compression does with them.
TEST(CdxLeafCodec, RoundTripAcrossKeyLengthsAndShapes)
{
    std::mt19937 rng(11);
    for (int keyLength : {1, 6, 10, 24, 50, 240}) {
        struct Shape
        {
            const char *name;
            std::function<std::string(int)> key;
        } shapes[] = {
            {"random",
             [&](int) {
                 std::string k(keyLength, ' ');
                 int used = int(rng() % (keyLength + 1));
                 for (int i = 0; i < used; ++i)
                     k[i] = char(0x21 + rng() % 200);
                 return k;
             }},
            {"all equal", [&](int) { return std::string(keyLength, 'Q'); }},
            {"all blank", [&](int) { return std::string(keyLength, ' '); }},
            {"last byte differs",
             [&](int i) {
                 std::string k(keyLength, 'A');
                 k.back() = char('A' + i % 50);
                 return k;
             }},
        };
        for (auto &shape : shapes) {
            std::vector<std::string> keys;
            std::vector<uint32_t> recnos;
            Node n = leafOf({}, {});
            for (int i = 0; i < 400; ++i) {
                std::string k = shape.key(i);
                Node probe = n;
                probe.keys += k;
                probe.recnos.push_back(uint32_t(1 + rng() % 100000));
                if (leafBytesNeeded(probe, keyLength, ' ', 0, probe.size()) > kLeafSpace)
                    break;
                n = probe;
            }
            std::string page = encodeNode(n, keyLength, ' ');
            ASSERT_EQ(page.size(), kPageSize);
            Node back = decodeNode(page, keyLength, ' ');
            EXPECT_EQ(back.keys, n.keys) << keyLength << " " << shape.name;
            EXPECT_EQ(back.recnos, n.recnos) << keyLength << " " << shape.name;
            EXPECT_EQ(back.attr, n.attr);
            int freeBytes = uint8_t(page[12]) | uint8_t(page[13]) << 8;
            EXPECT_EQ(freeBytes, kLeafSpace - leafBytesNeeded(n, keyLength, ' ', 0, n.size()));
            // The free gap between the entries and the keys is zeros, and a leaf whose sizes
            // the tree keeps encodes to the same bytes as one measured afresh.
            const size_t gapAt = kLeafHeaderSize + n.size() * size_t(uint8_t(page[23]));
            EXPECT_EQ(page.substr(gapAt, size_t(freeBytes)), std::string(size_t(freeBytes), '\0'))
                << keyLength << " " << shape.name;
            Node kept = n;
            measureLeaf(kept, keyLength, ' ');
            EXPECT_EQ(encodeNode(kept, keyLength, ' '), page) << keyLength << " " << shape.name;
        }
    }
}

// A page patched after an entry came or went is byte for byte the page the leaf encodes to:
// at the front, in the middle and at the end, with the next entry's compression changing, down
// to an empty leaf. A change of the record field's width is refused and leaves the page alone.
TEST(CdxLeafCodec, PatchedPageIsTheEncodedLeaf)
{
    const int kl = 12;
    auto key = [&](const char *k) { return padCharKey(k, kl); };
    const std::vector<std::string> keys = {key("ALPHA"),   key("ALPHABET"), key("BETA"),
                                           key("BETAMAX"), key("GAMMA"),    key("GAMMA")};
    const std::vector<uint32_t> recnos = {5, 9, 2, 40, 7, 8};
    struct Case
    {
        const char *name;
        bool insert;
        size_t index;
        const char *key; // inserted
        uint32_t recno;
        bool patched;
    } cases[] = {
        {"insert first", true, 0, "AAA", 3, true},
        {"insert sharing the next one's prefix", true, 1, "ALPHAB", 11, true},
        {"insert in the middle", true, 3, "BETAM", 12, true},
        {"insert last", true, 6, "ZETA", 13, true},
        {"insert a blank key", true, 0, "", 14, true},
        {"insert a record number of a wider field", true, 2, "ALPHAC", 300000, false},
        {"remove first", false, 0, "", 0, true},
        {"remove before an entry that shared its prefix", false, 2, "", 0, true},
        {"remove a duplicate", false, 4, "", 0, true},
        {"remove last", false, 5, "", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Node n = leafOf(keys, recnos);
        measureLeaf(n, kl, ' ');
        const std::string before = encodeNode(n, kl, ' ');
        if (c.insert) {
            n.keys.insert(c.index * kl, key(c.key));
            n.recnos.insert(n.recnos.begin() + long(c.index), c.recno);
        } else {
            n.keys.erase(c.index * kl, kl);
            n.recnos.erase(n.recnos.begin() + long(c.index));
        }
        measureLeaf(n, kl, ' ');
        const bool next = c.insert ? c.index + 1 < n.size() : c.index < n.size();
        const size_t removed = c.insert ? next : 1 + next, added = c.insert ? 1 + next : next;
        std::string page = before;
        EXPECT_EQ(patchLeafPage(page, n, kl, c.index, removed, added), c.patched);
        EXPECT_EQ(page, c.patched ? encodeNode(n, kl, ' ') : before);
    }
    // Entries removed one by one from the front down to none.
    Node n = leafOf(keys, recnos);
    measureLeaf(n, kl, ' ');
    std::string page = encodeNode(n, kl, ' ');
    while (n.size() > 0) {
        n.keys.erase(0, kl);
        n.recnos.erase(n.recnos.begin());
        measureLeaf(n, kl, ' ');
        ASSERT_TRUE(patchLeafPage(page, n, kl, 0, n.size() ? 2 : 1, n.size() ? 1 : 0));
        EXPECT_EQ(page, encodeNode(n, kl, ' ')) << n.size();
    }
}

TEST(CdxLeafCodec, NodeFilledToTheLastByte)
{
    // 160 entries of 3 bytes and 8 stored key bytes: exactly the 488 bytes of a leaf.
    std::vector<std::string> keys = {"ABCDEFGH  "};
    keys.resize(160, std::string(10, ' '));
    std::vector<uint32_t> recnos(160);
    for (uint32_t i = 0; i < 160; ++i)
        recnos[i] = i + 1;
    Node n = leafOf(keys, recnos);
    ASSERT_EQ(leafBytesNeeded(n, 10, ' ', 0, n.size()), kLeafSpace);
    std::string page = encodeNode(n, 10, ' ');
    EXPECT_EQ(page[12], 0);
    EXPECT_EQ(page[13], 0);
    Node back = decodeNode(page, 10, ' ');
    EXPECT_EQ(back.keys, n.keys);
    EXPECT_EQ(back.recnos, n.recnos);
    n.keys += std::string(10, ' ');
    n.recnos.push_back(161);
    EXPECT_THROW(encodeNode(n, 10, ' '), FormatError);
}

// The record field grows by a byte as soon as one record number passes its mask.
TEST(CdxLeafCodec, RecordNumberWidthGrows)
{
    struct Case
    {
        int keyLength;
        uint32_t recno;
        int reqByte;
        int recBits;
    } cases[] = {
        {6, 262143, 3, 18}, {6, 262144, 4, 26}, {24, 16383, 3, 14},      {24, 16384, 4, 22},
        {50, 4095, 3, 12},  {50, 4096, 4, 20},  {10, 65535, 3, 16},      {10, 65536, 4, 24},
        {240, 255, 3, 8},   {240, 256, 4, 16},  {240, 100000000, 6, 32},
    };
    for (const Case &c : cases) {
        Node n = leafOf({padCharKey("K", c.keyLength), padCharKey("L", c.keyLength)}, {1, c.recno});
        std::string page = encodeNode(n, c.keyLength, ' ');
        EXPECT_EQ(page[23], c.reqByte) << c.keyLength << " " << c.recno;
        EXPECT_EQ(page[20], c.recBits) << c.keyLength << " " << c.recno;
        Node back = decodeNode(page, c.keyLength, ' ');
        EXPECT_EQ(back.recnos, n.recnos);
        EXPECT_EQ(back.keys, n.keys);
    }
}

TEST(CdxLeafCodec, DamagedPagesAreRefused)
{
    Node n = leafOf({"AAAAAA", "AAAAAB"}, {1, 2});
    std::string good = encodeNode(n, 6, ' ');
    struct Case
    {
        const char *name;
        std::function<void(std::string &)> spoil;
    } cases[] = {
        {"mask disagrees with its bit count", [](std::string &p) { p[18] = 0x3F; }},
        {"more keys than fit",
         [](std::string &p) {
             p[2] = char(0xFF);
             p[3] = 0x01;
         }},
        {"zero bytes per entry", [](std::string &p) { p[23] = 0; }},
        {"key bytes run into the entries",
         [](std::string &p) {
             p[2] = char(160); // 160 entries of 3 bytes leave no room for six key bytes each
         }},
        {"unknown attribute", [](std::string &p) { p[0] = 9; }},
    };
    for (auto &c : cases) {
        std::string bad = good;
        c.spoil(bad);
        EXPECT_THROW(decodeNode(bad, 6, ' '), FormatError) << c.name;
    }
}

TEST(CdxInteriorCodec, BigEndianFieldsAndCapacity)
{
    for (int keyLength : {6, 10, 24, 50, 240}) {
        int cap = interiorCapacity(keyLength);
        EXPECT_EQ(cap, 500 / (keyLength + 8));
        Node n;
        n.attr = kAttrRoot;
        for (int i = 0; i < cap; ++i) {
            n.keys += std::string(keyLength, char('a' + i % 26));
            n.recnos.push_back(0x01020304u + i);
            n.children.push_back(0x00000400u + 512u * i);
        }
        std::string page = encodeNode(n, keyLength, ' ');
        // First entry: key, then record number and child, most significant byte first.
        size_t at = 12 + keyLength;
        EXPECT_EQ(std::string(page.substr(at, 8)),
                  std::string("\x01\x02\x03\x04\x00\x00\x04\x00", 8));
        Node back = decodeNode(page, keyLength, ' ');
        EXPECT_EQ(back.keys, n.keys);
        EXPECT_EQ(back.recnos, n.recnos);
        EXPECT_EQ(back.children, n.children);
        n.keys += std::string(keyLength, 'z');
        n.recnos.push_back(1);
        n.children.push_back(1024);
        EXPECT_THROW(encodeNode(n, keyLength, ' '), FormatError) << keyLength;
    }
}

TEST(CdxTagHeader, RoundTripWithDescendingFlagAndExpression)
{
    TagHeader h;
    h.root = 0x1400;
    h.freeList = 0;
    h.counter = 0x01020304;
    h.keyLength = 24;
    h.descending = true;
    h.keyExpression = "str(TN,6)+str(VOP,3)+str(NP,5)+NUMDOC";
    std::string b = encodeTagHeader(h);
    ASSERT_EQ(b.size(), kHeaderSize);
    EXPECT_EQ(le32(b, 0), 0x1400u);
    EXPECT_EQ(std::string(b.substr(8, 4)), std::string("\x01\x02\x03\x04", 4)); // big-endian
    EXPECT_EQ(b[502], 1);
    TagHeader back = decodeTagHeader(b);
    EXPECT_EQ(back.root, h.root);
    EXPECT_EQ(back.counter, h.counter);
    EXPECT_EQ(back.keyLength, 24);
    EXPECT_TRUE(back.descending);
    EXPECT_EQ(back.keyExpression, h.keyExpression);
    EXPECT_EQ(back.forExpression, "");

    for (uint16_t bad : {uint16_t(0), uint16_t(241), uint16_t(300)}) {
        std::string spoilt = b;
        spoilt[12] = char(bad & 0xFF);
        spoilt[13] = char(bad >> 8);
        EXPECT_THROW(decodeTagHeader(spoilt), FormatError) << bad;
    }
}
