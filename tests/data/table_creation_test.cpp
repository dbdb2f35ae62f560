// Creating tables from field lists, the field check, and the rebuild of every index the first
// time the program opens a base.
#include "data/field_check.h"
#include "data/index_marker.h"
#include "data/index_tags.h"

#include "data_fixture.h"

namespace {

using namespace datatest;
using common::MessageKind;

class TableCreationTest : public DataTest
{
protected:
    std::vector<std::string> fieldNames(const fs::path &dbf)
    {
        xbase::OpenOptions o;
        o.path = dbf.string();
        std::vector<std::string> out;
        const auto table = env.open(o);
        for (const xbase::FieldInfo &f : table->fields())
            out.push_back(f.name + ":" + std::string(1, f.type) + std::to_string(f.length) + "." +
                          std::to_string(f.decimals));
        return out;
    }
};

TEST_F(TableCreationTest, CreatesOnlyTheFilledEntriesOfALongList)
{
    std::vector<data::StrucDbf> fields(250);
    fields[0] = {"TN", "N", 6, 0, ""};
    fields[1] = {"fio", "C", 50, 0, "*"};
    fields[2] = {"SM", "N", 15, 2, "N"};
    const QString path = QString::fromStdString(file("work/new.dbf").string());
    fs::create_directories(file("work"));
    ASSERT_TRUE(dm.CreateDBF(path, dm.TableWork, fields));
    EXPECT_EQ(fieldNames(file("work/new.dbf")),
              (std::vector<std::string>{"TN:N6.0", "FIO:C50.0", "SM:N15.2"}));
    EXPECT_FALSE(dm.TableWork.isOpen());
    EXPECT_EQ(headerByte(file("work/new.dbf"), 29), 0x26);
}

TEST_F(TableCreationTest, EntriesAfterAGapAreNotDropped)
{
    std::vector<data::StrucDbf> fields(5);
    fields[0] = {"A", "C", 5, 0, ""};
    fields[2] = {"B", "D", 8, 0, ""};
    fields[3] = {"", "C", 5, 0, ""}; // no name: nothing to create
    fields[4] = {"M", "M", 10, 0, ""};
    ASSERT_TRUE(
        dm.CreateDBF(QString::fromStdString(file("DBF/GAP.dbf").string()), dm.TableWork, fields));
    EXPECT_EQ(fieldNames(file("DBF/GAP.dbf")),
              (std::vector<std::string>{"A:C5.0", "B:D8.0", "M:M10.0"}));
    EXPECT_TRUE(fs::exists(file("DBF/GAP.fpt")));
}

TEST_F(TableCreationTest, NameWithoutFolderGoesBesideTheObjectsLastTable)
{
    ASSERT_TRUE(dm.OpenApDBF(dm.TableWork, request("KLADR\\", "CITY")).ok());
    dm.CloseTable(dm.TableWork);
    ASSERT_TRUE(dm.CreateDBF("Test.dbf", dm.TableWork, {{"A", "C", 5, 0, ""}}));
    EXPECT_TRUE(fs::exists(file("KLADR/Test.dbf")));
}

TEST_F(TableCreationTest, StoredRelativePathLandsUnderTheBaseFolder)
{
    fs::create_directories(file("WORK"));
    ASSERT_TRUE(dm.CreateDBF("work\\Sp1_1.dbf", dm.TableWork, {{"A", "C", 5, 0, ""}}));
    EXPECT_TRUE(fs::exists(file("WORK/Sp1_1.dbf"))) << "the folder matched without regard to case";
    ASSERT_TRUE(dm.CreateDBF("Bare.dbf", dm.TableWork1, {{"A", "C", 5, 0, ""}}));
    EXPECT_TRUE(fs::exists(file("Bare.dbf"))) << "a bare name with no last table: the base folder";
}

TEST_F(TableCreationTest, BaseListIsCreatedInTheWindowsCodePage)
{
    ASSERT_TRUE(dm.CreateDBF(QString::fromStdString(file("COMMONDB/NEW.dbf").string()),
                             dm.TableWork, {{"NAME", "C", 50, 0, ""}}, false));
    EXPECT_EQ(headerByte(file("COMMONDB/NEW.dbf"), 29), 0xC9);
}

TEST_F(TableCreationTest, RefusalsAreReportedAndReturnFalse)
{
    const QString nowhere = QString::fromStdString(file("no/such/folder/T.dbf").string());
    EXPECT_FALSE(dm.CreateDBF(nowhere, dm.TableWork, {{"A", "C", 5, 0, ""}}));
    EXPECT_EQ(messenger.texts(MessageKind::Error),
              std::vector<QString>{"Не могу создать файл " + nowhere + "!!!"});

    messenger.messages.clear();
    const QString bad = QString::fromStdString(file("DBF/BAD.dbf").string());
    EXPECT_FALSE(dm.CreateDBF(bad, dm.TableWork, {{"1A", "C", 5, 0, ""}}));
    EXPECT_EQ(messenger.texts(MessageKind::Error),
              std::vector<QString>{"Invalid field name. Field names must begin with a letter"});
    EXPECT_FALSE(fs::exists(file("DBF/BAD.dbf")));

    messenger.messages.clear();
    EXPECT_FALSE(dm.CreateDBF(bad, dm.TableWork, std::vector<data::StrucDbf>(10)));
    EXPECT_EQ(messenger.texts(MessageKind::Error).size(), 1u) << "an empty list creates nothing";
}

TEST_F(TableCreationTest, CreatingOverATableInUseIsRefused)
{
    ASSERT_TRUE(dm.OpenApDBF(dm.TableVOP, request("DBF\\", "SPRVOP")).ok());
    const QString path = QString::fromStdString(file("DBF/SPRVOP.dbf").string());
    EXPECT_FALSE(dm.CreateDBF(path, dm.TableWork, {{"A", "C", 5, 0, ""}}));
    EXPECT_TRUE(dm.TableVOP.isOpen());
    EXPECT_GT(dm.TableVOP->fields().size(), 1u) << "the open table is untouched";
}

TEST_F(TableCreationTest, CheckFieldComparesNameTypeAndSize)
{
    env.createTable(file("DBF/CHECK.dbf").string(),
                    {{"FS_ERR", 'C', 0, 1, 0}, {"FS_OK", 'L', 0, 1, 0}, {"SM", 'N', 0, 10, 2}});
    ASSERT_TRUE(dm.OpenApDBF(dm.TableWork, request("DBF\\", "CHECK")).ok());
    const xbase::Table *t = dm.TableWork.get();
    struct Case
    {
        const char *name, *type;
        int decimals, minWidth, code;
    };
    const Case cases[] = {
        {"FS_ERR", "L", 0, 1, 2}, {"FS_SND", "L", 0, 1, 1}, {"FS_OK", "L", 0, 1, 0},
        {"FS_OK", "", 0, 0, 0},   {"SM", "N", 2, 10, 0},    {"SM", "N", 2, 11, 3},
        {"SM", "N", 0, 5, 3},     {"SM", "N", 0, 0, 0},     {"sm", "N", 2, 10, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.type + " " + std::to_string(c.minWidth));
        EXPECT_EQ(data::CheckField(t, c.name, c.type, c.decimals, c.minWidth), c.code);
    }
    EXPECT_EQ(data::CheckField(nullptr, "A", "C", 0, 1), 0);
}

TEST_F(TableCreationTest, FirstOpenRebuildsEveryIndexThenWritesTheMarker)
{
    // An index of another program: the right tag names, other keys.
    makeIndex("DBF/SPRVOP.dbf", {{"SVOP_1", "upper(NAMEO)"}});
    ASSERT_TRUE(dm.OpenApDBF(dm.TableVOP, request("DBF\\", "SPRVOP", "SVOP_1")).ok());
    ASSERT_FALSE(data::HasOwnIndexMarker(folder.qpath()));

    ASSERT_TRUE(dm.EnsureOwnIndexes());
    EXPECT_TRUE(data::HasOwnIndexMarker(folder.qpath()));
    EXPECT_FALSE(dm.TableVOP.isOpen()) << "the module's tables were closed for the rebuild";
    for (const char *table :
         {"DBF/SPRVOP.dbf", "DBF/ZARVX.dbf", "DBF/JUR1.dbf", "KLADR/STREET.dbf"}) {
        SCOPED_TRACE(table);
        EXPECT_TRUE(fs::exists(file(table).replace_extension(".cdx")));
    }
    EXPECT_FALSE(fs::exists(file("DBF/ZSETUP.cdx")));
    ASSERT_TRUE(dm.OpenApDBF(dm.TableVOP, request("DBF\\", "SPRVOP", "SVOP_1")).ok());
    EXPECT_EQ(dm.TableVOP->tagNames().size(), 5u);
    for (const auto &run : progress.runs)
        EXPECT_TRUE(run.ended);

    const size_t runs = progress.runs.size();
    EXPECT_TRUE(dm.EnsureOwnIndexes());
    EXPECT_EQ(progress.runs.size(), runs) << "a marked base is not rebuilt again";
}

TEST_F(TableCreationTest, FirstOpenRebuildWaitsUntilTheBaseIsFree)
{
    makeIndex("DBF/SPRVOP.dbf", {{"SVOP_1", "upper(NAMEO)"}});
    const QByteArray before = readBytes(file("DBF/SPRVOP.cdx"));
    {
        Holder other(file("DBF/ZARVX.dbf"));
        ASSERT_TRUE(other.holding());
        EXPECT_FALSE(dm.EnsureOwnIndexes());
    }
    EXPECT_FALSE(data::HasOwnIndexMarker(folder.qpath()));
    EXPECT_TRUE(progress.runs.empty()) << "nothing rebuilt while one table is busy";
    EXPECT_EQ(readBytes(file("DBF/SPRVOP.cdx")), before);
    EXPECT_EQ(messenger.texts(MessageKind::Error).size(), 1u);
}

TEST_F(TableCreationTest, CancelledFirstOpenRebuildWritesNoMarker)
{
    progress.cancel = true;
    EXPECT_FALSE(dm.EnsureOwnIndexes());
    EXPECT_FALSE(data::HasOwnIndexMarker(folder.qpath()));
}

} // namespace

