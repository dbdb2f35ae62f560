// The algorithm list on the demonstration base, end to end: the shipped algorithms, the system
// rows that may not be deleted, a copy of "Аванс" with its own memo blocks, and moves that
// change nothing but the two rows' order numbers.
#include "base_source.h"
#include "base_writer.h"
#include "demo_source.h"
#include "list_fixture.h"

#include "reports/definitions/definition_record.h"
#include "reports/list/definition_list.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>

using namespace reports;

namespace fs = std::filesystem;

namespace {

class DemoListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::remove_all(folder);
        mkbase::BaseSource source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
        mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
        mkbase::writeBase(source, folder);
        dm.SetBaseFolder(base);
    }
    void TearDown() override
    {
        dm.CloseAllFiles();
        fs::remove_all(folder);
    }
    static void select(DefinitionList &list, const QString &name)
    {
        const int i = reportstest::rowNamed(list, name);
        ASSERT_GE(i, 0) << "no row " << name.toStdString();
        list.setCurrent(i);
    }
    // Every row of MASSOT as its bytes, by record number.
    std::map<uint32_t, std::string> rawRows()
    {
        xbase::Environment own;
        xbase::OpenOptions o;
        o.path = (folder / "DBF" / "MASSOT").string();
        auto t = own.open(o);
        std::map<uint32_t, std::string> rows;
        for (uint32_t r = 1; r <= t->recCount(); ++r) {
            t->goTo(r);
            rows[r] = std::string(t->record());
        }
        return rows;
    }

    const fs::path folder =
        fs::temp_directory_path() / ("reports_demo_list_" + std::to_string(::getpid()));
    const QString base = QString::fromStdString(folder.string());
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, base};
};

TEST_F(DemoListTest, TheShippedAlgorithmsAreListedKeptCopiedAndMoved)
{
    DefinitionList list(dm, messenger, QStringLiteral("ras"));
    ASSERT_TRUE(list.Load());
    QStringList names;
    for (const ListRow &r : list.rows())
        names << r.NAMEOT;
    EXPECT_EQ(names, (QStringList{"Основной расчет зарплаты", "Завершение месяца", "Аванс"}));
    DefinitionList reports(dm, messenger, QStringLiteral("ot"));
    ASSERT_TRUE(reports.Load());
    // The reports of the base stand in their groups: the pay reports and the HR documents.
    QStringList reportNames;
    for (const ListRow &r : reports.rows())
        reportNames << r.NAMEOT;
    EXPECT_EQ(reportNames, (QStringList{"Расчетная ведомость", "Кадровые документы"}));

    // The system rows stay, with their own messages and no question.
    select(list, QStringLiteral("Основной расчет зарплаты"));
    EXPECT_FALSE(list.Delete());
    select(list, QStringLiteral("Завершение месяца"));
    EXPECT_FALSE(list.Delete());
    EXPECT_EQ(messenger.texts(common::MessageKind::Error),
              (std::vector<QString>{"Нельзя удалять основной расчет зарплаты",
                                    "Нельзя удалять процедуру завершения месяца"}));
    EXPECT_EQ(list.rows().size(), 3u);

    // Moving "Аванс" up and back down touches its row and its neighbour's, nothing else.
    const std::map<uint32_t, std::string> before = rawRows();
    select(list, QStringLiteral("Аванс"));
    const int advance = list.currentRow()->recNo;
    const int closing = list.rows()[1].recNo;
    ASSERT_TRUE(list.MoveUp());
    std::map<uint32_t, std::string> moved = rawRows();
    for (const auto &[recNo, bytes] : before)
        if (int(recNo) != advance && int(recNo) != closing)
            EXPECT_EQ(moved[recNo], bytes) << recNo;
    EXPECT_EQ(LoadDefinition(dm, advance)->NPP, 2);
    EXPECT_EQ(LoadDefinition(dm, closing)->NPP, 3);
    ASSERT_TRUE(list.MoveDown());
    EXPECT_EQ(rawRows(), before);

    // A copy of "Аванс": the same program in a memo block of its own.
    messenger.scriptAnswer(common::DialogResult::Yes);
    ASSERT_TRUE(list.Copy());
    const int copy = list.currentRow()->recNo;
    const std::optional<ReportDefinition> source = LoadDefinition(dm, advance);
    const std::optional<ReportDefinition> made = LoadDefinition(dm, copy);
    ASSERT_TRUE(source && made);
    EXPECT_FALSE(source->FORMULA.isEmpty());
    EXPECT_EQ(made->FORMULA, source->FORMULA);
    EXPECT_EQ(made->NO_OT, 4);
    EXPECT_TRUE(made->ID_SYSTEM.isEmpty());
    xbase::Environment own;
    xbase::OpenOptions o;
    o.path = (folder / "DBF" / "MASSOT").string();
    auto t = own.open(o);
    const int formula = t->fieldIndex("FORMULA");
    t->goTo(uint32_t(advance));
    const std::string sourceBlock(t->rawField(formula));
    t->goTo(uint32_t(copy));
    EXPECT_NE(std::string(t->rawField(formula)), sourceBlock);
    EXPECT_EQ(messenger.texts(common::MessageKind::Error).size(), 2u);
}

} // namespace
