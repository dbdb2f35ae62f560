// The rebuild of chosen tables' indexes: a damaged or lost index comes back with all its tags,
// a ticked table in use elsewhere stops the run with its count, a missing table is reported and
// the others are rebuilt.
#include "../archive/archive_fixture.h"

#include "payroll/reindex/index_recovery.h"
#include "xbase/cdx_opener.h"

namespace archivetest {
namespace {

int rowOf(const payroll::IndexRecovery &r, const QString &name)
{
    for (int i = 0; i < r.count(); ++i)
        if (r.fileName(i) == name)
            return i;
    return -1;
}

fs::path indexOf(const Session &s, const char *table)
{
    return xbase::resolvePath((s.path() / "DBF" / (std::string(table) + ".cdx")).string());
}

std::vector<std::string> faultsOf(const Session &s, const char *table)
{
    return xbase::checkStructuralIndex(
        xbase::Environment::tablePath((s.path() / "DBF" / table).string()));
}

std::vector<std::string> tagsOf(const Session &s, const char *table)
{
    xbase::Environment env;
    xbase::OpenOptions o;
    o.path = (s.path() / "DBF" / table).string();
    o.readOnly = true;
    return env.open(o)->tagNames();
}

TEST(IndexRecovery, TheStatusCountsTheTicks)
{
    Session s;
    payroll::IndexRecovery r(s.dm());
    ASSERT_TRUE(r.Load());
    EXPECT_EQ(r.count(), int(s.dm().FileList().size()));
    EXPECT_EQ(r.description(rowOf(r, QStringLiteral("SPRRAB"))),
              QStringLiteral("Справочник работников"));
    EXPECT_EQ(r.tickedCount(), r.count());
    r.setAll(false);
    EXPECT_EQ(r.StatusText(), QStringLiteral("Ни одного файла не отмеченно..."));
    r.setTicked(0, true);
    r.setTicked(3, true);
    r.setTicked(5, true);
    EXPECT_EQ(r.StatusText(), QStringLiteral("Отмеченно 3 файлов..."));
}

TEST(IndexRecovery, ATruncatedIndexIsRebuiltAndSeeksWorkAgain)
{
    Session s;
    const fs::path cdx = indexOf(s, "KALEN");
    fs::resize_file(cdx, 700);
    payroll::IndexRecovery r(s.dm());
    ASSERT_TRUE(r.Load());
    r.setAll(false);
    r.setTicked(rowOf(r, QStringLiteral("KALEN")), true);
    const payroll::IndexRecovery::Result result = r.Rebuild();
    EXPECT_EQ(result.busy, 0);
    EXPECT_EQ(result.rebuilt, QStringList({QStringLiteral("KALEN")}));
    EXPECT_EQ(r.tickedCount(), 0);
    EXPECT_EQ(faultsOf(s, "KALEN"), std::vector<std::string>{});
    xbase::Table &kalen = *s.dm().TableDiary.get();
    ASSERT_TRUE(kalen.setOrder("Kl_1"));
    EXPECT_TRUE(kalen.seek("  120250101"));
    EXPECT_EQ(kalen.number(kalen.fieldIndex("CHAS")), 0);
    EXPECT_TRUE(s.messenger.messages.empty());
}

TEST(IndexRecovery, LostIndexFilesComeBackWithAllTheirTags)
{
    Session s;
    fs::remove(indexOf(s, "SPRONE"));
    fs::remove(indexOf(s, "ZARVX"));
    payroll::IndexRecovery r(s.dm());
    ASSERT_TRUE(r.Load());
    const payroll::IndexRecovery::Result result = r.Rebuild();
    EXPECT_EQ(result.busy, 0);
    EXPECT_EQ(result.rebuilt.size(), size_t(r.count()));
    EXPECT_TRUE(result.skipped.isEmpty());
    EXPECT_EQ(tagsOf(s, "ZARVX"),
              (std::vector<std::string>{"ZAR_1", "ZAR_2", "ZAR_3", "ZAR_4", "ZAR_5", "ZAR_6"}));
    EXPECT_EQ(tagsOf(s, "SPRONE").size(), 3u);
    for (const char *table : {"SPRONE", "ZARVX", "SPRRAB", "KADRS"})
        EXPECT_EQ(faultsOf(s, table), std::vector<std::string>{}) << table;
}

TEST(IndexRecovery, ATickedTableInUseElsewhereStopsTheFirstRunOnly)
{
    Session s;
    payroll::IndexRecovery r(s.dm());
    ASSERT_TRUE(r.Load());
    const QByteArray vop = datatest::readBytes(indexOf(s, "SPRVOP"));
    fs::resize_file(indexOf(s, "SPRVOP"), 700);
    const QByteArray damaged = datatest::readBytes(indexOf(s, "SPRVOP"));
    const QByteArray kadrs = datatest::readBytes(indexOf(s, "KADRS"));
    {
        datatest::Holder other(xbase::Environment::tablePath((s.path() / "DBF/KADRS").string()));
        ASSERT_TRUE(other.holding());
        const payroll::IndexRecovery::Result first = r.Rebuild();
        EXPECT_EQ(first.busy, 1);
        EXPECT_TRUE(first.rebuilt.isEmpty());
        EXPECT_FALSE(r.ticked(rowOf(r, QStringLiteral("KADRS"))));
        EXPECT_EQ(r.tickedCount(), r.count() - 1);
        EXPECT_EQ(datatest::readBytes(indexOf(s, "SPRVOP")), damaged);

        const payroll::IndexRecovery::Result second = r.Rebuild();
        EXPECT_EQ(second.busy, 0);
        EXPECT_EQ(second.rebuilt.size(), size_t(r.count() - 1));
        EXPECT_FALSE(second.rebuilt.contains(QStringLiteral("KADRS")));
        EXPECT_EQ(r.tickedCount(), 0);
    }
    EXPECT_EQ(datatest::readBytes(indexOf(s, "KADRS")), kadrs);
    EXPECT_EQ(faultsOf(s, "SPRVOP"), std::vector<std::string>{});
    EXPECT_EQ(datatest::readBytes(indexOf(s, "SPRVOP")).size(), vop.size());
}

TEST(IndexRecovery, AnUntickedTableInUseElsewhereCountsForNothing)
{
    Session s;
    payroll::IndexRecovery r(s.dm());
    ASSERT_TRUE(r.Load());
    r.setTicked(rowOf(r, QStringLiteral("KADRS")), false);
    datatest::Holder other(xbase::Environment::tablePath((s.path() / "DBF/KADRS").string()));
    ASSERT_TRUE(other.holding());
    const payroll::IndexRecovery::Result result = r.Rebuild();
    EXPECT_EQ(result.busy, 0);
    EXPECT_EQ(result.rebuilt.size(), size_t(r.count() - 1));
}

TEST(IndexRecovery, AMissingTableIsReportedAndTheOthersAreRebuilt)
{
    Session s;
    s.dm().CloseAll();
    fs::remove(xbase::Environment::tablePath((s.path() / "DBF/PS").string()));
    fs::resize_file(indexOf(s, "SELECT"), 700);
    payroll::IndexRecovery r(s.dm());
    ASSERT_TRUE(r.Load());
    const payroll::IndexRecovery::Result result = r.Rebuild();
    EXPECT_EQ(result.busy, 0);
    EXPECT_EQ(result.skipped, QStringList({QStringLiteral("PS")}));
    EXPECT_EQ(result.rebuilt.size(), size_t(r.count() - 1));
    EXPECT_TRUE(r.ticked(rowOf(r, QStringLiteral("PS"))));
    EXPECT_EQ(r.tickedCount(), 1);
    EXPECT_EQ(s.messenger.texts(common::MessageKind::Error),
              std::vector<QString>({QStringLiteral("Не нахожу файл PS")}));
    EXPECT_EQ(faultsOf(s, "SELECT"), std::vector<std::string>{});
}

} // namespace
} // namespace archivetest
