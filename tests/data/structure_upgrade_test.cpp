// Rebuilding tables of an older layout: values kept by field name, widths never cut, the
// rebuild refused while another workstation has the table, and a crash in the middle of the
// file swap leaving a whole table.
#include "startup_fixture.h"

#include "data/structure_upgrade.h"
#include "data/table_swap.h"

#include "xbase/file_io.h"

using namespace datatest;
using namespace startuptest;

namespace {

// The tag, when given, is the index order the opened table stands on: the reports tests ask for
// "Ot1" and find "OT1" current.
data::OpenRequest dbfRequest(const QString &name, const QString &tag = {})
{
    return request(QStringLiteral("DBF\\"), name, tag);
}

// Gives the names in the same form as names() does for a file's fields, so one comparison covers
// their count, order and spelling.
std::vector<std::string> listNames(const std::vector<data::StrucDbf> &list)
{
    std::vector<std::string> out;
    for (const auto &f : list)
        out.push_back(f.Name.toStdString());
    return out;
}

// The tests prepare and read the files through env and run the upgrade through dm. The env helpers
// open a table exclusively, so a test closes dm's table before it reshapes or reads the file.
class StructureUpgradeTest : public DataTest
{
protected:
    fs::path zsetup() const { return file("DBF/ZSETUP.dbf"); }
    fs::path massot() const { return file("DBF/MASSOT.dbf"); }
    QString dbfFolder() const { return QString::fromStdString(file("DBF").string()); }

