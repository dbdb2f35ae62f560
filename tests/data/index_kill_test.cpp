// Writers killed at random moments (kill -9) while they append in shared and in exclusive use,
// edit memos and reindex a table with six tags. After each kill the table opens through the
// data module (a table the program does not know is also repaired by xdbtool reindex), passes
// xdbtool check, holds every row its writer reported as posted with at least the memo it
// reported, and has no live blank row.
#include "data/index_tags.h"

#include "data_fixture.h"

#include <csignal>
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

// Starts a writer on `path`, lets it work for `ms` milliseconds after it opened the table,
// kills it and reads what it reported.
void runAndKill(const std::string &path, const char *mode, unsigned seed, int ms, Reports &r)
{
    testproc::ChildPipes child = testproc::startChild(MARDIAN_BINARY_DIR "/bin/data_kill_writer",
                                                      {path, mode, std::to_string(seed)});
    ASSERT_GT(child.pid, 0);
    char line[256] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, child.fromChild));
    ASSERT_STREQ(line, "start\n");
    ::usleep(useconds_t(ms) * 1000);
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, nullptr, 0);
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
};

TEST_F(KillTest, KilledWritersLoseNoPostedRowAndLeaveASoundTable)
{
    const unsigned seed = 20261212;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    makeTable("KADRS");
    makeTable("ORDERS"); // a table the program has no tag list for
    std::map<std::string, Reports> reports;
    const char *modes[] = {"shared", "exclusive", "reindex"};
    const std::string xdbtool = MARDIAN_BINARY_DIR "/bin/xdbtool";
    int kills = 0, rebuilt = 0;
    for (int round = 0; round < 60; ++round) {
        const std::string name = round % 2 ? "ORDERS" : "KADRS";
        const char *mode = modes[round / 2 % 3];
        SCOPED_TRACE("round " + std::to_string(round) + ", " + name + ", " + mode);
        const std::string path = file("DBF/" + name).string();
        runAndKill(path, mode, seed + unsigned(round), 5 + int(rng() % 80), reports[name]);
        ++kills;
        if (name == "ORDERS" && round % 4 == 3) {
            run(xdbtool + " reindex " + path + ".dbf");
        } else {
            data::TableObject table{"TableWork"};
            const data::OpenResult r =
                dm.OpenApDBF(table, request("DBF\\", QString::fromStdString(name), "KD1"));
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            EXPECT_FALSE(r.withoutIndex);
            EXPECT_TRUE(r.tagFound);
            rebuilt += r.recovered;
            dm.CloseTable(table);
        }
        EXPECT_EQ(run(xdbtool + " check " + path + ".dbf"), "");
        expectReportedRows(name, reports[name]);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GE(kills, 50);
    // Some kills must have hit an index write, or the repair was never tried.
    EXPECT_GT(rebuilt, 0);
    std::printf("%d kills, %d indexes rebuilt by the data module\n", kills, rebuilt);
    EXPECT_TRUE(messenger.messages.empty()) << messenger.messages.front().text.toStdString();
    for (const auto &[name, r] : reports)
        EXPECT_GT(r.posted.size(), 100u) << name << ": the writers hardly wrote";
}

} // namespace
