// Damaged files and writers that died half way: each case builds a small table, changes the
// bytes at one named place (or stops a writer at one named step) and expects the sound outcome:
// a typed error or the file repaired, within seconds, never a hang and never a wrong answer.
#include "bounded_run.h"
#include "cdx_pages.h"
#include "cdx_testkit.h"

#include "xbase/cdx_opener.h"
#include "xbase/file_io.h"
#include "xbase/table.h"

#include <csignal>
#include <filesystem>
#include <functional>

using namespace cdxtest;
using boundedrun::errorAnswer;

namespace {

// A ZARVX-shaped table with its six tags, enough rows for many leaves per tag.
struct Zarvx
{
    TempDir dir;
    std::string path = dir.file("ZARVX");
    Environment env;

    explicit Zarvx(uint32_t rows = 1500)
    {
        env.createTable(path + ".dbf", zarvxFields());
        OpenOptions o;
        o.path = path;
        o.exclusive = true;
        auto t = env.open(o);
        std::mt19937 rng(5);
        MemTable shape(zarvxFields());
        for (uint32_t i = 0; i < rows; ++i) {
            t->append();
            std::string row = zarvxRow(shape, rng, i);
            t->setRaw(t->fieldIndex("TN"), row.substr(shape.fields()[3].offset, 6));
            t->setRaw(t->fieldIndex("VOP"), row.substr(shape.fields()[2].offset, 3));
            t->setRaw(t->fieldIndex("FIO"), row.substr(shape.fields()[4].offset, 50));
            t->post();
        }
        for (const auto &[name, expr] : zarvxTags())
            t->createTag(name, expr);
    }
    std::unique_ptr<Table> open(bool exclusive = false)
    {
        OpenOptions o;
        o.path = path;
        o.exclusive = exclusive;
        return env.open(o);
    }
    std::string cdx() const { return path + ".cdx"; }
};

// Walks the whole tag forward with skip, counts it, seeks, and walks back: the answer is what
// a sound tag gives, or the error the walk ran into.
std::string walkEveryWay(Zarvx &z, const char *tag)
{
    auto t = z.open();
    t->setOrder(tag);
    uint32_t steps = 0;
    for (t->goTop(); !t->eof(); t->skip())
        ++steps;
    uint32_t counted = t->countRows();
    t->seek("   700");
    uint32_t back = 0;
    for (t->goBottom(); !t->bof(); t->skip(-1))
        ++back;
    return std::to_string(steps) + " " + std::to_string(counted) + " " + std::to_string(back);
}

} // namespace

// A sibling link or a child pointer that leads back to a page met before makes every walk,
// count and seek stop with index damage (the data module then rebuilds the index).
TEST(IndexCycles, EveryTraversalStopsWithIndexDamage)
{
    struct Case
    {
        const char *place;
        std::function<void(std::string &file, const cdxpages::TagPages &tag)> damage;
    };
    const Case cases[] = {
        {"a leaf's right link points back to the first leaf",
         [](std::string &f, const cdxpages::TagPages &t) {
             cdxpages::putLe32(f, t.leaves[t.leaves.size() / 2] + 8, t.leaves.front());
         }},
        {"the last leaf's right link points to the one before it",
         [](std::string &f, const cdxpages::TagPages &t) {
             cdxpages::putLe32(f, t.leaves.back() + 8, t.leaves[t.leaves.size() - 2]);
         }},
        {"a leaf's left link points forward to the last leaf",
         [](std::string &f, const cdxpages::TagPages &t) {
             cdxpages::putLe32(f, t.leaves[t.leaves.size() / 2] + 4, t.leaves.back());
         }},
        {"a leaf links to itself",
         [](std::string &f, const cdxpages::TagPages &t) {
             cdxpages::putLe32(f, t.leaves[1] + 8, t.leaves[1]);
         }},
        {"an interior node's child is the node itself",
         [](std::string &f, const cdxpages::TagPages &t) {
             uint32_t root = t.interior.front();
             for (size_t i = 0; i < 3; ++i)
                 cdxpages::putBe32(f, root + cdxpages::childPointerAt(t.keyLength, i), root);
         }},
    };
    Zarvx z;
    {
        auto sound = boundedrun::run([&] { return walkEveryWay(z, "ZAR_1"); });
        ASSERT_TRUE(sound.finished);
        ASSERT_EQ(sound.answer, "1500 1500 1500");
    }
    const std::string original = readAll(z.cdx());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.place);
        std::string file = original;
        cdxpages::Layout l = cdxpages::layoutOf(file);
        c.damage(file, l.tags.at("ZAR_1"));
        writeAll(z.cdx(), file);
        auto outcome = boundedrun::run([&] { return walkEveryWay(z, "ZAR_1"); });
        ASSERT_TRUE(outcome.finished) << "the walk did not stop";
        EXPECT_EQ(outcome.answer, errorAnswer(ErrorCode::CorruptIndex));
        // The index's own key count (a forward walk) and check stop too.
        auto counted = boundedrun::run([&] {
            auto index = CdxIndex::open(z.cdx(), {});
            return std::to_string(index->countKeys(0));
        });
        ASSERT_TRUE(counted.finished);
        EXPECT_TRUE(counted.answer == "1500" || counted.answer.substr(0, 5) == "error")
            << counted.answer;
        auto checked = boundedrun::run([&] {
            auto index = CdxIndex::open(z.cdx(), {});
            return std::to_string(index->check().size());
        });
        ASSERT_TRUE(checked.finished);
        EXPECT_NE(checked.answer, "0");
    }
}

