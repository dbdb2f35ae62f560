// The opener: tags on open tables, missing files, and the recovery of missing, damaged and
// wrongly ordered index files; exclusive-use probes against a second workstation.
#include "data/index_tags.h"

#include "data_fixture.h"

#include "base_source.h"

#include "common/dates.h"
#include "xbase/error.h"

namespace {

using namespace datatest;
using common::MessageKind;

class TableAccessTest : public DataTest
{
protected:
    std::vector<std::string> expectedTags(const QString &table)
    {
        std::vector<std::string> out;
        for (const data::TagDef &d : data::FindTableTags(table)->tags)
            out.push_back(QString::fromLatin1(d.name).toUpper().toStdString());
        return out;
    }
};

// The base the generator writes: every table opens through the opener with every tag the
// data module gives it, and shows the rows the source has.
TEST_F(TableAccessTest, EveryTableOfTheGeneratedBaseOpensWithItsTags)
{
    const mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
    data::TableObject table{"TableWork"};
    for (const mkbase::TableSpec &described : source.tables) {
        SCOPED_TRACE(described.folder + "/" + described.name);
        const QString name = QString::fromStdString(described.name);
        const data::TableTags *tags = data::FindTableTags(name);
        ASSERT_NE(tags, nullptr);
        std::vector<QString> orders{QString()};
        for (const data::TagDef &d : tags->tags)
            orders.push_back(QString::fromLatin1(d.name));
        for (const QString &tag : orders) {
            data::OpenRequest r =
                request(QString::fromStdString(described.folder) + "\\", name, tag);
            r.oem = described.codePage == xbase::CodePage::Cp866;
            ASSERT_TRUE(dm.OpenApDBF(table, r).ok()) << tag.toStdString();
            EXPECT_EQ(table->recCount(), described.rows.size());
            dm.CloseTable(table);
        }
    }
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(TableAccessTest, OpeningAnOpenTableWithAnotherTagKeepsTheRecord)
{
    for (int tn : {30, 10, 20})
        appendRow("DBF/SPRRAB.dbf",
                  {{"TN", std::to_string(tn)}, {"FAM", "Ф" + std::to_string(tn)}});
    ASSERT_TRUE(dm.OpenApDBF(dm.TableSR, request("DBF\\", "SPRRAB", "SR_1")).ok());
    xbase::Table &t = *dm.TableSR.get();
    ASSERT_TRUE(t.seek("    20"));
    const uint32_t recno = t.recno();

    const data::OpenResult again = dm.OpenApDBF(dm.TableSR, request("DBF\\", "SPRRAB", "sr_2"));
    EXPECT_EQ(again.status, data::OpenStatus::AlreadyOpen);
    EXPECT_TRUE(again.tagFound);
    EXPECT_EQ(t.order(), "SR_2");
    EXPECT_EQ(t.recno(), recno);
    t.skip();
    EXPECT_EQ(t.text(t.fieldIndex("TN")), "30") << "the walk goes on in the new order";

    t.goTo(recno);
    EXPECT_EQ(dm.OpenApDBF(dm.TableSR, request("DBF\\", "SPRRAB")).status,
              data::OpenStatus::AlreadyOpen);
    EXPECT_EQ(t.order(), "SR_2") << "an empty tag changes nothing";
    EXPECT_EQ(t.recno(), recno);

    const data::OpenResult unknown = dm.OpenApDBF(dm.TableSR, request("DBF\\", "SPRRAB", "SR_9"));
    EXPECT_FALSE(unknown.tagFound) << "reported to the caller";
    EXPECT_EQ(t.order(), "") << "record-number order";
    EXPECT_EQ(t.recno(), recno);
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(TableAccessTest, MissingTableIsReportedAndLeavesTheObjectClosed)
{
    const data::OpenResult r = dm.OpenApDBF(dm.TableWork, request("DBF\\", "NOSUCH", "X"));
    EXPECT_EQ(r.status, data::OpenStatus::Missing);
    EXPECT_FALSE(dm.TableWork.isOpen());
    ASSERT_EQ(messenger.texts(MessageKind::Error), std::vector<QString>{"Не нахожу файл NOSUCH"});
}

TEST_F(TableAccessTest, NamesResolveWithoutRegardToCase)
{
    EXPECT_TRUE(dm.OpenApDBF(dm.TableKadrs, request("dbf\\", "Kadrs", "kd1")).ok());
    EXPECT_EQ(dm.TableKadrs->order(), "KD1");
    EXPECT_TRUE(dm.OpenApDBF(dm.TableReg, request("kladr\\", "regions.DBF")).ok());
}

TEST_F(TableAccessTest, FullNameWithExtensionOpensNoIndex)
{
    makeIndex("DBF/SPRVOP.dbf", {{"SVOP_1", "str(VOP,3)"}});
    const QString full = QString::fromStdString(file("DBF/SPRVOP.dbf").string());
    const data::OpenResult r = dm.OpenApDBF(dm.TableWork, request("", full));
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(dm.TableWork->hasIndex());
}

TEST_F(TableAccessTest, CommonDbFolderIsTheProgramFolder)
{
    TempFolder base;
    fs::copy(folder.path() / "DBF", base.path() / "DBF", fs::copy_options::recursive);
    dm.SetBaseFolder(base.qpath());
    makeIndex("COMMONDB/SETUP.dbf", {{"X", "str(ID,5)"}});
    damage(file("COMMONDB/SETUP.cdx"));
    data::OpenRequest r = request("COMMONDB\\", "SETUP");
    r.oem = false;
    const data::OpenResult opened = dm.OpenApDBF(dm.TableWork, r);
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE(opened.recovered) << "the recovery works on the file the opener found";
    EXPECT_EQ(dm.TableWork.filePath().toStdString(), file("COMMONDB/SETUP.dbf").string());
    EXPECT_FALSE(fs::exists(file("COMMONDB/SETUP.cdx")));
    ASSERT_TRUE(dm.OpenApDBF(dm.TableWork1, request("DBF\\", "ZSETUP")).ok());
    EXPECT_EQ(dm.TableWork1.filePath().toStdString(), (base.path() / "DBF/ZSETUP.dbf").string());
}

TEST_F(TableAccessTest, TheRecoveryTakesTheEmptyFolderForTheBaseFolder)
{
    TempFolder base;
    fs::copy(folder.path() / "DBF", base.path() / "DBF", fs::copy_options::recursive);
    dm.SetBaseFolder(base.qpath());
    // The program folder's copy is found by the opener and has a damaged index.
    damage(file("DBF/SPRVOP.cdx"));
    const QByteArray damaged = readBytes(file("DBF/SPRVOP.cdx"));
    const data::OpenResult r = dm.OpenApDBF(dm.TableWork, request("", "DBF\\SPRVOP", "SVOP_1"));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.recovered);
    EXPECT_EQ(dm.TableWork.filePath().toStdString(), (base.path() / "DBF/SPRVOP.dbf").string());
    EXPECT_EQ(readBytes(file("DBF/SPRVOP.cdx")), damaged) << "the program folder's file is left";
}

TEST_F(TableAccessTest, TheRecoveryReopensWithTheCallersFlags)
{
    damage(file("DBF/SPRVOP.cdx"));
    data::OpenRequest r = request("DBF\\", "SPRVOP", "SVOP_1");
    r.readOnly = true;
    r.exclusive = true;
    ASSERT_TRUE(dm.OpenApDBF(dm.TableVOP, r).recovered);
    xbase::Table &t = *dm.TableVOP.get();
    EXPECT_EQ(t.order(), "SVOP_1");
    EXPECT_THROW(t.append(), xbase::Error) << "read-only as asked";
    Holder other(file("DBF/SPRVOP.dbf"));
    EXPECT_FALSE(other.holding()) << "exclusive as asked";
}

TEST_F(TableAccessTest, AFailedCloseKeepsItsMessageAndCode)
{
    // A key that cannot be computed for the pending row makes the close's write fail.
    std::vector<std::pair<std::string, std::string>> tags;
    for (const data::TagDef &d : data::FindTableTags("SPRVOP")->tags)
        tags.emplace_back(d.name, d.expression);
    tags[0].second = "str(100/(VOP-997),5)";
    makeIndex("DBF/SPRVOP.dbf", tags);
    ASSERT_TRUE(dm.OpenApDBF(dm.TableVOP, request("DBF\\", "SPRVOP", "SVOP_1")).ok());
    xbase::Table &t = *dm.TableVOP.get();
    t.append();
    t.setNumber(t.fieldIndex("VOP"), 997);
    EXPECT_FALSE(dm.CloseTable(dm.TableVOP));
    EXPECT_FALSE(dm.TableVOP.isOpen());
    EXPECT_TRUE(dm.LastError().startsWith(QStringLiteral("Деление на ноль")))
        << dm.LastError().toStdString();
    EXPECT_EQ(dm.LastCloseCode(), QString::number(int(xbase::ErrorCode::BadValue)));
}

// The three tables whose tag order the opener checks, each with a missing, a damaged and a
// wrongly ordered index file: all come back with exactly their tags, in order.
struct RecoveryCase
{
    const char *folder;
    const char *name;
    const char *tag;
    const char *wrongOrder[3][2]; // an index another program might have left
    std::map<std::string, std::string> row;
};

const RecoveryCase kRecoveryCases[] = {
    {"DBF",
     "ZARVX",
     "ZAR_1",
     {{"ZAR_2", "upper(FIO)"}, {"ZAR_1", "str(TN,6)+str(VOP,3)+str(NP,5)+NUMDOC"}, {}},
     {{"TN", "17"}, {"VOP", "25"}, {"FIO", "Иванов"}}},
    {"KLADR",
     "REGIONS",
     "CODE",
     {{"NAME", "upper(NAME)"}, {"CODE", "KOD"}, {}},
     {{"KOD", "77"}, {"NAME", "Москва г"}}},
    {"KLADR",
     "STREET",
     "NAME",
     {{"CODE", "left(CODE,8)+upper(NAME)"}, {"NAME", "upper(NAME)"}, {"CODE1", "CODE"}},
     {{"CODE", "77000000000123400"}, {"NAME", "Арбат ул"}}},
};

enum class Fault
{
    Deleted,
    Damaged,
    WrongOrder
};

class RecoveryTest : public TableAccessTest,
                     public ::testing::WithParamInterface<std::tuple<int, Fault>>
{
};

TEST_P(RecoveryTest, RebuildsExactlyTheTableTagsWithTheGaugeAt100PerTag)
{
    const RecoveryCase &c = kRecoveryCases[std::get<0>(GetParam())];
    const std::string relative = std::string(c.folder) + "/" + c.name + ".dbf";
    appendRow(relative, c.row);
    const uint32_t rows = env.open({file(relative).string()})->recCount();
    const fs::path cdx = file(relative).replace_extension(".cdx");
    std::vector<std::pair<std::string, std::string>> wrong;
    for (const auto &tag : c.wrongOrder)
        if (tag[0])
            wrong.emplace_back(tag[0], tag[1]);
    makeIndex(relative, wrong);
    switch (std::get<1>(GetParam())) {
    case Fault::Deleted:
        fs::remove(cdx);
        break;
    case Fault::Damaged:
        damage(cdx);
        break;
    case Fault::WrongOrder:
        break;
    }
    // Another program's mark in the header is replaced by the one the caller reads with.
    {
        QByteArray bytes = readBytes(file(relative));
        bytes[29] = char(0x65);
        writeBytes(file(relative), bytes);
    }

    data::TableObject table("TableTest");
    const QString folderName = QString::fromLatin1(c.folder) + "\\";
    const data::OpenResult r = dm.OpenApDBF(table, request(folderName, c.name, c.tag));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_TRUE(r.recovered);
    EXPECT_TRUE(r.tagFound);
    EXPECT_EQ(table->tagNames(), expectedTags(c.name));
    EXPECT_EQ(table->order(), c.tag);
    EXPECT_FALSE(table->exclusive()) << "shared again after the rebuild";
    EXPECT_EQ(headerByte(file(relative), 29), 0x26);
    EXPECT_EQ(table->countRows(), rows) << "no row lost";
    EXPECT_TRUE(messenger.messages.empty());

    ASSERT_EQ(progress.runs.size(), 1u);
    const auto &run = progress.runs[0];
    const int tags = int(expectedTags(c.name).size());
    EXPECT_EQ(run.texts, data::IndexProgressTexts(c.name));
    EXPECT_EQ(run.maxima, std::vector<int>{100 * tags});
    for (int k = 1; k <= tags; ++k)
        EXPECT_NE(std::find(run.positions.begin(), run.positions.end(), 100 * k),
                  run.positions.end());
    EXPECT_EQ(run.positions.back(), 100 * tags);
    EXPECT_TRUE(run.ended);
}

INSTANTIATE_TEST_SUITE_P(ThreeTables, RecoveryTest,
                         ::testing::Combine(::testing::Values(0, 1, 2),
                                            ::testing::Values(Fault::Deleted, Fault::Damaged,
                                                              Fault::WrongOrder)));

TEST_F(TableAccessTest, JournalGetsTheJournalTagsAndKeepsTheCallersFlags)
{
    appendRow("DBF/JUR1.dbf", {{"TN", "7"}, {"FIO", "Сидоров"}});
    makeIndex("DBF/JUR1.dbf", {{"JUR1", "str(TN,6)"}});
    damage(file("DBF/JUR1.cdx"));
    data::OpenRequest r = request("DBF\\", "JUR1", "JUR2");
    r.readOnly = true;
    const data::OpenResult opened = dm.OpenApDBF(dm.TableJur, r);
    ASSERT_TRUE(opened.ok());
    EXPECT_TRUE(opened.recovered);
    EXPECT_EQ(dm.TableJur->tagNames(), (std::vector<std::string>{"JUR1", "JUR2"}));
    EXPECT_EQ(dm.TableJur->order(), "JUR2");
    EXPECT_TRUE(dm.TableJur->readOnly()) << "read-only as asked, also after a rebuild";
    ASSERT_EQ(progress.runs.size(), 1u);
    EXPECT_EQ(progress.runs[0].texts.caption, "Восстановление ");
}

TEST_F(TableAccessTest, ZarvxWithFewerThanFiveTagsIsRebuilt)
{
    makeIndex("DBF/ZARVX.dbf", {{"ZAR_1", "str(TN,6)+str(VOP,3)+str(NP,5)+NUMDOC"},
                                {"ZAR_2", "upper(FIO)"},
                                {"ZAR_3", "str(NC,3)+str(TN,6)+str(VOP,3)"}});
    const data::OpenResult r = dm.OpenApDBF(dm.TableZar, request("DBF\\", "ZARVX", "ZAR_1"));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.recovered);
    EXPECT_EQ(dm.TableZar->tagNames().size(), 6u);
    EXPECT_TRUE(dm.OkCdx(dm.TableZar, "ZARVX"));
}

// An index with every tag of the table's list is left as it is, even when its file holds more;
// one that lost a tag of the list (another program's shorter list, a damaged directory) is
// rebuilt with all of them.
TEST_F(TableAccessTest, AnIndexThatLacksATagOfTheListIsRebuilt)
{
    std::vector<std::pair<std::string, std::string>> all;
    for (const data::TagDef &d : data::FindTableTags("SPRVOP")->tags)
        all.emplace_back(d.name, d.expression);
    all.emplace_back("EXTRA", "NAMEO");
    makeIndex("DBF/SPRVOP.dbf", all);
    data::OpenResult r = dm.OpenApDBF(dm.TableVOP, request("DBF\\", "SPRVOP", "SVOP_1"));
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.recovered);
    EXPECT_TRUE(progress.runs.empty());
    EXPECT_TRUE(dm.TagsComplete(dm.TableVOP, "SPRVOP"));
    dm.CloseTable(dm.TableVOP);

