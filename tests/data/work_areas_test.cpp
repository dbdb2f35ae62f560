// Work areas, the language's work tables, alias resolution for conditions, the file list and
// the exclusive-use count over it.
#include "data_fixture.h"

#include "xbase/error.h"

namespace {

using namespace datatest;
using common::MessageKind;

class WorkAreasTest : public DataTest
{
protected:
    // Adds a journal row to SYSFILE.
    void addJournal(int num, const std::string &name)
    {
        appendRow("DBF/SYSFILE.dbf",
                  {{"TYPE", "JUR"}, {"NUM", std::to_string(num)}, {"NAME", name}});
    }
};

TEST_F(WorkAreasTest, DefTableResolvesEveryNameAndAlias)
{
    struct Case
    {
        const char *name;
        data::TableObject *table;
    };
    const Case cases[] = {
        {"SPRRAB", &dm.TableSR},   {"SR", &dm.TableSR},      {"ZSETUP", &dm.TableSet},
        {"SET", &dm.TableSet},     {"ZARVX", &dm.TableZar},  {"ZAR", &dm.TableZar},
        {"PARM", &dm.TableParm},   {"PRM", &dm.TableParm},   {"ZARARC", &dm.TableZarArc},
        {"NAK", &dm.TableZarArc},  {"ARCHIV", &dm.TableARC}, {"ARC", &dm.TableARC},
        {"KADRS", &dm.TableKadrs}, {"KDR", &dm.TableKadrs},  {"SPRFL", &dm.TablePSR},
        {"PSR", &dm.TablePSR},     {"WORK", &dm.TableW1},    {"STATE", &dm.TableManTable},
        {"ST", &dm.TableManTable}, {"SPRVOP", &dm.TableVOP}, {"VOP", &dm.TableVOP},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_EQ(dm.DefTable(c.name, &error), c.table);
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST_F(WorkAreasTest, DefTableReportsUnknownNamesInsteadOfFallingBack)
{
    addJournal(2, "Журнал два");
    ASSERT_TRUE(dm.InitJournals());
    // Names compare exactly: "zar" is no work area, nor " VOP" or "jur2".
    for (const char *name :
         {"MANTABLE", "XYZ", "JUR0", "JUR", "JURX", "JUR3", "JUROP", "", "zar", " VOP", "jur2"}) {
        SCOPED_TRACE(name);
        QString error;
        EXPECT_EQ(dm.DefTable(name, &error), nullptr);
        EXPECT_EQ(error, QStringLiteral("Неизвестная таблица или псевдоним ") + name);
    }
    EXPECT_EQ(dm.DefTable("JUR2"), dm.JournalTable(2));
    EXPECT_NE(dm.JournalTable(2), nullptr);
}

TEST_F(WorkAreasTest, JournalObjectsFollowTheChosenBase)
{
    // The base comes with journal 1; another with number 5 makes the array five long.
    addJournal(5, "Пятый");
    ASSERT_TRUE(dm.InitJournals());
    EXPECT_EQ(dm.JournalTables.size(), 5u);
    EXPECT_NE(dm.JournalTable(1), nullptr);
    EXPECT_EQ(dm.JournalTable(3), nullptr);
    EXPECT_NE(dm.JournalTable(5), nullptr);
    EXPECT_EQ(dm.JournalTable(6), nullptr);
}

TEST_F(WorkAreasTest, WorkTablesAreFiveAndTheSixthIsRefused)
{
    addJournal(2, "Два");
    ASSERT_TRUE(dm.InitJournals());
    EXPECT_EQ(dm.RetTableW(0), nullptr);
    EXPECT_EQ(dm.RetTableW(6), nullptr);
    for (int j = 1; j <= 4; ++j)
        EXPECT_EQ(dm.AddOpenedTable(QStringLiteral("T%1").arg(j)), j);
    EXPECT_EQ(dm.AddOpenedTable("JUR2"), 5);
    EXPECT_EQ(dm.AddOpenedTable("T6"), 0);
    EXPECT_EQ(messenger.texts(MessageKind::Error).size(), 1u);
    EXPECT_EQ(dm.OpenedTables().size(), 5);

    EXPECT_EQ(dm.DefTable("T3"), &dm.TableW3);
    EXPECT_EQ(dm.DefTable("t3"), nullptr);
    EXPECT_EQ(dm.DefTable("JUR2"), &dm.TableW5) << "a program's table wins over the journal";
    EXPECT_EQ(dm.DefTable("ZAR"), &dm.TableZar) << "the work areas come first";
    dm.ClearOpenedTables();
    EXPECT_EQ(dm.DefTable("JUR2"), dm.JournalTable(2));
    EXPECT_EQ(dm.DefTable("T3"), nullptr);
}

TEST_F(WorkAreasTest, ConditionsReadOtherTablesThroughTheWorkAreas)
{
    appendRow("DBF/SPRRAB.dbf", {{"TN", "42"}, {"FAM", "Петров"}});
    ASSERT_TRUE(dm.OpenApDBF(dm.TableSR, request("DBF\\", "SPRRAB", "SR_1")).ok());
    dm.TableSR->goTop();
    ASSERT_TRUE(dm.OpenApDBF(dm.TableVOP, request("DBF\\", "SPRVOP", "SVOP_1")).ok());
    EXPECT_EQ(dm.TableVOP->evaluate("SR->TN").num, 42);
    EXPECT_TRUE(dm.TableVOP->evaluate("trim(SPRRAB->FAM) == \"Петров\"").log);
    EXPECT_EQ(dm.TableVOP->evaluate("sr->tn").num, 42) << "aliases of conditions in any case";
    // A known area whose table is closed, and an unknown alias, are errors of the condition.
    EXPECT_THROW(dm.TableVOP->evaluate("ZAR->TN"), xbase::Error);
    EXPECT_THROW(dm.TableVOP->evaluate("NOSUCH->TN"), xbase::Error);
}

TEST_F(WorkAreasTest, FileListHasTheFixedRowsAndTheJournalsThatExist)
{
    addJournal(2, "Без файла");
    ASSERT_TRUE(dm.InitFiles());
    const auto &list = dm.FileList();
    ASSERT_EQ(list.size(), 24u) << "23 fixed rows and JUR1, whose file exists";
    EXPECT_EQ(list[0].Name, "SPRRAB");
    EXPECT_EQ(list[0].Table, &dm.TableSR);
    EXPECT_EQ(list[7].Name, "ZARVED");
    EXPECT_EQ(list[7].Table, &dm.TableVed) << "VED and ZARVED share one object";
    EXPECT_EQ(list[22].Name, "FORMS");
    EXPECT_TRUE(list[22].Tag.isEmpty());
    EXPECT_EQ(list[23].Name, "JUR1");
    EXPECT_EQ(list[23].Tag, "JUR1");
    EXPECT_EQ(list[23].Description, "Больничные листы");
    EXPECT_EQ(list[23].Table, dm.JournalTable(1));
    EXPECT_FALSE(dm.TableSys.isOpen());
}

TEST_F(WorkAreasTest, CloseAllClosesTheJournalsEvenWithoutSysfile)
{
    ASSERT_TRUE(dm.InitJournals());
    ASSERT_TRUE(dm.OpenApDBF(*dm.JournalTable(1), request("DBF\\", "JUR1")).ok());
    ASSERT_TRUE(dm.OpenApDBF(dm.TableZarRas, request("DBF\\", "ZARVX")).ok());
    ASSERT_TRUE(dm.OpenApDBF(dm.TableSR, request("DBF\\", "SPRRAB")).ok());
    fs::remove(file("DBF/SYSFILE.dbf"));
    dm.CloseAll();
    EXPECT_FALSE(dm.JournalTable(1)->isOpen());
    EXPECT_FALSE(dm.TableZarRas.isOpen());
    EXPECT_FALSE(dm.TableSR.isOpen());
}

TEST_F(WorkAreasTest, FileListWithoutSysfileFails)
{
    fs::remove(file("DBF/SYSFILE.dbf"));
    EXPECT_FALSE(dm.InitFiles());
    EXPECT_EQ(dm.CountExErr(), -1);
    EXPECT_EQ(messenger.texts(MessageKind::Error).front(), "Не нахожу файл SYSFILE");
}

TEST_F(WorkAreasTest, CountExErrCountsFilesInUseElsewhere)
{
    EXPECT_EQ(dm.CountExErr(), 0);
    {
        Holder other(file("DBF/SPRRAB.dbf"));
        ASSERT_TRUE(other.holding());
        EXPECT_EQ(dm.CountExErr(), 1);
    }
    fs::remove(file("DBF/INFO.dbf"));
    EXPECT_EQ(dm.CountExErr(), 1) << "a missing file cannot be taken either";
}

TEST_F(WorkAreasTest, CloseAllFilesClosesJournalsAndWorkTables)
{
    ASSERT_TRUE(dm.InitJournals());
    ASSERT_TRUE(dm.OpenApDBF(*dm.JournalTable(1), request("DBF\\", "JUR1", "JUR1")).ok());
    ASSERT_TRUE(dm.OpenApDBF(dm.TableW3, request("DBF\\", "SPRVOP")).ok());
    ASSERT_TRUE(dm.OpenApDBF(dm.TableSR, request("DBF\\", "SPRRAB")).ok());
    dm.CloseAllFiles();
    EXPECT_FALSE(dm.JournalTable(1)->isOpen());
    EXPECT_FALSE(dm.TableW3.isOpen());
    EXPECT_FALSE(dm.TableSR.isOpen());
}

} // namespace