// A shared append stopped between reserving its record and posting it (the writer died) leaves
// a deleted blank row whose keys every tag holds, as a cancelled append does; a post after the
// reservation turns it into the live row.
TEST(KilledAppend, LeavesADeletedBlankRowWithItsKeys)
{
    Zarvx z(40);
    auto died = boundedrun::run([&] {
        Environment env;
        OpenOptions o;
        o.path = z.path;
        auto t = env.open(o);
        t->append();
        t->setText(t->fieldIndex("FIO"), "не дописан");
        ::_exit(0); // no post, no close: as if killed
        return std::string();
    });
    ASSERT_TRUE(died.finished);
    auto t = z.open();
    ASSERT_EQ(t->recCount(), 41u);
    t->goTo(41);
    EXPECT_TRUE(t->isDeleted());
    EXPECT_EQ(t->text(t->fieldIndex("FIO")), std::string(50, ' '));
    t->close();

    auto index = CdxIndex::open(z.cdx(), {});
    for (int tag = 0; tag < 6; ++tag)
        EXPECT_EQ(index->countKeys(tag), 41u) << zarvxTags()[size_t(tag)].first;

    // The next append posts normally over a reservation of its own.
    auto again = z.open();
    again->append();
    again->setNumber(again->fieldIndex("TN"), 777);
    again->post();
    again->setOrder("ZAR_1");
    EXPECT_TRUE(again->seek("   777"));
    EXPECT_EQ(again->recno(), 42u);
    EXPECT_FALSE(again->isDeleted());
}

namespace {

// A table with a memo field and three memos, and where its .fpt header lies.
struct MemoTable
{
    TempDir dir;
    std::string path = dir.file("NOTES");
    Environment env;

    MemoTable()
    {
        env.createTable(path + ".dbf", {{"NAME", 'C', 0, 10, 0}, {"NOTE", 'M', 0, 10, 0}});
        auto t = open();
        for (const char *text : {"первая", "вторая", "третья"}) {
            t->append();
            t->setText(0, text);
            t->setText(1, std::string(text) + " заметка");
            t->post();
        }
    }
    std::unique_ptr<Table> open()
    {
        OpenOptions o;
        o.path = path;
        return env.open(o);
    }
    std::string fpt() const { return path + ".fpt"; }
    void patch(size_t at, std::string_view bytes)
    {
        std::string f = readAll(fpt());
        f.replace(at, bytes.size(), bytes);
        writeAll(fpt(), f);
    }
};

} // namespace

// The next free block of a memo file is taken from the file's size: a pointer beyond the end
// (or into the header) neither grows the file nor overwrites a memo.
TEST(MemoHeader, NextFreeBlockComesFromTheFileSize)
{
    for (std::string_view next : {std::string_view("\x00\x10\x00\x00", 4), std::string_view("    "),
                                  std::string_view("\x00\x00\x00\x01", 4)}) {
        MemoTable m;
        const uint64_t before = std::filesystem::file_size(m.fpt());
        m.patch(0, next);
        auto t = m.open();
        t->goTo(2);
        t->edit();
        t->setText(1, "новая заметка");
        t->post();
        EXPECT_LE(std::filesystem::file_size(m.fpt()), before + 128);
        std::vector<std::string> memos;
        for (t->goTop(); !t->eof(); t->skip())
            memos.push_back(t->memoText(1));
        EXPECT_EQ(memos,
                  (std::vector<std::string>{"первая заметка", "новая заметка", "третья заметка"}));
    }
}

// A block size no writer chooses, or a memo longer than the file, is damage with a clear
// message, found before anything big is allocated.
TEST(MemoHeader, BadBlockSizeOrLengthIsDamage)
{
    for (std::string_view size : {std::string_view("\0\0\0\0", 4), std::string_view("    "),
                                  std::string_view("\0\x01\0\0", 4)}) {
        MemoTable m;
        m.patch(4, size);
        try {
            m.open();
            ADD_FAILURE() << "a bad block size was trusted";
        } catch (const Error &e) {
            EXPECT_EQ(e.code, ErrorCode::CorruptMemo);
            EXPECT_NE(std::string(e.what()).find("размер блока"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(m.fpt()), std::string::npos) << e.what();
        }
    }
    MemoTable m;
    m.patch(512 + 4, "\x7f\xff\xff\xff"); // the length of the first memo
    auto outcome = boundedrun::run([&] {
        auto t = m.open();
        t->goTo(1);
        return t->memoText(1);
    });
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.answer, errorAnswer(ErrorCode::CorruptMemo));
}