namespace {

using namespace datatest;

TEST(GeneratedBase, ComesWithEveryIndexAndOpensWithoutARebuild)
{
    TempFolder dir;
    const fs::path out = dir.path() / "base";
    const std::string command =
        std::string(MARDIAN_BINARY_DIR "/bin/mkbase ") + out.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    xbase::Environment env;
    common::RecordingMessenger messenger;
    common::RecordingProgress progress;
    data::TDMform dm(env, messenger, QString::fromStdString(out.string()));
    dm.SetBaseFolder(QString::fromStdString(out.string()));
    dm.SetIndexProgress(&progress);
    EXPECT_TRUE(dm.EnsureOwnIndexes());
    ASSERT_TRUE(dm.OpenAll());
    ASSERT_TRUE(dm.InitJournals());
    for (const char *folder : {"DBF", "KLADR"}) {
        for (const auto &entry : fs::directory_iterator(out / folder)) {
            if (entry.path().extension() != ".dbf")
                continue;
            const QString name = QString::fromStdString(entry.path().stem().string());
            const data::TableTags *tags = data::FindTableTags(name);
            if (!tags || tags->tags.empty())
                continue;
            SCOPED_TRACE(name.toStdString());
            data::TableObject t("TableTest");
            const data::OpenResult r = dm.OpenApDBF(
                t, request(QString::fromLatin1(folder) + "\\", name, tags->tags[0].name));
            ASSERT_TRUE(r.ok());
            EXPECT_FALSE(r.recovered);
            EXPECT_EQ(t->tagNames().size(), tags->tags.size());
        }
    }
    EXPECT_TRUE(progress.runs.empty());
    EXPECT_TRUE(messenger.messages.empty());
}

} // namespace
