// Writers killed while they append in shared and in exclusive use, in shared write batches and
// with exclusive write-behind, edit memos and reindex a table with six tags: at random moments,
// and at a chosen write, before it or cut in its middle. After each kill the table opens through
// the data module (a table the program does not know is also repaired by xdbtool reindex),
// passes xdbtool check, holds every row its writer reported as posted with at least the memo it
// reported, and has no live blank row.
#include "data/index_tags.h"

#include "data_fixture.h"

#include <csignal>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

using namespace datatest;

// The six tags of KADRS read DATP, NUMP, TN, FIO and PARENT; ID carries the writer's label and
// MSG is the memo it edits.
std::vector<xbase::FieldInfo> kadrsFields()
{
    return {{"DATP", 'D', 0, 8, 0}, {"NUMP", 'C', 0, 10, 0},   {"TN", 'N', 0, 6, 0},
            {"FIO", 'C', 0, 50, 0}, {"PARENT", 'C', 0, 10, 0}, {"ID", 'C', 0, 20, 0},
            {"MSG", 'M', 0, 10, 0}};
}

// What writers reported: rows posted, and the memo version each edited row reached.
struct Reports
{
    std::set<std::string> posted;
    std::map<std::string, int> memo;
    int lines = 0;
};

// How a writer ends: killed `ms` milliseconds after it opened the table, or by itself at its
// `step`-th write (kill_writer.cpp), killed only should it not get that far in a few seconds.
struct Ending
{
    int ms = 0;
    uint64_t step = 0;
    bool tear = false;
};