// A key expression in a tag header that no longer compiles, or a key length other than the one
// its expression gives (keys would be read and written past their end), is index damage (to be
// rebuilt), not a bad expression that stops the table from opening.
TEST(TagHeaderDamage, AnExpressionThatNoLongerCompilesIsIndexDamage)
{
    struct Case
    {
        const char *what;
        std::function<void(std::string &file, uint32_t header)> damage;
    } cases[] = {
        {"an expression that no longer compiles",
         [](std::string &f, uint32_t header) {
             ASSERT_EQ(f.substr(header + 512, 4), "str(");
             f[header + 512 + 3] = '#';
         }},
        {"a key length the expression does not give",
         [](std::string &f, uint32_t header) {
             ASSERT_EQ(uint8_t(f[header + 12]), 9u); // str(VOP,3)+str(TN,6), little-endian
             f[header + 12] = char(145);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Zarvx z(50);
        std::string file = readAll(z.cdx());
        cdxpages::Layout l = cdxpages::layoutOf(file);
        c.damage(file, l.tags.at("ZAR_4").header);
        writeAll(z.cdx(), file);
        try {
            z.open();
            ADD_FAILURE() << "the damaged tag header was accepted";
        } catch (const Error &e) {
            EXPECT_TRUE(e.isIndexDamage()) << e.what();
            EXPECT_NE(std::string(e.what()).find("ZAR_4"), std::string::npos) << e.what();
        }
    }
}

// createTag refuses an expression its tag header could not keep as given.
TEST(TagHeaderDamage, UnstorableExpressionsAreRefusedByCreateTag)
{
    Zarvx z(5);
    auto t = z.open(true);
    for (std::string expr : {std::string("str(TN,6)\0+FIO", 15), std::string(300, ' ') + "FIO"}) {
        try {
            t->createTag("BAD", expr);
            ADD_FAILURE() << "stored an expression it cannot keep";
        } catch (const Error &e) {
            EXPECT_EQ(e.code, ErrorCode::BadExpression);
            EXPECT_EQ(std::string(e.what()).rfind("Invalid index expression [", 0), 0u) << e.what();
        }
    }
    t->close();
    EXPECT_EQ(z.open()->tagNames().size(), 6u) << "the table still opens with its tags";
}

namespace {

void putMark(const std::string &cdx)
{
    std::string f = readAll(cdx);
    f.replace(cdx::kUnfinishedMarkOffset, 4, cdx::kUnfinishedMark, 4);
    writeAll(cdx, f);
}

} // namespace

// A reindex writes a new file and renames it over the old one: a reindex killed while it
// builds any tag leaves the old file byte for byte, and a later reindex finishes the job.
TEST(KilledReindex, LeavesTheOldFileWhole)
{
    Zarvx z(600);
    const std::string before = readAll(z.cdx());
    for (auto [tag, percent] : {std::pair{"ZAR_1", 0}, {"ZAR_3", 60}, {"ZAR_6", 100}}) {
        SCOPED_TRACE(std::string(tag) + " at " + std::to_string(percent) + "%");
        auto died = boundedrun::run([&, tag = tag, percent = percent] {
            auto t = z.open(true);
            t->reindex([&](const std::string &name, int p) {
                if (name == tag && p >= percent)
                    ::_exit(0); // killed here
            });
            return std::string("not killed");
        });
        ASSERT_TRUE(died.finished);
        ASSERT_EQ(died.answer, "");
        EXPECT_TRUE(readAll(z.cdx()) == before) << "the old index changed";
        EXPECT_EQ(checkStructuralIndex(z.path), std::vector<std::string>());
    }
    auto t = z.open(true);
    t->reindex();
    t->close();
    EXPECT_FALSE(std::filesystem::exists(z.cdx() + ".new"));
    EXPECT_EQ(checkStructuralIndex(z.path), std::vector<std::string>());
}

// The tag definitions of an index that no longer opens (a writer died in the middle of a
// batch, a tree page is damaged) are read from its directory and tag headers, and rebuild it.
TEST(DamagedIndexDefinitions, AreReadAndRebuildTheIndex)
{
    Zarvx z(300);
    const std::vector<TagInfo> sound = CdxIndex::readTagDefinitions(z.cdx());
    ASSERT_EQ(sound.size(), 6u);
    for (size_t i = 0; i < sound.size(); ++i) {
        EXPECT_EQ(sound[i].name, zarvxTags()[i].first);
        EXPECT_EQ(sound[i].expression, zarvxTags()[i].second);
    }
    std::string file = readAll(z.cdx());
    cdxpages::Layout l = cdxpages::layoutOf(file);
    file.replace(l.tags.at("ZAR_2").leaves[1], 24, 24, '\xff'); // a leaf's header
    writeAll(z.cdx(), file);
    putMark(z.cdx());
    EXPECT_EQ(errorOf([&] { z.open(); }), ErrorCode::CorruptIndex);

    std::vector<TagInfo> read = CdxIndex::readTagDefinitions(z.cdx());
    ASSERT_EQ(read.size(), sound.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, sound[i].name);
        EXPECT_EQ(read[i].expression, sound[i].expression);
        EXPECT_EQ(read[i].descending, sound[i].descending);
    }
    OpenOptions o;
    o.path = z.path;
    o.exclusive = true;
    o.openIndex = false;
    auto t = z.env.open(o);
    t->reindex(read);
    t->close();
    EXPECT_EQ(checkStructuralIndex(z.path), std::vector<std::string>());
    EXPECT_EQ(z.open()->tagNames().size(), 6u);

    // A directory that does not read gives no definitions, only the error.
    file = readAll(z.cdx());
    l = cdxpages::layoutOf(file);
    file.replace(l.directoryRoot, 24, 24, '\xff');
    writeAll(z.cdx(), file);
    EXPECT_EQ(errorOf([&] { CdxIndex::readTagDefinitions(z.cdx()); }), ErrorCode::CorruptIndex);
}

// A table opened by a name with an extension offers no orders, but writing to it keeps its
// structural index current; when that index does not open, the write is refused with its
// error and nothing is written.
TEST(WritesByFileName, KeepTheStructuralIndexCurrent)
{
    Zarvx z(30);
    {
        OpenOptions o;
        o.path = z.path + ".dbf";
        auto t = z.env.open(o);
        EXPECT_FALSE(t->setOrder("ZAR_1"));
        EXPECT_TRUE(t->tagNames().empty());
        t->append();
        t->setNumber(t->fieldIndex("TN"), 4242);
        t->post();
        t->goTo(3);
        t->edit();
        t->setNumber(t->fieldIndex("TN"), 4343);
        t->post();
    }
    EXPECT_EQ(checkStructuralIndex(z.path), std::vector<std::string>());
    {
        auto t = z.open();
        ASSERT_TRUE(t->setOrder("ZAR_1"));
        EXPECT_TRUE(t->seek("  4242"));
        EXPECT_EQ(t->recno(), 31u);
        EXPECT_TRUE(t->seek("  4343"));
        EXPECT_EQ(t->recno(), 3u);
    }
    putMark(z.cdx());
    OpenOptions o;
    o.path = z.path + ".dbf";
    auto t = z.env.open(o);
    t->goTop();
    EXPECT_EQ(t->text(t->fieldIndex("FIO")).empty(), false) << "reading needs no index";
    EXPECT_EQ(errorOf([&] { t->append(); }), ErrorCode::CorruptIndex);
    EXPECT_EQ(errorOf([&] {
                  t->goTo(2);
                  t->edit();
              }),
              ErrorCode::CorruptIndex);
    EXPECT_EQ(t->recCount(), 31u);
}

// Two changed bytes of the tag directory (its key count) hide tags. The check finds the tag
// headers the directory lost and the pages nothing reaches; a reindex by the damaged list is
// refused instead of dropping the hidden tags for good.
TEST(LostTags, CheckFindsThemAndAReindexByTheListIsRefused)
{
    Zarvx z(200);
    auto sound = CdxIndex::open(z.cdx(), {});
    EXPECT_EQ(sound->check(), std::vector<std::string>());
    sound.reset();
    std::string file = readAll(z.cdx());
    const uint32_t directory = cdxpages::layoutOf(file).directoryRoot;
    file[directory + 2] = 1; // one tag of six left in the directory
    file[directory + 3] = 0;
    writeAll(z.cdx(), file);

    std::vector<std::string> problems = CdxIndex::open(z.cdx(), {})->check();
    size_t lost = 0, stray = 0;
    for (const std::string &p : problems) {
        lost += p.find("потерян списком тегов") != std::string::npos;
        stray += p.rfind("страниц, которые не принадлежат", 0) == 0;
    }
    EXPECT_EQ(lost, 5u);
    EXPECT_EQ(stray, 1u);

    auto t = z.open(true);
    EXPECT_EQ(t->tagNames().size(), 1u);
    EXPECT_EQ(errorOf([&] { t->reindex(); }), ErrorCode::CorruptIndex);
    t->close();
    EXPECT_TRUE(readAll(z.cdx()) == file) << "the file is left for a rebuild by a known list";
}

// A tag built again under its own name gives its old pages to the free list, so the check
// finds no page that nothing reaches.
TEST(LostTags, ATagReplacedByCreateTagLeavesNoStrayPage)
{
    Zarvx z(300);
    auto t = z.open(true);
    for (int i = 0; i < 3; ++i)
        t->createTag("ZAR_2", "upper(FIO)+str(TN,6)");
    t->close();
    EXPECT_EQ(checkStructuralIndex(z.path), std::vector<std::string>());
}

// A writer that died before it counted its rows in the header left the header behind the
// file: the next open that may write counts them again (shared or exclusive); a read-only
// open leaves the file as it is.
TEST(HeaderCount, AStaleCountIsRepairedByTheNextWritableOpen)
{
    for (bool exclusive : {false, true}) {
        Zarvx z(25);
        auto headerCount = [&] {
            std::string b = readAll(z.path + ".dbf");
            return uint32_t(uint8_t(b[4])) | uint32_t(uint8_t(b[5])) << 8;
        };
        std::string b = readAll(z.path + ".dbf");
        b[4] = 20;
        writeAll(z.path + ".dbf", b);
        {
            OpenOptions o;
            o.path = z.path;
            o.readOnly = true;
            EXPECT_EQ(z.env.open(o)->recCount(), 25u);
        }
        EXPECT_EQ(headerCount(), 20u);
        z.open(exclusive)->close();
        EXPECT_EQ(headerCount(), 25u) << (exclusive ? "exclusive" : "shared");
    }
}

namespace {

// Where record `recno` of a table file lies, from its header.
uint64_t recordOffset(const std::string &dbf, uint32_t recno)
{
    std::string b = readAll(dbf);
    const uint64_t header = uint8_t(b[8]) | uint64_t(uint8_t(b[9])) << 8;
    const uint64_t length = uint8_t(b[10]) | uint64_t(uint8_t(b[11])) << 8;
    return header + (recno - 1) * length;
}

// How many rows a ZARVX table needs before it so that the next one crosses a 4 KB page.
uint32_t rowsBeforeACrossing()
{
    Zarvx probe(1);
    const std::string dbf = probe.path + ".dbf";
    const uint64_t length = recordOffset(dbf, 2) - recordOffset(dbf, 1);
    uint32_t rows = 40;
    while (recordOffset(dbf, rows + 1) / 4096 == (recordOffset(dbf, rows + 1) + length - 1) / 4096)
        ++rows;
    return rows;
}

// Whether descriptor `fd` is open on `path`.
bool isFileOf(int fd, const std::string &path)
{
    return std::filesystem::equivalent("/proc/self/fd/" + std::to_string(fd), path);
}

} // namespace

// A kill cuts a write only at a boundary of the file's pages. The writer's write that makes row
// `recno` live (its delete flag blank) is cut there, or, when it lies within one page, not done
// at all, and the writer ends: a shared post over the reservation leaves the deleted blank
// (never a live half row); an exclusive append leaves part of a record at the end, which no open
// counts and the next writable open cuts off.
TEST(KilledWrite, ARowCutAtAPageBoundaryNeverTurnsLive)
{
    const uint32_t rows = rowsBeforeACrossing(), recno = rows + 1;
    for (bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "exclusive append" : "shared append");
        Zarvx z(rows);
        const std::string dbf = z.path + ".dbf";
        const uint64_t at = recordOffset(dbf, recno);
        auto died = boundedrun::run([&] {
            setWriteHook([at](int fd, uint64_t offset, std::string_view bytes) {
                if (offset > at || offset + bytes.size() <= at || bytes[at - offset] != ' ')
                    return;
                const uint64_t boundary = (offset / 4096 + 1) * 4096;
                if (offset + bytes.size() > boundary) [[maybe_unused]]
                    ssize_t n = ::pwrite(fd, bytes.data(), boundary - offset, off_t(offset));
                ::raise(SIGKILL);
            });
            auto t = z.open(exclusive);
            t->append();
            t->setText(t->fieldIndex("FIO"), std::string(50, 'Ж'));
            t->setNumber(t->fieldIndex("TN"), 777);
            t->post();
            return std::string("posted");
        });
        ASSERT_TRUE(died.finished);
        ASSERT_EQ(died.answer, "");

        // The index kept its unfinished-write mark (it is rebuilt): the records are looked at
        // without it.
        OpenOptions o;
        o.path = z.path;
        o.openIndex = false;
        o.readOnly = true;
        auto seen = z.env.open(o);
        const uint64_t cut = at + 4096 - at % 4096;
        if (exclusive) {
            EXPECT_EQ(readAll(dbf).size(), cut); // the record's part before the boundary
            EXPECT_EQ(seen->recCount(), rows);
        } else {
            ASSERT_EQ(seen->recCount(), recno);
            seen->goTo(recno);
            EXPECT_TRUE(seen->isDeleted());
        }
        seen->close();
        o.readOnly = false;
        z.env.open(o)->close();
        EXPECT_EQ(readAll(dbf).size(), recordOffset(dbf, exclusive ? recno : recno + 1) + 1);
        EXPECT_EQ(readAll(dbf).back(), '\x1A');
    }
}

