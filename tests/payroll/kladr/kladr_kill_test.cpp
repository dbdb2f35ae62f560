// The KLADR loader killed (SIGKILL) while it clears and while it writes rows: afterwards every
// table of the classifier opens, every row in it is a whole classifier row that its index finds,
// and loading the same files again gives exactly the classifier an uninterrupted load gives.
#include "kladr_sources.h"

#include "../../data/base_files_fixture.h"
#include "../../xbase/child_process.h"

#include "data/data_module.h"
#include "xbase/table.h"

#include <set>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using Rows = std::set<std::tuple<std::string, std::string, std::string>>;

// Each load runs in a child process, so a kill ends the loader and not the test. The test first
// takes the classifier of an uninterrupted load as the expected rows and the steps printed by a
// clearing load as the kill points. It then kills one load at each step, reads what is left
// through classifier(), loads again and compares. Rows are compared as sets, so their order in the
// tables does not matter.
const char *kTool = MARDIAN_BINARY_DIR "/bin/payroll_kladr_tool";

using kladrtest::emptyBase;

basefiles::ToolRun runTool(std::vector<std::string> args)
{
    return basefiles::finish(testproc::startChild(kTool, args));
}

// The prefix is the number of leading characters of CODE that stand before NAME in the index key.
// For STREET the key is the first 11 characters of the code followed by the name.
struct Table
{
    const char *name, *tag;
    int prefix;
};
const Table kTables[] = {
    {"DISTRICT", "CODE", 2}, {"CITY", "CODE", 5}, {"VILLAGE", "CODE", 8}, {"STREET", "CODE1", 11}};

// The base's classifier rows (table, NAME, CODE) as the data module opens them (an index a kill
// left unfinished is rebuilt); each row must be found by its own key.
Rows classifier(const fs::path &base)
{
    // The environment and data module are new on each call, so the rows come from the files as the
    // loader left them.
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm(env, messenger, QString::fromStdString(base.string()));
    dm.SetBaseFolder(QString::fromStdString(base.string()));
    Rows rows;
    for (const Table &t : kTables) {
        data::TableObject object{QStringLiteral("t")};
        const data::OpenResult r =
            dm.OpenApDBF(object, {QStringLiteral("KLADR\\"), QString::fromLatin1(t.name),
                                  QString::fromLatin1(t.tag)});
        EXPECT_TRUE(r.ok()) << t.name << " " << r.message.toStdString();
        // A table that did not open is reported and skipped, and the remaining tables are still
        // checked.
        if (!r.ok())
            continue;
        xbase::Table &table = *object.get();
        // All rows are collected before any search, because seek moves the table's position and
        // would upset the walk.
        std::vector<std::pair<std::string, std::string>> seen;
        table.setOrder("");
        for (table.goTop(); !table.eof(); table.skip())
            seen.push_back({QString::fromStdString(table.text(table.fieldIndex("NAME")))
                                .trimmed()
                                .toStdString(),
                            QString::fromStdString(table.text(table.fieldIndex("CODE")))
                                .trimmed()
                                .toStdString()});
        table.setOrder(t.tag);
        for (const auto &[name, code] : seen) {
            EXPECT_FALSE(name.empty()) << t.name;
            xbase::SeekOptions o;
            // A miss must count as a miss and not stop at the next key. The match is not exact
            // because the name was trimmed and may be shorter than the padded key.
            o.soft = false;
            o.exact = false;
            EXPECT_TRUE(
                table.seek(QString::fromStdString(code).left(t.prefix).toStdString() + name, o))
                << t.name << " " << name;
            rows.insert({t.name, name, code});
        }
        object.close();
    }
    return rows;
}

class KladrKillTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process number keeps simultaneous runs apart, and the removal clears whatever an
        // earlier run with the same number left.
        root = fs::temp_directory_path() / ("kladr_kill_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "source");
        kladrtest::writeSource(root / "source/KLADR.DBF", kladrtest::objectRows(), 13,
                               xbase::CodePage::Cp866);
        kladrtest::writeSource(root / "source/STREET.DBF", kladrtest::streetRows(), 17,
                               xbase::CodePage::Cp866);
    }
    void TearDown() override { fs::remove_all(root); }

    // Copies the empty base under a new name, so that no kill point inherits the damage of
    // another.
    fs::path freshBase(const std::string &name)
    {
        const fs::path base = root / name;
        fs::copy(emptyBase(), base, fs::copy_options::recursive);
        return base;
    }
    std::string source() const { return (root / "source").string(); }

    fs::path root;
};

TEST_F(KladrKillTest, AKilledLoadLeavesSoundTablesAndLoadsAgainToTheWhole)
{
    const fs::path whole = freshBase("whole");
    const basefiles::ToolRun full = runTool({whole.string(), source()});
    ASSERT_TRUE(full.has("done")) << full.text();
    const Rows expected = classifier(whole);
    ASSERT_EQ(expected.size(), 12u);
    // A first load, then one that clears: its steps are the kill points.
    ASSERT_TRUE(runTool({whole.string(), source()}).has("done"));
    const basefiles::ToolRun clearing = runTool({whole.string(), source(), "--clear"});
    ASSERT_TRUE(clearing.has("done")) << clearing.text();
    const std::vector<std::string> steps = clearing.steps();
    // Four steps clear the four tables and twelve write the twelve rows, so the loop below covers
    // both phases.
    ASSERT_EQ(steps.size(), 4u + 12u);
    EXPECT_EQ(classifier(whole), expected);

    // Steps are counted from 1, as --kill-after expects, hence k - 1 for the name.
    for (size_t k = 1; k <= steps.size(); ++k) {
        SCOPED_TRACE("killed at step " + std::to_string(k) + " " + steps[k - 1]);
        const fs::path base = freshBase("killed" + std::to_string(k));
        // The base is filled first, so that the killed load has rows to clear.
        ASSERT_TRUE(runTool({base.string(), source()}).has("done"));
        const basefiles::ToolRun killed =
            runTool({base.string(), source(), "--clear", "--kill-after", std::to_string(k)});
        // Without this check a load that ran to its end would pass as a survived kill.
        ASSERT_TRUE(killed.killed) << killed.text();
        const Rows left = classifier(base);
        // Rows may be missing after a kill, so only membership is checked: whatever is left must
        // be a complete expected row.
        for (const auto &row : left)
            EXPECT_TRUE(expected.count(row)) << std::get<1>(row);
        // This load runs without --clear, so it must complete the tables from whatever state the
        // kill left.
        const basefiles::ToolRun again = runTool({base.string(), source()});
        ASSERT_TRUE(again.has("done")) << again.text();
        EXPECT_EQ(classifier(base), expected);
        fs::remove_all(base);
    }
}

} // namespace
