// The journal of a table's swap as other workstations meet it: a workstation that opens a table
// whose swap a crash left half done finishes it before it reads or writes, so nothing it writes
// is undone by a later start and the index holds its rows; and a journal planted in the shared
// folder is set aside, touching neither the base nor anything outside it.
#include "startup_fixture.h"

#include "data/startup_checks.h"
#include "data/structure_upgrade.h"
#include "data/table_fields.h"
#include "xbase/cdx_opener.h"
#include "xbase/file_io.h"

#include <fstream>
#include <functional>

#include <sys/stat.h>

using namespace datatest;
using namespace startuptest;

namespace {

// Three employees in the base's SPRRAB.
class SwapJournalTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        for (const char *tn : {"1001", "1002", "1003"})
            appendRow("DBF/SPRRAB.dbf", {{"TN", tn}, {"FAM", "Сотрудник"}, {"OKLAD", "40000"}});
        fs::remove(file("DBF/SPRRAB.cdx")); // the first open builds it with every tag
        ASSERT_TRUE(data::detail::openBase(dm, dm.TableSR, "SPRRAB", "SR_1"));
        dm.CloseTable(dm.TableSR);
    }

    QString dbfFolder() const { return QString::fromStdString(file("DBF").string()); }

    // The employee table rebuilt with one more field, as restructuring does.
    void restructure()
    {
        data::RebuildOptions options;
        options.exactValues = true;
        data::UpgradeTable(
            dm, dm.TableSR, request("DBF\\", "SPRRAB", "SR_1"),
            [](const xbase::Table &old) {
                data::RebuildPlan plan;
                for (const xbase::FieldInfo &f : old.fields())
                    plan.fields.push_back({QString::fromStdString(f.name),
                                           QString(QChar::fromLatin1(f.type)), quint16(f.length),
                                           quint16(f.decimals), QStringLiteral("*")});
                plan.fields.push_back({"NEWF", "N", 3, 0, "*"});
                plan.sources.emplace_back();
                for (const auto &f : plan.fields)
                    plan.sources.back().push_back(f.Name == "NEWF" ? QString() : f.Name);
                return std::optional<data::RebuildPlan>(plan);
            },
            options);
        dm.CloseTable(dm.TableSR);
    }
};

// A restructuring killed at a write of its swap; then a workstation that was running all along
// raises 1001's salary and adds employee 7777; then a start.
class SwapKillTest : public SwapJournalTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(SwapKillTest, WritesOfAnotherWorkstationAfterTheCrashStay)
{
    ASSERT_TRUE(killedAtStep(QString::fromUtf8(GetParam()), [&] { restructure(); }));
    ASSERT_TRUE(fs::exists(file("DBF/SPRRAB.upgrade")));

    {
        xbase::Environment otherEnv;
        otherEnv.settings().lockWaitMs = 100;
        common::RecordingMessenger otherMessages;
        data::TDMform other(otherEnv, otherMessages, folder.qpath());
        other.SetBaseFolder(folder.qpath());
        ASSERT_TRUE(data::detail::openBase(other, other.TableSR, "SPRRAB", "SR_1"));
        xbase::Table &t = *other.TableSR.get();
        const int tn = t.fieldIndex("TN");
        for (uint32_t r = 1; r <= t.recCount(); ++r) {
            t.goTo(r);
            if (t.number(tn) == 1001) {
                t.edit();
                t.setNumber(t.fieldIndex("OKLAD"), 55000);
                t.post();
            }
        }
        t.append();
        t.setNumber(tn, 7777);
        t.setText(t.fieldIndex("FAM"), "Новый");
        t.post();
        other.CloseTable(other.TableSR);
        EXPECT_TRUE(otherMessages.messages.empty());
    }