// A shared write batch that holds the file lock writes its rows together, before its index
// pages. Killed at a page boundary of that write, the table holds every row wholly written
// before the cut and nothing of the others: appended rows past the cut are no record (the next
// writable open cuts them off); a deleted row posted again over a boundary stays deleted,
// since its pages are written from the last back to the first. The index keeps its
// unfinished-write mark, so it is rebuilt rather than trusted.
TEST(KilledWrite, RowsABatchWritesTogetherAreWholeOrAbsentAtTheCut)
{
    const uint32_t before = rowsBeforeACrossing(); // row before + 1 crosses a page
    struct Case
    {
        const char *step;
        bool appended; // new rows at the end, or deleted rows posted again
    };
    for (const Case &c : {Case{"appended rows", true}, Case{"deleted rows posted again", false}}) {
        SCOPED_TRACE(c.step);
        // The rows changed: three before the crossing one, it and two after.
        const uint32_t first = before - 2, last = before + 3;
        Zarvx z(c.appended ? first - 1 : last + 5);
        const std::string dbf = z.path + ".dbf";
        if (!c.appended) {
            auto t = z.open();
            for (uint32_t r = first; r <= last; ++r) {
                t->goTo(r);
                t->remove();
            }
        }
        const uint64_t crossingAt = recordOffset(dbf, before + 1);
        const uint64_t boundary = (crossingAt / 4096 + 1) * 4096;
        auto died = boundedrun::run([&] {
            // The write reaches the file only up to the boundary (appended: one write from
            // the first row on; in place: the page after the boundary is written first, then
            // the kill comes before the rest).
            setWriteHook([&](int fd, uint64_t offset, std::string_view bytes) {
                if (!isFileOf(fd, dbf) || offset >= boundary || offset + bytes.size() < boundary)
                    return;
                if (offset + bytes.size() > boundary) [[maybe_unused]]
                    ssize_t n = ::pwrite(fd, bytes.data(), boundary - offset, off_t(offset));
                ::raise(SIGKILL);
            });
            auto t = z.open();
            Table::WriteBatch batch(*t, Table::WriteBatch::Rows::Together);
            for (uint32_t r = first; r <= last; ++r) {
                if (c.appended) {
                    t->append();
                } else {
                    t->goTo(r);
                    t->edit();
                    t->recall();
                }
                t->setText(t->fieldIndex("FIO"), "Новая строка " + std::to_string(r));
                t->setNumber(t->fieldIndex("TN"), 700 + r);
                t->post();
            }
            batch.finish();
            return std::string("written");
        });
        ASSERT_TRUE(died.finished);
        ASSERT_EQ(died.answer, "");

        OpenOptions o;
        o.path = z.path;
        o.openIndex = false;
        auto seen = z.env.open(o); // writable: cuts off part of a record at the end
        ASSERT_EQ(seen->recCount(), c.appended ? before : last + 5);
        for (uint32_t r = first; r <= std::min(last, seen->recCount()); ++r) {
            SCOPED_TRACE(r);
            seen->goTo(r);
            const bool whole = recordOffset(dbf, r + 1) <= boundary;
            // Appended: the rows before the cut are there whole and live. In place: only the
            // rows wholly after the boundary were written; the crossing one stays deleted.
            const bool written = c.appended ? whole : recordOffset(dbf, r) >= boundary;
            EXPECT_EQ(seen->isDeleted(), !written);
            if (written)
                EXPECT_EQ(seen->number(seen->fieldIndex("TN")), 700 + r);
        }
        seen->close();
        EXPECT_THROW(CdxIndex::open(z.cdx(), {}), Error);
    }
}

