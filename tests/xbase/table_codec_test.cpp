// Field value codecs of the .dbf records and the .fpt memo file.
#include "table_testkit.h"

#include "xbase/dbf_format.h"
#include "xbase/error.h"
#include "xbase/memo_file.h"

#include <gtest/gtest.h>

using namespace xbase;
using tabletest::ScratchDir;

// The width counts the sign and the point, and rounding may add a digit: 999.995 with two decimals
// becomes "1000.00" and exactly fills its 7 places.
TEST(FieldCodec, NumbersAreRoundedHalfAwayFromZeroAndRightAligned)
{
    struct Case
    {
        double value;
        int width, decimals;
        const char *stored;
    } cases[] = {
        {17, 6, 0, "    17"},
        {1234.567, 15, 2, "        1234.57"},
        {-0.005, 15, 2, "          -0.01"},
        {1234.565, 10, 2, "   1234.57"}, // binary 1234.56499..., rounded as written
        {2.5, 3, 0, "  3"},
        {-2.5, 3, 0, " -3"},
        {0.001, 6, 2, "  0.00"}, // no "-0.00" either way
        {-0.001, 6, 2, "  0.00"},
        {999.995, 7, 2, "1000.00"},
        {0, 5, 0, "    0"},
        {123456789012.34, 15, 2, "123456789012.34"},
        {0.5, 1, 0, "1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatNumber(c.value, c.width, c.decimals), c.stored)
            << c.value << " N(" << c.width << "," << c.decimals << ")";
}

// The fit is judged after rounding: 99.995 would fit five places if cut short, but rounds to
// "100.00", which needs six. The sign takes a place too, so -100 does not fit three. Infinity is
// refused with the same code.
TEST(FieldCodec, NumberTooWideForItsFieldIsAnErrorNotAsterisks)
{
    struct Case
    {
        double value;
        int width, decimals;
    } cases[] = {{1000, 3, 0}, {-100, 3, 0}, {99.995, 5, 2}, {1e300, 20, 0}, {1.0 / 0.0, 10, 0}};
    for (const Case &c : cases) {
        try {
            // The result is dropped because only the throw matters; getting past this call is the
            // failure, and the loop still goes on to the other cases.
            formatNumber(c.value, c.width, c.decimals);
            ADD_FAILURE() << c.value << " fitted N(" << c.width << "," << c.decimals << ")";
        } catch (const Error &e) {
            EXPECT_EQ(e.code, ErrorCode::NumericOverflow);
        }
    }
}

// Reading skips leading blanks and stops at the first character that cannot continue the number:
// "1 234" gives 1 and "1.2.3" gives 1.2. Text with no number at its start gives 0 and no error, so
// a blank field and a stored zero read alike.
TEST(FieldCodec, NumbersReadWithValSemantics)
{
    struct Case
    {
        const char *text;
        double value;
    } cases[] = {{"    17", 17},
                 {"  12.5abc", 12.5},
                 {"1 234", 1},
                 {"", 0},
                 {"      ", 0},
                 {"-0.01", -0.01},
                 {"+3", 3},
                 {"abc", 0},
                 {".5", 0.5},
                 {"1.2.3", 1.2},
                 {"  -1234.57", -1234.57},
                 {"123456789012.34", 123456789012.34}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(parseNumber(c.text), c.value) << "'" << c.text << "'";
}

TEST(FieldCodec, DatesStoredAsYyyymmddAndEmptyAsBlanks)
{
    // Dates are held as day numbers, with 0 for an empty date. The two values checked here are
    // 8825 days apart: 24 years of 365 days, 6 leap days, and 59 days from 1 January to 29
    // February.
    int32_t d = julianDay(2024, 2, 29);
    EXPECT_EQ(d, 2460370);
    EXPECT_EQ(julianDay(2000, 1, 1), 2451545);
    EXPECT_EQ(formatDbfDate(d), "20240229");
    EXPECT_EQ(parseDbfDate("20240229"), d);
    EXPECT_EQ(formatDbfDate(0), "        ");
    struct Case
    {
        const char *text;
        bool valid;
    } stored[] = {{"        ", false}, {"20230229", false}, {"2024AB01", false},
                  {"20241301", false}, {"00000000", false}, {"19991231", true}};
    // Text that is no real date, such as 29 February 2023 or month 13, reads as the empty date and
    // does not throw.
    for (const Case &c : stored)
        EXPECT_EQ(parseDbfDate(c.text) != 0, c.valid) << c.text;
    EXPECT_EQ(parseDisplayDate("29.02.2024"), d);
    EXPECT_EQ(parseDisplayDate(" 29.02.2024 "), d);
    // A day the month lacks is refused, not carried over into March.
    EXPECT_EQ(parseDisplayDate("31.02.2005"), 0);
    EXPECT_EQ(formatDisplayDate(d), "29.02.2024");
    // The empty display date keeps its points and its ten places, unlike the stored form, which is
    // all blanks.
    EXPECT_EQ(formatDisplayDate(0), "  .  .    ");
}

TEST(FieldCodec, LogicalsAndMemoReferences)
{
    for (char c : std::string("TtYy"))
        EXPECT_TRUE(parseLogical(c)) << c;
    for (char c : std::string("FfNn? "))
        EXPECT_FALSE(parseLogical(c)) << c;
    EXPECT_EQ(formatMemoBlock(12, 10), "        12");
    // Block 0 means "no memo" and is stored as blanks, not as a digit; blanks read back as 0
    // below.
    EXPECT_EQ(formatMemoBlock(0, 10), "          ");
    EXPECT_EQ(parseMemoBlock("        12"), 12);
    EXPECT_EQ(parseMemoBlock("          "), 0);
    // -1 marks a malformed reference and so stays distinct from 0, the empty one.
    EXPECT_EQ(parseMemoBlock("12        "), -1); // left-aligned digits are not a reference
    EXPECT_EQ(parseMemoBlock("     1x   "), -1);
    // The largest 32-bit block number fills all ten places. The parsed result must be wider than
    // 32 bits, or this value would turn into -1 and look malformed.
    EXPECT_EQ(parseMemoBlock(formatMemoBlock(0xFFFFFFFFu, 10)), 0xFFFFFFFFLL);
}

// The check also completes the list it is given: names and types may come in lower case, and
// offsets and fixed lengths are filled in. Limits are tried from both sides for C, where 254 is
// accepted and 255 refused. N(5,4) is refused as well, and names differing only in case count as
// the same.
TEST(FieldCodec, FieldListsAreCheckedBeforeATableIsCreated)
{
    struct Case
    {
        std::vector<FieldInfo> fields;
        const char *message; // part of the message
    } bad[] = {
        {{{"1FAM", 'C', 0, 10, 0}}, "Invalid field name. Field names must begin with a letter"},
        {{{"_X", 'C', 0, 10, 0}}, "Invalid field name. Field names must begin with a letter"},
        {{{"ABCDEFGHIJK", 'C', 0, 10, 0}}, "длиннее 10"},
        {{{"A", 'C', 0, 0, 0}}, "длина"},
        {{{"A", 'C', 0, 255, 0}}, "длина"},
        {{{"A", 'N', 0, 21, 0}}, "длина"},
        {{{"A", 'N', 0, 5, 4}}, "длина"},
        {{{"A", 'X', 0, 5, 0}}, "тип"},
        {{{"A", 'C', 0, 5, 0}, {"a", 'N', 0, 5, 0}}, "дважды"},
        {{}, "поля"},
    };
    // Not const, because checkFieldDefinitions() may change the list it checks.
    for (auto &c : bad) {
        try {
            checkFieldDefinitions(c.fields);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const Error &e) {
            EXPECT_EQ(e.code, ErrorCode::BadValue);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    std::vector<FieldInfo> good = {
        {"fam", 'c', 0, 254, 0}, {"sm", 'N', 0, 15, 2}, {"d", 'D', 0, 0, 0}, {"m", 'M', 0, 0, 0}};
    checkFieldDefinitions(good);
    EXPECT_EQ(good[0].name, "FAM");
    // The deletion mark takes byte 0, so the first field starts at 1 and the second at 1 + 254.
    EXPECT_EQ(good[1].offset, 255);
    // D and M were given length 0; their lengths are fixed by the type, 8 for a date and 10 for a
    // memo reference.
    EXPECT_EQ(good[2].length, 8);
    EXPECT_EQ(good[3].offset, 1 + 254 + 15 + 8);
    EXPECT_EQ(good[3].length, 10);
}

TEST(MemoFile, ValuesOfEveryAwkwardSizeReadBackForEveryBlockSize)
{
    ScratchDir dir;
    for (uint32_t blockSize : {1u, 32u, 64u, 512u}) {
        std::string path = dir.file("m" + std::to_string(blockSize) + ".fpt");
        MemoFile::create(path, blockSize);
        MemoFile memo(path, false);
        EXPECT_EQ(memo.blockSize(), blockSize);
        std::vector<std::string> values;
        // Each memo is stored behind an 8-byte header. With 64-byte blocks, 56 bytes of text fill
        // one block exactly and 57 spill into a second. Blocks too small for this use sizes 1 and
        // 2 instead, and the last value spans many blocks.
        for (size_t size : {size_t(1), size_t(blockSize > 8 ? blockSize - 8 : 1),
                            size_t(blockSize > 7 ? blockSize - 7 : 2), size_t(100 * 1024)}) {
            std::string v(size, 'x');
            for (size_t i = 0; i < size; ++i)
                v[i] = char((i * 7) % 256); // includes 0x00 and 0x1A bytes
            values.push_back(v);
        }
        std::vector<uint32_t> blocks;
        for (const std::string &v : values)
            blocks.push_back(memo.append(v));
        for (size_t i = 1; i < blocks.size(); ++i)
            EXPECT_GT(blocks[i], blocks[i - 1]);
        EXPECT_GE(uint64_t(blocks[0]) * blockSize, 512u); // never inside the header
        // Read back through a second object while the writer is still open, so the values must
        // come from the file and not from the writer's memory.
        MemoFile again(path, true);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(again.read(blocks[i]), values[i]) << "block size " << blockSize;
    }
}

TEST(MemoFile, AnAppendNeverOverwritesWhatIsAlreadyThere)
{
    ScratchDir dir;
    std::string path = dir.file("m.fpt");
    MemoFile::create(path);
    MemoFile memo(path, false);
    uint32_t first = memo.append("first value");
    // A crash after a memo was written but before the header pointer moved on: the pointer
    // lags behind the end of the file. The next append must still go after the written value.
    std::string bytes = tabletest::readAll(path);
    // An .fpt header opens with the next free block as a big-endian number, so byte 3 is its
    // lowest byte and taking one off moves the pointer back a block.
    bytes[3] = char(bytes[3] - 1);
    tabletest::writeAll(path, bytes);
    MemoFile reopened(path, false);
    uint32_t second = reopened.append("second");
    // Had the append gone by the header alone, it would have started inside the first value's
    // blocks.
    EXPECT_GT(second, first);
    EXPECT_EQ(reopened.read(first), "first value");
    EXPECT_EQ(reopened.read(second), "second");
}