    makeIndex("DBF/SPRVOP.dbf", {{"SVOP_1", "str(VOP,3)"}, {"SVOP_2", "upper(NAMEO)"}});
    EXPECT_EQ(data::MissingTags({"SVOP_1", "svop_2"}, "SPRVOP"),
              (QStringList{"SVOP_3", "SVOP_4", "SVOP_5"}));
    r = dm.OpenApDBF(dm.TableVOP, request("DBF\\", "SPRVOP", "SVOP_1"));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.recovered);
    EXPECT_EQ(tagsOf(dm.TableVOP), expectedTags("SPRVOP"));
    EXPECT_TRUE(messenger.messages.empty());
}

// Two bytes of the tag directory (its key count) hide every tag: the look-up of an employee
// who exists must not answer "not found"; the index is rebuilt and finds him.
TEST_F(TableAccessTest, TagsHiddenByTheDirectoryAreRebuiltAndFindTheRow)
{
    appendRow("DBF/SPRRAB.dbf", {{"TN", "1001"}, {"FAM", "Иванов"}});
    ASSERT_TRUE(dm.OpenApDBF(dm.TableSR, request("DBF\\", "SPRRAB", "SR_1")).ok());
    dm.CloseTable(dm.TableSR);
    QByteArray cdx = readBytes(file("DBF/SPRRAB.cdx"));
    const uint32_t directory = uint8_t(cdx[0]) | uint8_t(cdx[1]) << 8 | uint8_t(cdx[2]) << 16 |
                               uint32_t(uint8_t(cdx[3])) << 24;
    cdx[directory + 2] = 0; // the directory's key count
    cdx[directory + 3] = 0;
    writeBytes(file("DBF/SPRRAB.cdx"), cdx);

    const data::OpenResult r = dm.OpenApDBF(dm.TableSR, request("DBF\\", "SPRRAB", "SR_1"));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.recovered);
    EXPECT_TRUE(dm.TableSR->seek("  1001"));
    EXPECT_EQ(tagsOf(dm.TableSR), expectedTags("SPRRAB"));
}

