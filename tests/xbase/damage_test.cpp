// Damaged files and writers that died half way: each case builds a small table, changes the
// bytes at one named place (or stops a writer at one named step) and expects the sound outcome:
// a typed error or the file repaired, within seconds, never a hang and never a wrong answer.
#include "bounded_run.h"
#include "cdx_pages.h"
#include "cdx_testkit.h"

#include "xbase/table.h"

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
    const std::string original = readFile(z.cdx());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.place);
        std::string file = original;
        cdxpages::Layout l = cdxpages::layoutOf(file);
        c.damage(file, l.tags.at("ZAR_1"));
        writeFile(z.cdx(), file);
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