namespace {

// What a batch that gathers its rows does with the appends in it.
enum class Appends
{
    Posted,       // each reservation posted at once
    OneCancelled, // one of them cancelled in between: its deleted blank stays
    LastUnposted, // the last one still being edited when the batch ends
};

struct GatheredCase
{
    const char *name;
    Appends appends;
    int rows; // appended
};

const GatheredCase kGatheredCases[] = {
    {"posted", Appends::Posted, 5},
    {"one cancelled", Appends::OneCancelled, 5},
    {"the last unposted at the end", Appends::LastUnposted, 5},
    {"a single one, unposted at the end", Appends::LastUnposted, 1},
};

// The case's appends inside one batch of Rows::Together on a shared open; the cursor is still
// appending afterwards in the LastUnposted cases.
void appendInGatheredBatch(Table &t, const GatheredCase &c,
                           const std::function<void()> &beforeEnd = {})
{
    const Appends appends = c.appends;
    Table::WriteBatch batch(t, Table::WriteBatch::Rows::Together);
    for (int i = 0; i < c.rows; ++i) {
        t.append();
        t.setText(t.fieldIndex("FIO"), "Строка " + std::to_string(i));
        t.setNumber(t.fieldIndex("TN"), 900 + i);
        if (appends == Appends::OneCancelled && i == 2)
            t.cancel();
        else if (appends != Appends::LastUnposted || i < c.rows - 1)
            t.post();
    }
    if (beforeEnd)
        beforeEnd();
    batch.finish();
}

// Every tag of the table's index holds exactly what a rebuild from its records holds.
void expectIndexAsRebuilt(Zarvx &z)
{
    TempDir copyDir;
    const std::string copy = copyDir.file("ZARVX");
    std::filesystem::copy_file(z.path + ".dbf", copy + ".dbf");
    std::filesystem::copy_file(z.cdx(), copy + ".cdx");
    {
        OpenOptions o;
        o.path = copy;
        o.exclusive = true;
        auto t = z.env.open(o);
        t->reindex();
        t->close();
    }
    auto index = CdxIndex::open(z.cdx(), {});
    auto rebuilt = CdxIndex::open(copy + ".cdx", {});
    EXPECT_EQ(index->check(), std::vector<std::string>());
    for (int tag = 0; tag < int(zarvxTags().size()); ++tag)
        EXPECT_EQ(walk(*index, tag), walk(*rebuilt, tag)) << zarvxTags()[size_t(tag)].first;
}

} // namespace