    data::UpgradeStatus upgradeSetup()
    {
        return data::CheckTableStructure(dm, dm.TableSet, dbfRequest("ZSETUP"),
                                         data::SetupFields());
    }
    data::UpgradeStatus upgradeReports()
    {
        return data::CheckTableStructure(dm, dm.TableOt, dbfRequest("MASSOT", "Ot1"),
                                         data::ReportsFields());
    }
    // A MASSOT of an older program: without NORAS.
    void olderReports()
    {
        // reshape also deletes MASSOT.cdx, so a test that needs an index beforehand has to open
        // the table through dm first.
        reshape(env, massot(), [](Fields &f) { dropField(f, "NORAS"); });
    }
};

// The rebuild tests compare the files with these same lists, so a field lost from a list would go
// unnoticed there. The fixed counts and names here catch it.
TEST(FieldListsTest, TablesHaveTheirFieldCountsAndPasswordRoom)
{
    EXPECT_EQ(data::SetupFields().size(), 71u);
    EXPECT_EQ(data::UsersFields().size(), 11u);
    EXPECT_EQ(data::SysFileFields().size(), 20u);
    EXPECT_EQ(data::StrucFields().size(), 42u);
    EXPECT_EQ(data::ReportsFields().size(), 115u);
    EXPECT_EQ(data::BaseListFields().size(), 9u);
    EXPECT_EQ(data::SetupFields().back().Name, QStringLiteral("PANELH"));
    EXPECT_EQ(data::ReportsFields().back().Name, QStringLiteral("NORAS"));
    EXPECT_EQ(data::UsersFields()[2].Name, QStringLiteral("PAROL"));
    EXPECT_EQ(data::UsersFields()[2].Len, 100);
}

TEST_F(StructureUpgradeTest, SettingsWithoutPanelhAreRebuiltWithAll71FieldsKeepingTheRow)
{
    reshape(env, zsetup(), [](Fields &f) { dropField(f, "PANELH"); });
    editRow(env, zsetup(), 1,
            {{"NAME_OR", "ООО \"Ромашка\""},
             {"PATH", "/srv/base/"},
             {"COLORWIN", "11458559"},
             {"CORNERS", "T"},
             {"TNZAP", "1234"}});
    // Read after the edit and before dm opens the table, so it holds the old layout's rows with
    // the new values.
    const std::vector<Row> before = readRows(env, zsetup());

    ASSERT_TRUE(dm.OpenApDBF(dm.TableSet, dbfRequest("ZSETUP")).ok());
    EXPECT_EQ(upgradeSetup(), data::UpgradeStatus::Rebuilt);
    ASSERT_TRUE(dm.TableSet.isOpen());
    dm.CloseTable(dm.TableSet);

    EXPECT_EQ(names(fieldsOf(env, zsetup())), listNames(data::SetupFields()));
    const std::vector<Row> after = readRows(env, zsetup());
    ASSERT_EQ(after.size(), before.size());
    // PANELH was dropped before these rows were read, so the loop covers the fields of the old
    // layout and the "*" mark; the added field is checked on its own below.
    for (const auto &[name, value] : before[0])
        EXPECT_EQ(after[0].at(name), value) << name;
    EXPECT_EQ(after[0].at("PANELH"), "");
    EXPECT_TRUE(leftovers(file("DBF")).empty());
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(StructureUpgradeTest, WiderFieldIsAcceptedAndKeepsItsWidthWhenAnotherFieldForcesARebuild)
{
    // "/srv/" is 5 characters and 249 more fill the field to its last position, so a width smaller
    // by even one would cut the text.
    const std::string longPath = "/srv/" + std::string(249, 'p'); // 254 characters
    reshape(env, zsetup(), [](Fields &f) { setWidth(f, "PATH", 254); });
    editRow(env, zsetup(), 1, {{"PATH", longPath}});
    // The status alone would not show a needless rewrite; equal bytes after the check do.
    const QByteArray bytes = readBytes(zsetup());

    ASSERT_TRUE(dm.OpenApDBF(dm.TableSet, dbfRequest("ZSETUP")).ok());
    EXPECT_EQ(upgradeSetup(), data::UpgradeStatus::UpToDate);
    dm.CloseTable(dm.TableSet);
    EXPECT_EQ(readBytes(zsetup()), bytes);

    // Rebuilt for PANELH, the wide PATH must not lose its last characters.
    reshape(env, zsetup(), [](Fields &f) { dropField(f, "PANELH"); });
    ASSERT_TRUE(dm.OpenApDBF(dm.TableSet, dbfRequest("ZSETUP")).ok());
    EXPECT_EQ(upgradeSetup(), data::UpgradeStatus::Rebuilt);
    dm.CloseTable(dm.TableSet);
    const Fields fields = fieldsOf(env, zsetup());
    // The width comes from the file here, not from the list, while PAROL in the operators test
    // grows from 20 to the list's 100: a rebuild widens a field but does not narrow it.
    EXPECT_EQ(fields[size_t(indexOf(fields, "PATH"))].length, 254);
    EXPECT_EQ(readRows(env, zsetup())[0].at("PATH"), longPath);
}

TEST_F(StructureUpgradeTest, OperatorsRebuildKeepsEveryFieldAndDeletedRows)
{
    const fs::path users = file("DBF/USERS.dbf");
    // Narrowed before the rows are added, so they are stored in the old layout, and the width of
    // PAROL is the reason for the rebuild.
    reshape(env, users, [](Fields &f) { setWidth(f, "PAROL", 20); });
    appendRow("DBF/USERS.dbf", {{"ID", "1"},
                                {"NAME", "supervisor"},
                                {"PAROL", "secret"},
                                {"STAT", "104"},
                                {"FAM_OP", "Иванов"},
                                {"IMIA_OP", "Петр"},
                                {"OTCH_OP", "Сидорович"},
                                {"FLAGS", "10101010101010101"},
                                {"VUF", "2"},
                                {"IDFORMS", "7"},
                                {"PARM", "101"}});
    // Most fields of this row stay blank, so the comparison below also covers empty values. The
    // row is marked deleted in the next step.
    appendRow("DBF/USERS.dbf", {{"ID", "2"}, {"NAME", "ушедший"}, {"STAT", "271"}});
    editRow(env, users, 2, {}, true);
    const std::vector<Row> before = readRows(env, users);

    // Unlike the settings test, the table is not opened first: the check has to open it by the
    // request itself.
    EXPECT_EQ(data::CheckTableStructure(dm, dm.TableUSE, dbfRequest("USERS"), data::UsersFields()),
              data::UpgradeStatus::Rebuilt);
    dm.CloseTable(dm.TableUSE);

    const Fields fields = fieldsOf(env, users);
    EXPECT_EQ(fields[size_t(indexOf(fields, "PAROL"))].length, 100);
    const std::vector<Row> after = readRows(env, users);
    ASSERT_EQ(after.size(), 2u);
    for (size_t r = 0; r < before.size(); ++r)
        for (const auto &[name, value] : before[r]) {
            // PAROL is wider after the rebuild, so trailing blanks may differ and are cut from
            // both sides. For "secret" followed by blanks the last other character is at 5, so 6
            // are kept; for an all-blank value npos + 1 wraps to 0 and gives an empty string.
            const std::string got = after[r].at(name);
            EXPECT_EQ(got.substr(0, got.find_last_not_of(' ') + 1),
                      value.substr(0, value.find_last_not_of(' ') + 1))
                << name;
        }
    // The loop compares the marks before and after, which would also agree if the row had never
    // been deleted; this line rules that out.
    EXPECT_EQ(after[1].at("*"), "1");
}

TEST_F(StructureUpgradeTest, ReportsRebuildMovesMemoTextsAndBuildsTheTags)
{
    olderReports();
    const std::vector<Row> before = readRows(env, massot());
    // With no rows the loop below would compare nothing and the test would pass without proving
    // anything.
    ASSERT_FALSE(before.empty());

    ASSERT_TRUE(dm.OpenApDBF(dm.TableOt, dbfRequest("MASSOT", "Ot1")).ok());
    EXPECT_EQ(upgradeReports(), data::UpgradeStatus::Rebuilt);
    ASSERT_TRUE(dm.TableOt.isOpen());
    // reshape removed the old index, so these tags can only come from one built since then.
    EXPECT_EQ(tagsOf(dm.TableOt), (std::vector<std::string>{"OT1", "OT2", "OT3", "OT4", "OT5"}));
    EXPECT_EQ(dm.TableOt->order(), "OT1");
    dm.CloseTable(dm.TableOt);

    const std::vector<Row> after = readRows(env, massot());
    ASSERT_EQ(after.size(), before.size());
    for (size_t r = 0; r < before.size(); ++r) {
        // readRows gives memo fields by their text, so the check holds wherever the new .fpt
        // places them.
        EXPECT_EQ(after[r].at("FORMULA"), before[r].at("FORMULA"));
        EXPECT_EQ(after[r].at("ID_SYSTEM"), before[r].at("ID_SYSTEM"));
    }
    EXPECT_TRUE(leftovers(file("DBF")).empty());
}

TEST_F(StructureUpgradeTest, RebuildIsRefusedWhileAnotherWorkstationHasTheTable)
{
    olderReports();
    ASSERT_TRUE(dm.OpenApDBF(dm.TableOt, dbfRequest("MASSOT", "Ot1")).ok()); // builds the index
    dm.CloseTable(dm.TableOt);
    const QByteArray dbf = readBytes(massot());
    const QByteArray fpt = readBytes(file("DBF/MASSOT.fpt"));
    const QByteArray cdx = readBytes(file("DBF/MASSOT.cdx"));
    // Makes sure there is an index to compare; otherwise the check of the .cdx at the end would
    // say nothing.
    ASSERT_FALSE(cdx.isEmpty());
    ASSERT_TRUE(dm.OpenApDBF(dm.TableOt, dbfRequest("MASSOT", "Ot1")).ok());
    {
        Holder other(massot());
        // Without a real holder the upgrade would have no reason to refuse.
        ASSERT_TRUE(other.holding());
        EXPECT_EQ(upgradeReports(), data::UpgradeStatus::Refused);
    }
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_TRUE(messenger.messages[0].text.contains(QStringLiteral("другом рабочем месте")));
    EXPECT_TRUE(dm.TableOt.isOpen()); // the program goes on reading the old table
    dm.CloseTable(dm.TableOt);
    // A refusal must come before anything is written, so the table, its memo file and its index
    // are compared byte for byte.
    EXPECT_EQ(readBytes(massot()), dbf);
    EXPECT_EQ(readBytes(file("DBF/MASSOT.fpt")), fpt);
    EXPECT_EQ(readBytes(file("DBF/MASSOT.cdx")), cdx);
    EXPECT_TRUE(leftovers(file("DBF")).empty());
}

// A crash after the k-th rename of the swap (the .dbf, the .fpt, the .cdx): the journal
// remains, and finishing it gives the new table whole.
class SwapCrashTest : public StructureUpgradeTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SwapCrashTest, CrashBetweenRenamesLeavesATableThatFinishesWhole)
{
    olderReports();
    const std::vector<Row> before = readRows(env, massot());
    const int crashAfter = GetParam();

