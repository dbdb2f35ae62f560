// The tag lists, their dispatch by table name and the gauge arithmetic of a build.
#include "common/progress_sink.h"
#include "data/index_tags.h"

#include "data_fixture.h"

#include <QStringList>

namespace {

using namespace datatest;

QStringList names(const data::TableTags *t)
{
    QStringList out;
    if (t)
        for (const data::TagDef &d : t->tags)
            out << QString::fromLatin1(d.name);
    return out;
}

TEST(TagDispatch, FindsTheListByTableNameWithoutRegardToCase)
{
    struct Case
    {
        const char *name;
        QStringList tags;
    };
    const Case cases[] = {
        {"ZARVX", {"ZAR_1", "ZAR_2", "ZAR_3", "ZAR_4", "ZAR_5", "ZAR_6"}},
        {"zarvx", {"ZAR_1", "ZAR_2", "ZAR_3", "ZAR_4", "ZAR_5", "ZAR_6"}},
        {"dbf\\ZarVx.dbf", {"ZAR_1", "ZAR_2", "ZAR_3", "ZAR_4", "ZAR_5", "ZAR_6"}},
        {"Street", {"CODE", "CODE1", "NAME"}},
        {"KLADR\\REGIONS", {"CODE", "NAME"}},
        {"ZARVED", {"ved1", "ved2", "ved3"}},
        {"VED", {"ved1", "ved2", "ved3", "ved4"}},
        {"SPRFL", {"SR_1", "SR_2", "SR_3", "SR_4", "SR_5"}},
        {"JUR3", {"JUR1", "JUR2"}},
        {"jur12", {"JUR1", "JUR2"}},
        {"JUROP", {"Jop1", "Jop2", "Jop3"}},
        {"ZSETUP", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const data::TableTags *t = data::FindTableTags(QString::fromLatin1(c.name));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(names(t), c.tags);
    }
}

TEST(TagDispatch, UnknownTablesHaveNoList)
{
    for (const char *name : {"WORKTAB", "JUR", "JURX", "JUR1A", "Sp1_1", "End0", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(data::FindTableTags(QString::fromLatin1(name)), nullptr);
    }
}

TEST(TagDispatch, RebuildCaptionsNameTheTable)
{
    EXPECT_EQ(data::IndexCaption("ZARVX"), "Восстановление начисления расчетного месяца");
    EXPECT_EQ(data::IndexCaption("sprrab"), "Восстановление справочника работников");
    EXPECT_EQ(data::IndexCaption("JUR3"), "Восстановление ");
}

TEST(TagOrder, ChecksTheLeadingTagsOfThreeTables)
{
    using V = std::vector<std::string>;
    struct Case
    {
        const char *table;
        V tags;
        bool ok;
    };
    const Case cases[] = {
        {"ZARVX", {"ZAR_1", "ZAR_2", "ZAR_3", "ZAR_4", "ZAR_5", "ZAR_6"}, true},
        {"ZARVX", {"ZAR_1", "ZAR_2", "ZAR_3", "ZAR_4", "ZAR_5"}, true}, // the sixth is free
        {"ZARVX", {"zar_1", "zar_2", "zar_3", "zar_4", "zar_5", "OTHER"}, true},
        {"ZARVX", {"ZAR_2", "ZAR_1", "ZAR_3", "ZAR_4", "ZAR_5", "ZAR_6"}, false},
        {"ZARVX", {"ZAR_1", "ZAR_2", "ZAR_3"}, false},
        {"ZARVX", {}, false},
        {"REGIONS", {"CODE", "NAME"}, true},
        {"REGIONS", {"NAME", "CODE"}, false},
        {"STREET", {"CODE", "CODE1", "NAME"}, true},
        {"STREET", {"CODE", "NAME"}, false},
        {"SPRRAB", {}, true},
        {"SPRRAB", {"ANY"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.tags.size()));
        EXPECT_EQ(data::TagOrderOk(c.tags, QString::fromLatin1(c.table)), c.ok);
    }
}

class BuildTagsTest : public DataTest
{
};

TEST_F(BuildTagsTest, GaugeReaches100PerTagAndTheMaximumAtTheEnd)
{
    for (int i = 0; i < 50; ++i)
        appendRow("DBF/ZARVX.dbf", {{"TN", std::to_string(i % 7)}, {"VOP", std::to_string(i)}});
    xbase::OpenOptions o;
    o.path = file("DBF/ZARVX.dbf").string();
    o.exclusive = true;
    auto t = env.open(o);
    common::RecordingProgress sink;
    sink.begin(data::IndexProgressTexts("ZARVX"));
    data::BuildTags(*t, *data::FindTableTags("ZARVX"), &sink);
    ASSERT_EQ(sink.runs.size(), 1u);
    const auto &run = sink.runs[0];
    EXPECT_EQ(run.maxima, std::vector<int>{600});
    ASSERT_FALSE(run.positions.empty());
    EXPECT_EQ(run.positions.back(), 600);
    for (size_t i = 1; i < run.positions.size(); ++i)
        EXPECT_GE(run.positions[i], run.positions[i - 1]) << "the gauge never goes back";
    for (int k = 1; k <= 6; ++k)
        EXPECT_NE(std::find(run.positions.begin(), run.positions.end(), 100 * k),
                  run.positions.end())
            << "tag " << k << " reaches its 100";
    EXPECT_EQ(t->tagNames(),
              (std::vector<std::string>{"ZAR_1", "ZAR_2", "ZAR_3", "ZAR_4", "ZAR_5", "ZAR_6"}));
}

TEST_F(BuildTagsTest, EveryListBuildsOnTheTablesOfTheBase)
{
    // The expressions name the fields of the distributed structures; a typo in either shows
    // here as a refused tag.
    for (const char *folder : {"DBF", "KLADR"}) {
        for (const auto &entry : fs::directory_iterator(file(folder))) {
            if (entry.path().extension() != ".dbf")
                continue;
            const QString name = QString::fromStdString(entry.path().stem().string());
            const data::TableTags *tags = data::FindTableTags(name);
            if (!tags)
                continue;
            SCOPED_TRACE(name.toStdString());
            xbase::OpenOptions o;
            o.path = entry.path().string();
            o.exclusive = true;
            o.openIndex = false;
            auto t = env.open(o);
            EXPECT_NO_THROW(data::BuildTags(*t, *tags, nullptr));
            std::vector<std::string> expected;
            for (const data::TagDef &d : tags->tags)
                expected.push_back(QString::fromLatin1(d.name).toUpper().toStdString());
            EXPECT_EQ(t->tagNames(), expected);
        }
    }
}

TEST_F(BuildTagsTest, GroupTagsPutGroupsBeforeItemsAndOrdersByTheirKeys)
{
    // SR_4: one parent's groups first, then its items, each by personnel number.
    appendRow("DBF/SPRRAB.dbf", {{"TN", "5"}, {"PARENT", "1"}, {"IS_FOLDER", "0"}, {"FAM", "Б"}});
    appendRow("DBF/SPRRAB.dbf", {{"TN", "9"}, {"PARENT", "1"}, {"IS_FOLDER", "1"}, {"FAM", "В"}});
    appendRow("DBF/SPRRAB.dbf", {{"TN", "2"}, {"PARENT", "1"}, {"IS_FOLDER", "0"}, {"FAM", "а"}});
    appendRow("DBF/SPRRAB.dbf", {{"TN", "3"}, {"PARENT", "0"}, {"IS_FOLDER", "0"}, {"FAM", "Г"}});
    const data::OpenResult opened = dm.OpenApDBF(dm.TableSR, request("DBF\\", "SPRRAB", "SR_4"));
    ASSERT_TRUE(opened.ok()) << opened.message.toStdString();
    EXPECT_TRUE(opened.recovered) << "the generated base comes without index files";
    xbase::Table &t = *dm.TableSR.get();
    std::vector<std::string> order;
    for (t.goTop(); !t.eof(); t.skip())
        order.push_back(t.text(t.fieldIndex("TN")));
    EXPECT_EQ(order, (std::vector<std::string>{"3", "9", "2", "5"}));
    ASSERT_TRUE(dm.SetOrder(dm.TableSR, "sr_5"));
    order.clear();
    for (t.goTop(); !t.eof(); t.skip())
        order.push_back(t.text(t.fieldIndex("TN")));
    EXPECT_EQ(order, (std::vector<std::string>{"3", "9", "2", "5"})) << "а before Б upper-cased";
}

} // namespace