// Runs a writer on `path` until its ending and reads what it reported; true when it ended
// itself at its step.
bool runWriter(const std::string &path, const char *mode, unsigned seed, const Ending &end,
               Reports &r)
{
    std::vector<std::string> args{path, mode, std::to_string(seed)};
    if (end.step > 0) {
        args.push_back(std::to_string(end.step));
        args.push_back(end.tear ? "tear" : "kill");
    }
    testproc::ChildPipes child =
        testproc::startChild(MARDIAN_BINARY_DIR "/bin/data_kill_writer", args);
    EXPECT_GT(child.pid, 0);
    if (child.pid <= 0)
        return false;
    char line[256] = {};
    EXPECT_TRUE(std::fgets(line, sizeof line, child.fromChild));
    EXPECT_STREQ(line, "start\n");
    int status = 0;
    bool ended = false;
    if (end.step > 0) {
        // A writer on a loaded machine may need long to reach its write; one that never reaches
        // it is killed here and counts as not ended.
        for (int waited = 0; waited < 20000 && !ended; waited += 5) {
            ended = ::waitpid(child.pid, &status, WNOHANG) == child.pid;
            if (!ended)
                ::usleep(5000);
        }
    } else {
        ::usleep(useconds_t(end.ms) * 1000);
    }
    if (!ended) {
        ::kill(child.pid, SIGKILL);
        ::waitpid(child.pid, &status, 0);
    }
    std::fclose(child.toChild);
    while (std::fgets(line, sizeof line, child.fromChild)) {
        std::istringstream in(line);
        std::string what, id;
        int version = 0;
        in >> what >> id >> version;
        ++r.lines;
        if (what == "posted")
            r.posted.insert(id);
        else if (what == "memo")
            r.memo[id] = std::max(r.memo[id], version);
        else
            EXPECT_EQ(what, "reindexed") << line;
    }
    std::fclose(child.fromChild);
    return ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Runs a command; its standard output, and the test fails when it does not exit with 0.
std::string run(const std::string &command)
{
    FILE *pipe = ::popen((command + " 2>&1").c_str(), "r");
    std::string out;
    char buf[4096];
    for (size_t n; pipe && (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        out.append(buf, n);
    EXPECT_EQ(pipe ? ::pclose(pipe) : -1, 0) << command << "\n" << out;
    return out;
}

class KillTest : public DataTest
{
protected:
    // A new table with the fields and the six tags of KADRS, under `name` in DBF.
    void makeTable(const std::string &name)
    {
        const std::string path = file("DBF/" + name).string();
        fs::remove(path + ".dbf");
        fs::remove(path + ".cdx");
        env.createTable(path + ".dbf", kadrsFields());
        xbase::OpenOptions o;
        o.path = path;
        o.exclusive = true;
        auto t = env.open(o);
        for (const xbase::TagInfo &tag : data::TagInfos(*data::FindTableTags("KADRS")))
            t->createTag(tag.name, tag.expression);
    }

    // One round: a writer on `name` ends as told, then the table opens through the data module
    // (or, for the table the program does not know, every fourth round is repaired by xdbtool
    // reindex), passes xdbtool check and holds every reported row. True when the writer ended
    // itself at its step.
    bool runRound(int round, const std::string &name, const char *mode, unsigned seed,
                  const Ending &end)
    {
        const std::string path = file("DBF/" + name).string();
        const bool ended = runWriter(path, mode, seed, end, reports[name]);
        if (name == "ORDERS" && round % 4 == 3) {
            run(xdbtool + " reindex " + path + ".dbf");
        } else {
            data::TableObject table{"TableWork"};
            const data::OpenResult r =
                dm.OpenApDBF(table, request("DBF\\", QString::fromStdString(name), "KD1"));
            EXPECT_TRUE(r.ok()) << r.message.toStdString();
            EXPECT_FALSE(r.withoutIndex);
            EXPECT_TRUE(r.tagFound);
            rebuilt += r.recovered;
            dm.CloseTable(table);
        }
        EXPECT_EQ(run(xdbtool + " check " + path + ".dbf"), "");
        expectReportedRows(name, reports[name]);
        return ended;
    }

    // Every reported row present and live with at least its reported memo, no live blank row.
    void expectReportedRows(const std::string &name, const Reports &r)
    {
        xbase::OpenOptions o;
        o.path = file("DBF/" + name).string();
        o.readOnly = true;
        auto t = env.open(o);
        const int id = t->fieldIndex("ID"), msg = t->fieldIndex("MSG");
        std::map<std::string, int> live;
        for (t->goTop(); !t->eof(); t->skip()) {
            if (t->isDeleted())
                continue;
            std::string key = t->text(id);
            key.erase(key.find_last_not_of(' ') + 1);
            ASSERT_FALSE(key.empty()) << "a live blank row " << t->recno();
            live[key] = std::atoi(t->memoText(msg).c_str() + 1);
        }
        for (const std::string &posted : r.posted)
            ASSERT_TRUE(live.count(posted)) << "row " << posted << " was reported as posted";
        for (const auto &[row, version] : r.memo)
            ASSERT_GE(live[row], version) << "memo of " << row;
    }

    void SetUp() override
    {
        DataTest::SetUp();
        makeTable("KADRS");
        makeTable("ORDERS"); // a table the program has no tag list for
    }

    void TearDown() override
    {
        EXPECT_TRUE(messenger.messages.empty()) << messenger.messages.front().text.toStdString();
        DataTest::TearDown();
    }

    const std::string xdbtool = MARDIAN_BINARY_DIR "/bin/xdbtool";
    std::map<std::string, Reports> reports;
    int rebuilt = 0; // indexes the data module rebuilt
};

// The seed of a run: `fixed` alone, or, when the tests are looped with --gtest_repeat and
// --gtest_shuffle, shifted by gtest's seed of each repeat, so that every repeat ends its writers
// elsewhere (the seed in the failure's trace, or --gtest_random_seed, repeats a run).
unsigned loopSeed(unsigned fixed)
{
    return fixed + unsigned(testing::UnitTest::GetInstance()->random_seed());
}

// Shared and exclusive appends and memo edits, reindexes, shared write batches, exclusive
// write-behind.
const char *const kModes[] = {"shared", "exclusive", "reindex", "batch", "behind"};

TEST_F(KillTest, KilledWritersLoseNoPostedRowAndLeaveASoundTable)
{
    const unsigned seed = loopSeed(20261212);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    int kills = 0;
    for (int round = 0; round < 100; ++round) {
        const std::string name = round % 2 ? "ORDERS" : "KADRS";
        const char *mode = kModes[round / 2 % 5];
        SCOPED_TRACE("round " + std::to_string(round) + ", " + name + ", " + mode);
        runRound(round, name, mode, seed + unsigned(round), {5 + int(rng() % 80)});
        ++kills;
        if (HasFatalFailure())
            return;
    }
    // Some kills must have hit an index write, or the repair was never tried.
    EXPECT_GT(rebuilt, 0);
    std::printf("%d kills, %d indexes rebuilt by the data module\n", kills, rebuilt);
    for (const auto &[name, r] : reports)
        EXPECT_GT(r.posted.size(), 100u) << name << ": the writers hardly wrote";
}

// The same writers end themselves at a chosen write: before it, or cut at a page boundary in the
// middle of it (the only place a kill can cut a write), so that every kind of write is hit
// wherever a record, the header or a memo crosses a page: the post of a reserved row, an
// exclusive append at the end, a flush of rows kept back.
TEST_F(KillTest, WritersEndedAtAChosenWriteLoseNoPostedRowAndLeaveASoundTable)
{
    const unsigned seed = loopSeed(20270113);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    int ended = 0, rounds = 0;
    for (int round = 0; round < 120; ++round, ++rounds) {
        const std::string name = round % 2 ? "ORDERS" : "KADRS";
        const char *mode = kModes[round / 4 % 5];
        // About one write in thirty crosses a page; a reindexing writer writes records seldom,
        // and is only ended before a write.
        const bool reindex = std::strcmp(mode, "reindex") == 0;
        const bool tear = round % 4 >= 2 && !reindex;
        const Ending end{0, 1 + rng() % (reindex ? 40 : tear ? 16 : 600), tear};
        SCOPED_TRACE("round " + std::to_string(round) + ", " + name + ", " + mode + ", " +
                     (end.tear ? "torn" : "ended before") + " write " + std::to_string(end.step));
        ended += runRound(round, name, mode, seed + unsigned(round), end);
        if (HasFatalFailure())
            return;
    }
    std::printf("%d of %d writers ended at their write, %d indexes rebuilt\n", ended, rounds,
                rebuilt);
    EXPECT_GE(ended, rounds * 9 / 10);
}

} // namespace