// Appends inside a batch that writes its rows together: whatever becomes of the reservations
// (posted, cancelled, still edited at the batch's end), the index the batch leaves holds each
// row's key in every tag, the deleted blanks' too; and a cursor of the same process that
// reads an order meanwhile, deleted rows shown, sees the reserved row under its blank key.
TEST(GatheredAppends, LeaveTheIndexAsARebuildFromTheRows)
{
    for (const GatheredCase &c : kGatheredCases) {
        SCOPED_TRACE(c.name);
        Zarvx z(40);
        auto t = z.open();
        auto reader = z.open();
        uint32_t seenRows = 0, blankAt = 0;
        appendInGatheredBatch(*t, c, [&] {
            reader->setOrder("ZAR_1");
            SeekOptions shown;
            shown.showDeleted = true;
            shown.last = true; // the blank key's highest record
            z.env.settings().hideDeleted = false;
            seenRows = reader->countRows();
            z.env.settings().hideDeleted = true;
            if (reader->seek("     0  0    0", shown)) // TN, VOP and NP of a blank row
                blankAt = reader->recno();
        });
        const bool unposted = c.appends != Appends::Posted;
        const uint32_t rows = 40 + uint32_t(c.rows);
        EXPECT_EQ(seenRows, rows);
        if (unposted) // the reserved row, posted or not, under the blank key
            EXPECT_EQ(blankAt, c.appends == Appends::LastUnposted ? rows : 43u);
        else
            EXPECT_LE(blankAt, 40u);
        if (unposted)
            t->cancel();
        t->close();
        reader->close();
        expectIndexAsRebuilt(z);
    }
}