    // The upgrade runs in a forked child, so dm and messenger here keep their state, and _exit
    // skips destructors as a crash would. If the swap made fewer renames than crashAfter, the
    // child would end with 0 and this would fail.
    ASSERT_TRUE(killedAfterRename(crashAfter, [&] { upgradeReports(); }));
    // Holds after the third rename too, so the journal outlives the last file it names.
    ASSERT_TRUE(fs::exists(file("DBF/MASSOT.upgrade")));

    // The next start finishes the swap before opening the table.
    EXPECT_EQ(upgradeReports(), data::UpgradeStatus::UpToDate);
    ASSERT_TRUE(dm.TableOt.isOpen());
    EXPECT_EQ(tagsOf(dm.TableOt).size(), 5u);
    dm.CloseTable(dm.TableOt);
    EXPECT_EQ(names(fieldsOf(env, massot())), listNames(data::ReportsFields()));
    const std::vector<Row> after = readRows(env, massot());
    ASSERT_EQ(after.size(), before.size());
    for (size_t r = 0; r < before.size(); ++r)
        EXPECT_EQ(after[r].at("FORMULA"), before[r].at("FORMULA"));
    EXPECT_TRUE(leftovers(file("DBF")).empty());
    EXPECT_TRUE(messenger.messages.empty());
}

// With 1 the new .dbf stands beside the old .fpt; with 3 the files are in place and just the
// journal is left to clear.
INSTANTIATE_TEST_SUITE_P(AfterEachRename, SwapCrashTest, ::testing::Values(1, 2, 3));

TEST_F(StructureUpgradeTest, FailingSwapIsReportedAndFinishedAtTheNextStart)
{
    olderReports();
    // The hook throws inside this process instead of killing it, so the upgrade has to catch the
    // error, report it and return Failed.
    data::SetSwapFaultHook([](const QString &target) {
        if (target.endsWith(QLatin1String(".dbf")))
            throw xbase::Error(xbase::ErrorCode::Io, "диск переполнен");
    });
    ASSERT_TRUE(dm.OpenApDBF(dm.TableOt, dbfRequest("MASSOT", "Ot1")).ok());
    EXPECT_EQ(upgradeReports(), data::UpgradeStatus::Failed);
    // The hook is global to the process and would otherwise stay set for the finishing below and
    // for later tests.
    data::SetSwapFaultHook({});
    EXPECT_FALSE(dm.TableOt.isOpen()); // its files are of two layouts until the swap ends
    ASSERT_EQ(messenger.texts(common::MessageKind::Error).size(), 1u);
    EXPECT_TRUE(messenger.texts(common::MessageKind::Error)[0].contains(
        QStringLiteral("при следующем запуске")));
    dm.CloseTable(dm.TableOt);

    EXPECT_TRUE(data::FinishInterruptedSwaps(dbfFolder()).failure.isEmpty());
    EXPECT_EQ(names(fieldsOf(env, massot())), listNames(data::ReportsFields()));
    EXPECT_TRUE(leftovers(file("DBF")).empty());
}

TEST_F(StructureUpgradeTest, JournalLockedByARunningSwapIsLeftAlone)
{
    const fs::path journal = file("DBF/MASSOT.upgrade");
    // After the heading line, a D line names a file to delete, here the index that no longer fits
    // the table.
    writeBytes(journal, "mardian-swap 1\nD\tMASSOT.cdx\n");
    writeBytes(file("DBF/MASSOT.cdx"), "an index of the old layout");
    {
        // The lock of another open file stands for a swap running on another workstation.
        xbase::File running(journal.string(), xbase::File::Mode::ReadWrite);
        ASSERT_TRUE(running.tryLock(0, 1, true));
        // A locked journal does not count as a failure, so the result alone cannot tell skipping
        // from finishing; the two files still being there does.
        EXPECT_TRUE(data::FinishInterruptedSwap(dbfFolder(), "MASSOT").failure.isEmpty());
        EXPECT_TRUE(fs::exists(journal));
        EXPECT_TRUE(fs::exists(file("DBF/MASSOT.cdx")));
    }
    // The lock went with the File at the end of the block, so the same call now carries out the D
    // line and removes the journal.
    EXPECT_TRUE(data::FinishInterruptedSwap(dbfFolder(), "MASSOT").failure.isEmpty());
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(fs::exists(file("DBF/MASSOT.cdx")));
}

TEST_F(StructureUpgradeTest, LeftoversOfARebuildThatNeverSwappedAreRemoved)
{
    olderReports();
    writeBytes(file("DBF/~upg-MASSOT-1-1.dbf"), "half written");
    // An R line renames its first file to its second. Under the name .upgrade.new the journal is
    // not yet in force; obeying it would put "half written" in place of MASSOT.dbf.
    writeBytes(file("DBF/MASSOT.upgrade.new"),
               "mardian-swap 1\nR\t~upg-MASSOT-1-1.dbf\tMASSOT.dbf\n");
    const QByteArray old = readBytes(massot());

    // Rebuilt shows that the old table was still there to read and that the upgrade started afresh
    // from it.
    EXPECT_EQ(upgradeReports(), data::UpgradeStatus::Rebuilt);
    dm.CloseTable(dm.TableOt);
    EXPECT_NE(readBytes(massot()), old);
    EXPECT_TRUE(leftovers(file("DBF")).empty());
}

} // namespace