TEST_F(TableAccessTest, RecoveryWaitsForOtherWorkstationsAndDeletesNothing)
{
    makeIndex("DBF/ZARVX.dbf", {{"ZAR_1", "str(TN,6)"}});
    damage(file("DBF/ZARVX.cdx"));
    const QByteArray before = readBytes(file("DBF/ZARVX.cdx"));
    const unsigned char mark = headerByte(file("DBF/ZARVX.dbf"), 29);
    Holder other(file("DBF/ZARVX.dbf"));
    ASSERT_TRUE(other.holding());

    const data::OpenResult r = dm.OpenApDBF(dm.TableZar, request("DBF\\", "ZARVX", "ZAR_1"));
    EXPECT_EQ(r.status, data::OpenStatus::Failed);
    EXPECT_FALSE(dm.TableZar.isOpen());
    EXPECT_EQ(readBytes(file("DBF/ZARVX.cdx")), before) << "the index file is left alone";
    EXPECT_EQ(headerByte(file("DBF/ZARVX.dbf"), 29), mark);
    EXPECT_TRUE(progress.runs.empty());
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_TRUE(messenger.messages[0].text.contains("остальные пользователи должны выйти"))
        << messenger.messages[0].text.toStdString();
}

// A table the program has no list for gets its index rebuilt from the tags the index file
// names; when those cannot be read either, it opens read-only without its index, with a
// message naming the file, and the file is left as it is.
TEST_F(TableAccessTest, AnUnknownTableIsRebuiltFromItsOwnTagsOrOpensReadOnly)
{
    fs::copy_file(file("DBF/ZARVX.dbf"), file("DBF/OTHER.dbf"));
    appendRow("DBF/OTHER.dbf", {{"TN", "42"}, {"FIO", "Петров"}});
    makeIndex("DBF/OTHER.dbf", {{"A", "str(TN,6)"}, {"B", "upper(FIO)"}});
    QByteArray cdx = readBytes(file("DBF/OTHER.cdx"));
    cdx.replace(24, 4, "WRIT"); // a writer died in the middle of a batch
    writeBytes(file("DBF/OTHER.cdx"), cdx);
    data::OpenResult r = dm.OpenApDBF(dm.TableWork, request("DBF\\", "OTHER", "B"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_TRUE(r.recovered);
    EXPECT_EQ(tagsOf(dm.TableWork), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(dm.TableWork->seek("ПЕТРОВ"));
    dm.CloseTable(dm.TableWork);

    damage(file("DBF/OTHER.cdx"));
    const QByteArray before = readBytes(file("DBF/OTHER.cdx"));
    r = dm.OpenApDBF(dm.TableWork, request("DBF\\", "OTHER", "A"));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.withoutIndex);
    EXPECT_FALSE(r.tagFound);
    EXPECT_TRUE(dm.TableWork->readOnly());
    EXPECT_EQ(dm.TableWork->recCount(), 1u);
    EXPECT_EQ(readBytes(file("DBF/OTHER.cdx")), before);
    const auto errors = messenger.texts(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains("OTHER.cdx")) << errors[0].toStdString();
}

TEST_F(TableAccessTest, TagThatCannotBeBuiltLeavesNoHalfIndex)
{
    // A ZARVX of an older structure without FIO: ZAR_1 builds, ZAR_2 is refused.
    fs::remove(file("DBF/ZARVX.dbf"));
    env.createTable(file("DBF/ZARVX.dbf").string(), {{"TN", 'N', 0, 6, 0},
                                                     {"VOP", 'N', 0, 3, 0},
                                                     {"NP", 'N', 0, 5, 0},
                                                     {"NUMDOC", 'C', 0, 10, 0}});
    const data::OpenResult r = dm.OpenApDBF(dm.TableZar, request("DBF\\", "ZARVX", "ZAR_1"));
    EXPECT_EQ(r.status, data::OpenStatus::Failed);
    EXPECT_FALSE(dm.TableZar.isOpen());
    EXPECT_FALSE(fs::exists(file("DBF/ZARVX.cdx")));
    EXPECT_EQ(messenger.texts(MessageKind::Error).size(), 1u);
    ASSERT_EQ(progress.runs.size(), 1u);
    EXPECT_TRUE(progress.runs[0].ended);
}

TEST_F(TableAccessTest, BaseListKeepsItsCodePageThroughARecovery)
{
    appendRow("COMMONDB/SETUP.dbf", {{"ID", "1"}, {"NAME", "Основная база"}},
              xbase::CodePage::Cp1251);
    makeIndex("COMMONDB/SETUP.dbf", {{"X", "str(ID,5)"}});
    damage(file("COMMONDB/SETUP.cdx"));
    data::OpenRequest r = request("COMMONDB\\", "SETUP");
    r.oem = false;
    const data::OpenResult opened = dm.OpenApDBF(dm.TableWork, r);
    ASSERT_TRUE(opened.ok()) << opened.message.toStdString();
    EXPECT_TRUE(opened.recovered);
    EXPECT_EQ(headerByte(file("COMMONDB/SETUP.dbf"), 29), 0xC9) << "the Windows code page mark";
    EXPECT_EQ(dm.TableWork->codePage(), xbase::CodePage::Cp1251);
    dm.TableWork->goTop();
    EXPECT_EQ(
        QString::fromStdString(dm.TableWork->text(dm.TableWork->fieldIndex("NAME"))).trimmed(),
        "Основная база");
    EXPECT_FALSE(fs::exists(file("COMMONDB/SETUP.cdx"))) << "the base list has no tags";
}

TEST_F(TableAccessTest, ExclusiveModeForcesExclusiveOpens)
{
    dm.SetExclusiveMode(true);
    ASSERT_TRUE(dm.OpenApDBF(dm.TableSet, request("DBF\\", "ZSETUP")).ok());
    EXPECT_TRUE(dm.TableSet->exclusive());
    dm.SetExclusiveMode(false);
    ASSERT_TRUE(dm.OpenApDBF(dm.TableVOP, request("DBF\\", "SPRVOP")).ok());
    EXPECT_FALSE(dm.TableVOP->exclusive());
}

TEST_F(TableAccessTest, YesExIsFalseWhileAnotherWorkstationHasZsetupOpen)
{
    EXPECT_TRUE(dm.YesEx());
    EXPECT_TRUE(dm.TableSet.isOpen());
    EXPECT_FALSE(dm.TableSet->exclusive());
    {
        Holder other(file("DBF/ZSETUP.dbf"));
        ASSERT_TRUE(other.holding());
        EXPECT_FALSE(dm.YesEx());
        EXPECT_TRUE(dm.TableSet.isOpen()) << "open and shared again either way";
    }
    EXPECT_TRUE(dm.YesEx());
}

TEST_F(TableAccessTest, YesExclusiveClosesTheObject)
{
    ASSERT_TRUE(dm.OpenApDBF(dm.TableWork, request("DBF\\", "SPRVOP")).ok());
    EXPECT_TRUE(dm.YesExclusive("SPRVOP", dm.TableWork, "dbf\\"));
    EXPECT_FALSE(dm.TableWork.isOpen());
    ASSERT_TRUE(dm.OpenApDBF(dm.TableVOP, request("DBF\\", "SPRVOP")).ok());
    EXPECT_FALSE(dm.YesExclusive("SPRVOP", dm.TableWork, "dbf\\")) << "our own object holds it";
    EXPECT_FALSE(dm.YesExclusive("NOSUCH", dm.TableWork, "dbf\\"));
}

TEST_F(TableAccessTest, OpenAllOpensTheMainTablesAndFindsThePayMonth)
{
    common::SetPayMonthProvider([] { return QStringLiteral("202501"); });
    ASSERT_TRUE(dm.OpenAll());
    for (data::TableObject *t :
         {&dm.TableSR, &dm.TableVOP, &dm.TableZar, &dm.TableZarArc, &dm.TableARC, &dm.TableSRC,
          &dm.TableSet, &dm.TableOne, &dm.TableSelect, &dm.TableOt, &dm.TableParm, &dm.TableKadrs,
          &dm.TablePS})
        EXPECT_TRUE(t->isOpen()) << t->objectName().toStdString();
    EXPECT_EQ(dm.TableZar->order(), "ZAR_1");
    EXPECT_TRUE(dm.TableParm->found());
    EXPECT_EQ(dm.TableParm->text(dm.TableParm->fieldIndex("DTTAR")), "01.01.2025");
    common::SetPayMonthProvider({});

    dm.CloseAll();
    EXPECT_FALSE(dm.TableSR.isOpen());
    EXPECT_FALSE(dm.TableSet.isOpen());
    EXPECT_FALSE(dm.TableZar.isOpen());
}

TEST_F(TableAccessTest, OpenAllStopsAtAMissingTable)
{
    fs::remove(file("DBF/ZARARC.dbf"));
    EXPECT_FALSE(dm.OpenAll());
    EXPECT_TRUE(dm.TableZar.isOpen());
    EXPECT_FALSE(dm.TableZarArc.isOpen());
    EXPECT_FALSE(dm.TableARC.isOpen()) << "nothing after the missing table is opened";
    EXPECT_EQ(messenger.texts(MessageKind::Error), std::vector<QString>{"Не нахожу файл ZARARC"});
}

TEST_F(TableAccessTest, SwitchesAreEngineWide)
{
    dm.SoftSeek(true);
    dm.ExactSeek(true);
    dm.Deleted(false);
    EXPECT_TRUE(env.settings().softSeek);
    EXPECT_TRUE(env.settings().exact);
    EXPECT_FALSE(env.settings().hideDeleted);
}

TEST_F(TableAccessTest, OpenFileChoosesTableAndTagByKind)
{
    struct Case
    {
        const char *kind;
        int grouped;
        const char *file;
        const char *tag;
    };
    const Case cases[] = {
        {"SR", 0, "SPRRAB.dbf", "SR_3"},    {"TAB", 1, "SPRRAB.dbf", "SR_4"},
        {"PSR", 1, "SPRFL.dbf", "SR_4"},    {"VOP", 0, "SPRVOP.dbf", "SVOP_3"},
        {"VOP", 1, "SPRVOP.dbf", "SVOP_4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + std::to_string(c.grouped));
        data::TableObject t("TableTest");
        ASSERT_TRUE(dm.OpenFile(t, c.kind, c.grouped).ok());
        EXPECT_EQ(fs::path(t.filePath().toStdString()).filename(), c.file);
        EXPECT_EQ(t->order(), c.tag);
    }
    data::TableObject t("TableTest");
    EXPECT_FALSE(dm.OpenFile(t, "ZAR", 0).ok());
    EXPECT_FALSE(t.isOpen());
}

} // namespace
