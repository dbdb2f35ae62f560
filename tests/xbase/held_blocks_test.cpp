// The blocks of a table file kept under a read hold: rows inside a block and across two, the
// file's end, a file that grows, blocks dropped and read again, more blocks than are kept.
#include "table_testkit.h"

#include "xbase/file_io.h"
#include "xbase/held_blocks.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace xbase;
using tabletest::ScratchDir;

namespace {

constexpr uint64_t kBlock = HeldBlocks::kBlockBytes;

// Bytes that differ from block to block and from one writing to the next.
std::string pattern(uint64_t from, size_t length, int writing)
{
    std::string s(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        const uint64_t at = from + i;
        s[i] = char((at * 7 + at / 251 + uint64_t(writing) * 13) & 0xff);
    }
    return s;
}

struct Step
{
    enum Op
    {
        Read,    // the bytes at offset, length: as the file holds them, or none (`past` the end)
        Grow,    // the file grows to `offset` bytes
        Rewrite, // the file's bytes at offset, length change
        Drop     // the holds end
    } op;
    uint64_t offset = 0;
    size_t length = 0;
    bool past = false;
};

struct Case
{
    const char *name;
    uint64_t size;
    std::vector<Step> steps;
};

std::vector<Step> everyBlockThenTheFirst(size_t blocks)
{
    std::vector<Step> steps;
    for (size_t b = 0; b < blocks; ++b)
        steps.push_back({Step::Read, b * kBlock + 40, 200});
    steps.push_back({Step::Read, 40, 200});
    steps.push_back({Step::Read, 3 * kBlock - 60, 200}); // across, both blocks evicted before
    return steps;
}

} // namespace

TEST(HeldBlocks, GiveTheFileBytesAtEveryPlace)
{
    const size_t many = HeldBlocks::kBlocks + 8;
    const std::vector<Case> cases = {
        {"rows inside one block", 3 * kBlock, {{Step::Read, 100, 300}, {Step::Read, 1000, 300}}},
        {"rows across block boundaries",
         3 * kBlock,
         {{Step::Read, kBlock - 100, 300},
          {Step::Read, 2 * kBlock - 1, 300},
          {Step::Read, kBlock - 1, 2}}},
        {"the file's end, then the file grows",
         70000,
         {{Step::Read, 69800, 200},
          {Step::Read, 69900, 200, true},
          {Step::Grow, 140000},
          {Step::Read, 69900, 200},
          {Step::Read, 2 * kBlock - 50, 300}}},
        {"a row across a boundary at the file's end",
         kBlock + 50,
         {{Step::Read, kBlock - 100, 150},
          {Step::Read, kBlock - 100, 300, true},
          {Step::Grow, kBlock + 400},
          {Step::Read, kBlock - 100, 300}}},
        {"blocks dropped at the hold's end are read again",
         2 * kBlock,
         {{Step::Read, 0, 300},
          {Step::Read, kBlock - 100, 300},
          {Step::Rewrite, 0, 300},
          {Step::Rewrite, kBlock - 50, 100},
          {Step::Drop},
          {Step::Read, 0, 300},
          {Step::Read, kBlock - 100, 300}}},
        {"more blocks than are kept", many * kBlock, everyBlockThenTheFirst(many)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = dir.file("T.DBF");
        std::string model = pattern(0, size_t(c.size), 0);
        File file(path, File::Mode::Create);
        file.writeAt(0, model.data(), model.size());
        HeldBlocks blocks;
        int writing = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step &s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            switch (s.op) {
            case Step::Read: {
                const char *p = blocks.bytes(file, s.offset, s.length);
                if (s.past) {
                    EXPECT_EQ(p, nullptr);
                } else {
                    ASSERT_NE(p, nullptr);
                    EXPECT_EQ(std::string(p, s.length), model.substr(size_t(s.offset), s.length));
                }
                break;
            }
            case Step::Grow: {
                const std::string more = pattern(model.size(), size_t(s.offset) - model.size(), 0);
                file.writeAt(model.size(), more.data(), more.size());
                model += more;
                break;
            }
            case Step::Rewrite: {
                const std::string bytes = pattern(s.offset, s.length, ++writing);
                file.writeAt(s.offset, bytes.data(), bytes.size());
                model.replace(size_t(s.offset), s.length, bytes);
                break;
            }
            case Step::Drop:
                blocks.drop();
                EXPECT_TRUE(blocks.empty());
                break;
            }
        }
    }
}

// A walk in an order unrelated to the file's asks for a row here and a row there: blocks that
// serve too few rows for what their reads cost give way to reads of each row alone, for the
// rest of the hold. Rows are the file's bytes either way.
TEST(HeldBlocks, ReadRowsAloneOnceBlocksServeTooFewOfThem)
{
    constexpr size_t kRow = 200;
    const size_t blocks = 3 * HeldBlocks::kJudgedAfter;
    struct Case
    {
        const char *name;
        size_t rowsPerBlock; // rows asked for in each block, one block after another
        bool alone;          // rows are read alone at the end
    } cases[] = {
        {"every row, one after another", kBlock / kRow, false},
        {"as many rows a block as pay for it", HeldBlocks::kRowsToPay, false},
        {"fewer rows a block", HeldBlocks::kRowsToPay - 1, true},
        {"a row a block", 1, true},
    };
    ScratchDir dir;
    const std::string path = dir.file("T.DBF");
    const std::string model = pattern(0, blocks * kBlock, 0);
    File file(path, File::Mode::Create);
    file.writeAt(0, model.data(), model.size());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeldBlocks held;
        // Blocks far apart, so that none is asked for twice.
        for (size_t b = 0; b < blocks; ++b)
            for (size_t r = 0; r < c.rowsPerBlock; ++r) {
                const uint64_t at = (b * 7 % blocks) * kBlock + r * kRow + 10;
                const char *p = held.bytes(file, at, kRow);
                ASSERT_NE(p, nullptr);
                ASSERT_EQ(std::string(p, kRow), model.substr(size_t(at), kRow));
            }
        EXPECT_EQ(held.readingAlone(), c.alone);
        EXPECT_EQ(held.bytes(file, model.size() - 100, kRow), nullptr); // past the end
        held.drop();
        EXPECT_FALSE(held.readingAlone());
    }
}