    EXPECT_TRUE(data::FinishInterruptedSwaps(dbfFolder()).failure.isEmpty());
    EXPECT_EQ(leftovers(file("DBF")), std::vector<std::string>{});
    const std::vector<Row> rows = readRows(env, file("DBF/SPRRAB.dbf"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].at("TN"), "1001");
    EXPECT_EQ(rows[0].at("OKLAD"), "55000.00");
    EXPECT_EQ(rows[3].at("TN"), "7777");
    EXPECT_EQ(rows[3].count("NEWF"), 1u) << "the swap was finished";
    EXPECT_EQ(xbase::checkStructuralIndex(file("DBF/SPRRAB.dbf").string(), xbase::CodePage::Cp866),
              std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(AtTheNamedWrites, SwapKillTest,
                         ::testing::Values("Swap SPRRAB: journal written",
                                           "Swap SPRRAB: renamed SPRRAB.dbf"));

// While another workstation's swap runs (its journal locked) the table is not opened; once
// the swap is over it is.
TEST_F(SwapJournalTest, OpenWaitsForASwapInProgressAndRefusesAfterTheWait)
{
    writeBytes(file("DBF/SPRRAB.upgrade"), "mardian-swap 1\n");
    env.settings().lockWaitMs = 50;
    {
        xbase::File running(file("DBF/SPRRAB.upgrade").string(), xbase::File::Mode::ReadWrite);
        ASSERT_TRUE(running.tryLock(0, 1, true));
        EXPECT_FALSE(data::detail::openBase(dm, dm.TableSR, "SPRRAB", "SR_1"));
        EXPECT_EQ(messenger.texts(common::MessageKind::Error),
                  std::vector<QString>{"Таблица SPRRAB перестраивается на другом рабочем месте. "
                                       "Повторите действие немного позже."});
    }
    EXPECT_TRUE(data::detail::openBase(dm, dm.TableSR, "SPRRAB", "SR_1"));
    EXPECT_FALSE(fs::exists(file("DBF/SPRRAB.upgrade")));
}

// ---- journals planted in the shared folder ----

struct PlantedJournal
{
    const char *what;
    // Plants the journal DBF/<name> (and whatever it needs) into `base`; `outside` is a folder
    // beside the base with victim.txt in it.
    std::function<void(const fs::path &base, const fs::path &outside)> plant;
    const char *journal; // the journal's file name
};

void write(const fs::path &file, const std::string &text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// Every file under a folder (links as links) with its bytes.
std::map<std::string, std::string> contentOf(const fs::path &folder)
{
    std::map<std::string, std::string> out;
    for (const auto &e : fs::recursive_directory_iterator(folder)) {
        const std::string rel = e.path().lexically_relative(folder).string();
        if (e.is_symlink())
            out[rel] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file() && e.file_size() > (1u << 20))
            out[rel] = "(" + std::to_string(e.file_size()) + " bytes)"; // the sparse journal
        else if (e.is_regular_file())
            out[rel] = readBytes(e.path()).toStdString();
        else
            out[rel] = "(other)";
    }
    return out;
}

const PlantedJournal kPlanted[] = {
    {"absolute names",
     [](const fs::path &base, const fs::path &out) {
         write(base / "DBF/ABS.upgrade", "mardian-swap 1\nR\t" + (out / "evil.dbf").string() +
                                             "\t" + (out / "victim.txt").string() + "\nD\t" +
                                             (out / "keep.txt").string() + "\n");
     },
     "ABS.upgrade"},
    {"names that climb out",
     [](const fs::path &base, const fs::path &) {
         write(base / "DBF/UP.upgrade", "mardian-swap 1\nR\t../outside/evil.dbf\t../outside/"
                                        "victim.txt\nD\t../outside/keep.txt\n");
     },
     "UP.upgrade"},
    {"the files of another table",
     [](const fs::path &base, const fs::path &) {
         write(base / "DBF/EVIL.upgrade", "mardian-swap 1\nD\tSPRRAB.dbf\nD\tUSERS.dbf\n");
     },
     "EVIL.upgrade"},
    {"a new file that is a link out",
     [](const fs::path &base, const fs::path &out) {
         fs::create_symlink(out / "victim.txt", base / "DBF/~upg-LINK-1-1.dbf");
         write(base / "DBF/LINK.upgrade", "mardian-swap 1\nR\t~upg-LINK-1-1.dbf\tLINK.dbf\n");
     },
     "LINK.upgrade"},
    {"a target that is a link out",
     [](const fs::path &base, const fs::path &out) {
         write(base / "DBF/~upg-TGT-1-1.dbf", "new table");
         fs::create_symlink(out / "victim.txt", base / "DBF/TGT.dbf");
         write(base / "DBF/TGT.upgrade", "mardian-swap 1\nR\t~upg-TGT-1-1.dbf\tTGT.dbf\n");
     },
     "TGT.upgrade"},
    {"a target in another case than the table's file",
     [](const fs::path &base, const fs::path &) {
         write(base / "DBF/~upg-CASE-1-1.dbf", "new table");
         write(base / "DBF/CASE.dbf", "old table");
         write(base / "DBF/CASE.upgrade", "mardian-swap 1\nR\t~upg-CASE-1-1.dbf\tCASE.dbF\n");
     },
     "CASE.upgrade"},
    {"a journal that is a link out",
     [](const fs::path &base, const fs::path &out) {
         write(out / "journal.txt", "mardian-swap 1\nD\tJL.cdx\n");
         write(base / "DBF/JL.cdx", "the index");
         fs::create_symlink(out / "journal.txt", base / "DBF/JL.upgrade");
     },
     "JL.upgrade"},
    {"a sparse journal of 3 GB",
     [](const fs::path &base, const fs::path &) {
         write(base / "DBF/BIG.upgrade", "mardian-swap 1\n");
         fs::resize_file(base / "DBF/BIG.upgrade", 3ull << 30);
     },
     "BIG.upgrade"},
    {"a journal that is a pipe",
     [](const fs::path &base, const fs::path &) {
         ASSERT_EQ(::mkfifo((base / "DBF/PIPE.upgrade").c_str(), 0600), 0);
     },
     "PIPE.upgrade"},
};

class PlantedJournalTest : public SwapJournalTest, public ::testing::WithParamInterface<size_t>
{
};

TEST_P(PlantedJournalTest, IsSetAsideAndNothingIsTouched)
{
    const PlantedJournal &c = kPlanted[GetParam()];
    SCOPED_TRACE(c.what);
    TempFolder outside;
    write(outside.path() / "victim.txt", "a user's file");
    write(outside.path() / "keep.txt", "another");
    write(outside.path() / "evil.dbf", "the replacement");
    // The user's folder, as reached from the base by "..".
    fs::create_symlink(outside.path(), folder.path() / "outside");
    c.plant(folder.path(), outside.path());
    const auto outsideBefore = contentOf(outside.path());
    auto baseBefore = contentOf(file("DBF"));
    baseBefore.erase(c.journal);

    const data::SwapOutcome start = data::FinishInterruptedSwaps(dbfFolder());
    EXPECT_TRUE(start.failure.isEmpty()) << start.failure.toStdString();
    EXPECT_TRUE(start.setAside.contains(QString::fromLatin1(c.journal)))
        << start.setAside.toStdString();
    EXPECT_EQ(contentOf(outside.path()), outsideBefore);
    auto baseAfter = contentOf(file("DBF"));
    EXPECT_EQ(baseAfter.erase(c.journal), 0u) << "the journal is no longer obeyed";
    EXPECT_EQ(baseAfter.erase(std::string(c.journal) + ".refused"), 1u) << "it was set aside";
    EXPECT_EQ(baseAfter, baseBefore);
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedJournalTest,
                         ::testing::Range(size_t(0), std::size(kPlanted)));

// The start shows which journal it set aside and goes on.
TEST_F(SwapJournalTest, StartNamesTheJournalItSetAsideAndGoesOn)
{
    TempFolder outside;
    write(outside.path() / "victim.txt", "a user's file");
    write(file("DBF/EVIL.upgrade"),
          "mardian-swap 1\nD\t" + (outside.path() / "victim.txt").string() + "\n");
    data::StartupChecks checks(dm);
    EXPECT_TRUE(checks.RunChecks());
    EXPECT_EQ(readBytes(outside.path() / "victim.txt"), QByteArray("a user's file"));
    const std::vector<QString> errors = messenger.texts(common::MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QString::fromStdString(file("DBF/EVIL.upgrade").string())))
        << errors[0].toStdString();
}

} // namespace
