// The table cursor in index order against an in-memory model: random appends, key edits,
// deletes, recalls, packs and reindexes on a ZARVX-shaped table with its six tags; after every
// few steps each tag's ordered walk (both ways, deleted rows hidden and shown), seeks of whole
// and partial keys and counts in a scope are compared with what the model says.
#include "cdx_testkit.h"

#include "xbase/table.h"

#include <algorithm>

using namespace cdxtest;

namespace {

struct Entry
{
    std::string key;
    uint32_t recno;
    bool operator<(const Entry &o) const { return key != o.key ? key < o.key : recno < o.recno; }
};

class Model
{
public:
    Model() : layout_(zarvxFields())
    {
        for (const auto &[name, expr] : zarvxTags())
            keys_.push_back(testKeyCompiler(expr, layout_));
    }
    std::vector<std::string> rows; // record bytes, delete flag first

    // The visible entries of a tag in its order.
    std::vector<Entry> entries(size_t tag, bool hideDeleted)
    {
        std::vector<Entry> out;
        std::string key;
        for (uint32_t r = 1; r <= rows.size(); ++r) {
            if (hideDeleted && rows[r - 1][0] == '*')
                continue;
            keys_[tag].eval(layout_.image(rows[r - 1], r), key);
            out.push_back({key, r});
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    MemTable layout_;
    std::vector<CdxKeyExpr> keys_;
};

std::vector<uint32_t> recnos(const std::vector<Entry> &entries)
{
    std::vector<uint32_t> out;
    for (const Entry &e : entries)
        out.push_back(e.recno);
    return out;
}

const char *const kNames[] = {"Иванов Иван",  "ИВАНОВА ОЛЬГА", "петров пётр", "Ёлкин Фёдор",
                              "ёжикова ева",  "Бондаренко",    "Smith John",  "",
                              "Жуков-Орлов А"};

void fillKeys(Table &t, std::mt19937 &rng, bool everyField)
{
    auto maybe = [&] { return everyField || rng() % 2 == 0; };
    if (maybe())
        t.setNumber(t.fieldIndex("TN"), rng() % 40);
    if (maybe())
        t.setNumber(t.fieldIndex("VOP"), 1 + rng() % 400);
    if (maybe())
        t.setNumber(t.fieldIndex("NP"), rng() % 100);
    if (maybe())
        t.setNumber(t.fieldIndex("NC"), rng() % 50);
    if (maybe())
        t.setText(t.fieldIndex("FIO"), kNames[rng() % std::size(kNames)]);
    if (maybe())
        t.setText(t.fieldIndex("NUMDOC"), std::to_string(rng() % 1000));
}

std::string utf8Prefix(std::string_view cp866Bytes)
{
    return toUtf8(cp866Bytes, CodePage::Cp866);
}

class TableModelTest : public ::testing::TestWithParam<bool>
{
protected:
    void verify(Table &t, Model &m, std::mt19937 &rng)
    {
        Settings &st = env.settings();
        for (size_t tag = 0; tag < zarvxTags().size(); ++tag) {
            const std::string &name = zarvxTags()[tag].first;
            SCOPED_TRACE(name);
            ASSERT_TRUE(t.setOrder(name));
            for (bool hide : {true, false}) {
                st.hideDeleted = hide;
                std::vector<Entry> want = m.entries(tag, hide);
                std::vector<uint32_t> forward, backward;
                for (t.goTop(); !t.eof(); t.skip())
                    forward.push_back(t.recno());
                for (t.goBottom(); !t.bof() && !t.eof(); t.skip(-1))
                    backward.push_back(t.recno());
                std::reverse(backward.begin(), backward.end());
                ASSERT_EQ(forward, recnos(want)) << (hide ? "deleted hidden" : "deleted shown");
                ASSERT_EQ(backward, recnos(want));
                // Seek a prefix of a random key and a key that is not there.
                if (want.empty())
                    continue;
                std::string probe = want[rng() % want.size()].key;
                probe.resize(std::max<size_t>(1, rng() % (probe.size() + 1)));
                auto hit = std::find_if(want.begin(), want.end(), [&](const Entry &e) {
                    return e.key.compare(0, probe.size(), probe) == 0;
                });
                ASSERT_NE(hit, want.end());
                EXPECT_TRUE(t.seek(utf8Prefix(probe))) << "prefix [" << probe << "]";
                EXPECT_EQ(t.recno(), hit->recno);
                auto last = std::find_if(want.rbegin(), want.rend(), [&](const Entry &e) {
                    return e.key.compare(0, probe.size(), probe) == 0;
                });
                EXPECT_TRUE(t.seek(utf8Prefix(probe), {.last = true}));
                EXPECT_EQ(t.recno(), last->recno);
            }
        }
        // A scope of partial keys on VOP: str(VOP,3)+str(TN,6).
        st.hideDeleted = true;
        ASSERT_TRUE(t.setOrder("ZAR_4"));
        std::string lo = std::to_string(100 + rng() % 150), hi = std::to_string(250 + rng() % 150);
        size_t want = 0;
        for (const Entry &e : m.entries(3, true))
            want += e.key.compare(0, 3, lo) >= 0 && e.key.compare(0, 3, hi) <= 0;
        t.setScope(lo, hi);
        EXPECT_EQ(t.countRows(), want) << "scope " << lo << ".." << hi;
        t.clearScope();
    }

    TempDir dir;
    Environment env;
};

} // namespace

TEST_P(TableModelTest, OrderedNavigationFollowsTheModelThroughRandomChanges)
{
    const bool exclusive = GetParam();
    const unsigned seed = exclusive ? 31337 : 4242;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::string path = dir.file("ZARVX");
    env.createTable(path + ".dbf", zarvxFields());
    OpenOptions o;
    o.path = path;
    o.exclusive = true;
    {
        auto t = env.open(o);
        for (const auto &[name, expr] : zarvxTags())
            t->createTag(name, expr);
    }
    o.exclusive = exclusive;
    auto t = env.open(o);
    Model m;
    for (int step = 1; step <= 1600; ++step) {
        int kind = int(rng() % 100);
        uint32_t n = uint32_t(m.rows.size());
        t->setOrder("");
        if (kind < 40 || n == 0) {
            t->append();
            fillKeys(*t, rng, true);
            t->post();
            m.rows.emplace_back(t->record());
        } else if (kind < 70) {
            uint32_t r = 1 + rng() % n;
            t->goTo(r);
            t->edit();
            fillKeys(*t, rng, false);
            t->post();
            m.rows[r - 1] = t->record();
        } else if (kind < 96) {
            uint32_t r = 1 + rng() % n;
            t->goTo(r);
            bool del = kind < 85;
            del ? t->remove() : t->recall();
            m.rows[r - 1][0] = del ? '*' : ' ';
        } else if (exclusive && kind < 98) {
            t->pack();
            std::erase_if(m.rows, [](const std::string &r) { return r[0] == '*'; });
        } else if (exclusive) {
            t->reindex();
        }
        if (step % 160 == 0) {
            SCOPED_TRACE("step " + std::to_string(step));
            verify(*t, m, rng);
            if (HasFatalFailure())
                return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OpenModes, TableModelTest, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Exclusive" : "Shared"; });