// The same batch killed before each write its end makes to the table (its rows together, then
// the header's count): the index is either marked as unfinished (rebuilt at the next open) or
// holds exactly the rows the file holds; never a row without its keys in an index trusted.
TEST(KilledWrite, AGatheredBatchKilledAtItsEndLeavesNoRowWithoutKeys)
{
    for (const GatheredCase &c : kGatheredCases) {
        for (int killAt = 1; killAt <= 3; ++killAt) {
            SCOPED_TRACE(std::string(c.name) + ", write " + std::to_string(killAt));
            Zarvx z(40);
            const std::string dbf = z.path + ".dbf";
            auto died = boundedrun::run([&] {
                int writes = 0;
                bool ending = false;
                setWriteHook([&](int fd, uint64_t, std::string_view) {
                    if (ending && isFileOf(fd, dbf) && ++writes == killAt)
                        ::raise(SIGKILL);
                });
                auto t = z.open();
                appendInGatheredBatch(*t, c, [&] { ending = true; });
                setWriteHook({});
                return std::string("written");
            });
            ASSERT_TRUE(died.finished);
            bool marked = false;
            try {
                CdxIndex::open(z.cdx(), {});
            } catch (const Error &) {
                marked = true;
            }
            if (killAt == 1)
                EXPECT_TRUE(marked); // the rows were not written, the index is marked
            if (!marked) {
                OpenOptions o;
                o.path = z.path;
                o.openIndex = false;
                z.env.open(o)->close(); // a writable open cuts off part of a record
                expectIndexAsRebuilt(z);
            }
        }
    }
}

// A batch's end that fails part way through its rows (here the write of the appended ones,
// after a changed key's row went to the file) leaves the index marked as unfinished: the file
// holds the row's new key, the index pages that would name it were never written, so the index
// must be rebuilt rather than trusted.
TEST(FailedWrite, AGatheredBatchThatFailsPartWayKeepsTheIndexMarked)
{
    Zarvx z(40);
    const std::string dbf = z.path + ".dbf";
    {
        auto t = z.open();
        const int tn = t->fieldIndex("TN");
        bool ending = false;
        int writes = 0;
        setWriteHook([&](int fd, uint64_t, std::string_view) {
            if (ending && isFileOf(fd, dbf) && ++writes == 2)
                throw Error(ErrorCode::Io, "Ошибка записи в файл " + dbf);
        });
        EXPECT_THROW(
            {
                Table::WriteBatch batch(*t, Table::WriteBatch::Rows::Together);
                t->goTo(5);
                t->edit();
                t->setNumber(tn, 777);
                t->post();
                t->append();
                t->setNumber(tn, 778);
                t->post();
                ending = true;
                batch.finish();
            },
            Error);
        setWriteHook({});
        EXPECT_GE(writes, 2);
    }
    EXPECT_THROW(CdxIndex::open(z.cdx(), {}), Error);
    OpenOptions o;
    o.path = z.path;
    o.openIndex = false;
    auto rows = z.env.open(o);
    rows->goTo(5);
    EXPECT_EQ(rows->number(rows->fieldIndex("TN")), 777);
}

// A cursor of the process that writes in a batch holding the file reads the rows kept for it
// in place. Rows appended after it read grow what is kept (it moves), and the batch's end
// lets it go: the cursor's row reads right all along, as the file holds it after.
TEST(GatheredAppends, ARowReadInTheBatchReadsRightAsTheBatchGrowsAndEnds)
{
    for (const Table::WriteBatch::Rows rows :
         {Table::WriteBatch::Rows::Together, Table::WriteBatch::Rows::AtPost}) {
        SCOPED_TRACE(rows == Table::WriteBatch::Rows::Together ? "together" : "at post");
        Zarvx z(40);
        auto reader = z.open();
        auto writer = z.open();
        const int fio = reader->fieldIndex("FIO");
        std::string fio7;
        {
            Table::WriteBatch batch(*writer, rows);
            reader->goTo(7);
            fio7 = reader->text(fio); // read from the file, and kept
            reader->goTo(8);
            reader->goTo(7);
            EXPECT_EQ(reader->text(fio), fio7); // where it is kept
            for (int i = 0; i < 3000; ++i) {
                writer->append();
                writer->setText(fio, "Добавлена " + std::to_string(i));
                writer->post();
                if (i % 1000 == 0)
                    EXPECT_EQ(reader->text(fio), fio7) << i;
            }
            EXPECT_EQ(reader->text(fio), fio7);
            reader->goTo(41);
            EXPECT_EQ(reader->text(fio), std::string("Добавлена 0") + std::string(39, ' '));
            batch.finish();
        }
        EXPECT_EQ(reader->text(fio), std::string("Добавлена 0") + std::string(39, ' '));
        reader->goTo(7);
        EXPECT_EQ(reader->text(fio), fio7);
    }
}

// Another program (or a damaged share) cuts a table's files shorter while a shared cursor has
// read them. The cursor's next read of what was cut gives a typed error, never a crash (the
// rows of a small shared table and the index header are read through mappings, where bytes
// past the end fault) and never other bytes (a mapping shows zeros past the end in the file's
// last page).
TEST(FilesCutUnderAnOpenTable, GiveTypedErrorsNeverACrashNorOtherBytes)
{
    struct Case
    {
        const char *name;
        uint32_t recno;                                           // the row read again
        std::function<uint64_t(uint64_t size, uint32_t rec)> cut; // the .dbf's new size
        bool index;                                               // or the .cdx cut to nothing
    };
    const Case cases[] = {
        {"half of the last row", 1500,
         [](uint64_t size, uint32_t rec) { return size - 1 - rec / 2; }, false},
        {"the last 100 rows, pages and all", 1450,
         [](uint64_t size, uint32_t rec) { return size - 1 - 100 * uint64_t(rec); }, false},
        {"the index to nothing", 0, nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Zarvx z;
        z.env.settings().hideDeleted = true;
        auto t = z.open();
        t->setOrder("ZAR_1");
        const int fio = t->fieldIndex("FIO");
        for (uint32_t r : {1u, 700u, 1450u, 1500u}) { // read through the mapping first
            t->goTo(r);
            EXPECT_FALSE(t->text(fio).empty());
        }
        ASSERT_TRUE(t->seek("     7"));
        const FieldInfo &last = t->fields().back();
        const uint32_t recordLength = uint32_t(last.offset + last.length);
        if (c.index) {
            std::filesystem::resize_file(z.cdx(), 0);
            try {
                t->seek("     9");
                ADD_FAILURE() << "a seek in an index cut to nothing found its way";
            } catch (const Error &e) {
                EXPECT_TRUE(e.isIndexDamage()) << e.what();
            }
            continue;
        }
        const std::string dbf = z.path + ".dbf";
        std::filesystem::resize_file(dbf, c.cut(std::filesystem::file_size(dbf), recordLength));
        try {
            t->goTo(c.recno);
            ADD_FAILURE() << "row " << c.recno << " read as \"" << t->text(fio) << "\"";
        } catch (const Error &e) {
            EXPECT_EQ(e.code, ErrorCode::CorruptTable) << e.what();
        }
        t->goTo(1); // what is left reads as before
        EXPECT_FALSE(t->text(fio).empty());
    }
}
