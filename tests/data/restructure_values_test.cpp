// Rebuilding a table the user restructured: every value converted to its field's new type or
// the rebuild stopped with the field, its first record and value and how many records named, and
// the old table untouched; memo texts, deleted rows and record numbers kept; the copy's progress
// and its cancel; a crash at any step finished or undone at the next start, without leftovers.
#include "startup_fixture.h"

#include "data/structure_upgrade.h"
#include "data/table_swap.h"

using namespace datatest;
using namespace startuptest;

namespace {

class RestructureValuesTest : public DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        makeTable();
    }

    // The fixture table afresh: three records, the second deleted, with memo texts.
    void makeTable()
    {
        for (const char *ext : {".dbf", ".fpt", ".cdx"})
            fs::remove(file(std::string("DBF/TESTR") + ext));
        messenger.messages.clear();
        const std::vector<data::StrucDbf> layout{
            {"CODE", "N", 5, 0, {}},  {"NAME", "C", 10, 0, {}}, {"SUM", "N", 8, 2, {}},
            {"TXT", "C", 8, 0, {}},   {"DAY", "D", 8, 0, {}},   {"FLAG", "L", 1, 0, {}},
            {"NOTE", "M", 10, 0, {}},
        };
        ASSERT_TRUE(dm.CreateDBF(QString::fromStdString(table().string()), dm.TableWork, layout));
        dm.CloseTable(dm.TableWork);
        appendRow("DBF/TESTR.dbf", {{"CODE", "1"},
                                    {"NAME", "Иванов"},
                                    {"SUM", "12.5"},
                                    {"TXT", "12.50"},
                                    {"DAY", "01.02.2025"},
                                    {"FLAG", "T"},
                                    {"NOTE", "первая заметка"}});
        appendRow("DBF/TESTR.dbf", {{"CODE", "2"},
                                    {"NAME", "Петров"},
                                    {"SUM", "100"},
                                    {"TXT", "abc"},
                                    {"FLAG", "F"},
                                    {"NOTE", "вторая"}});
        appendRow("DBF/TESTR.dbf", {{"CODE", "3"}, {"NAME", "Сидоров"}, {"SUM", "0"}});
        editRow(env, table(), 2, {}, true); // a deleted row keeps its place
    }

    fs::path table() const { return file("DBF/TESTR.dbf"); }

    // The table rebuilt to `fields`: a field's values come from the old field of its name.
    data::UpgradeStatus restructure(const std::vector<data::StrucDbf> &fields,
                                    common::ProgressSink *sink = nullptr)
    {
        data::RebuildOptions options;
        options.exactValues = true;
        options.progress = sink;
        options.progressTexts = {"Тест", "Тест", "Редактируем структуру", {}};
        const data::UpgradeStatus status = data::UpgradeTable(
            dm, dm.TableWork, request("DBF\\", "TESTR"),
            [&](const xbase::Table &) {
                data::RebuildPlan plan;
                plan.fields = fields;
                plan.sources.emplace_back();
                for (const auto &f : fields)
                    plan.sources.back().push_back(f.Name);
                return std::optional<data::RebuildPlan>(plan);
            },
            options);
        dm.CloseTable(dm.TableWork);
        return status;
    }

    static std::vector<data::StrucDbf> with(std::vector<data::StrucDbf> base,
                                            const data::StrucDbf &changed)
    {
        for (auto &f : base)
            if (f.Name == changed.Name) {
                f = changed;
                return base;
            }
        base.push_back(changed);
        return base;
    }

    const std::vector<data::StrucDbf> original{
        {"CODE", "N", 5, 0, {}},  {"NAME", "C", 10, 0, {}}, {"SUM", "N", 8, 2, {}},
        {"TXT", "C", 8, 0, {}},   {"DAY", "D", 8, 0, {}},   {"FLAG", "L", 1, 0, {}},
        {"NOTE", "M", 10, 0, {}},
    };
};

TEST_F(RestructureValuesTest, ValuesFollowTheirNewFields)
{
    const std::vector<Row> before = readRows(env, table());
    std::vector<data::StrucDbf> dropped = original;
    dropped.erase(dropped.begin() + 1); // NAME
    const struct
    {
        const char *what;
        std::vector<data::StrucDbf> fields;
        const char *field;
        std::vector<std::string> values; // of `field` in records 1..3; none: the field is gone
    } cases[] = {
        {"a field added is empty", with(original, {"NEWF", "N", 3, 0, {}}), "NEWF", {"", "", ""}},
        {"a field dropped goes", dropped, "NAME", {}},
        {"a widened text keeps its values",
         with(original, {"NAME", "C", 20, 0, {}}),
         "NAME",
         {"Иванов              ", "Петров              ", "Сидоров             "}},
        {"numbers become their text",
         with(original, {"SUM", "C", 12, 0, {}}),
         "SUM",
         {"12.50       ", "100.00      ", "0.00        "}},
        {"dates become dd.mm.yyyy",
         with(original, {"DAY", "C", 10, 0, {}}),
         "DAY",
         {"01.02.2025", "          ", "          "}},
        {"logicals become T and F",
         with(original, {"FLAG", "C", 1, 0, {}}),
         "FLAG",
         {"T", "F", " "}},
        {"a narrowed number that fits",
         with(original, {"SUM", "N", 7, 2, {}}),
         "SUM",
         {"12.50", "100.00", "0.00"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        makeTable(); // a fresh table for each case
        ASSERT_EQ(restructure(c.fields), data::UpgradeStatus::Rebuilt);
        EXPECT_TRUE(messenger.messages.empty());
        const std::vector<Row> after = readRows(env, table());
        ASSERT_EQ(after.size(), before.size());
        std::vector<std::string> names;
        for (const auto &f : c.fields)
            names.push_back(f.Name.toStdString());
        EXPECT_EQ(startuptest::names(fieldsOf(env, table())), names);
        for (size_t r = 0; r < after.size(); ++r) {
            EXPECT_EQ(after[r].at("*"), before[r].at("*")) << "record " << r + 1;
            EXPECT_EQ(after[r].at("NOTE"), before[r].at("NOTE")) << "record " << r + 1;
            EXPECT_EQ(after[r].at("CODE"), before[r].at("CODE")) << "record " << r + 1;
            if (c.values.empty())
                EXPECT_EQ(after[r].count(c.field), 0u);
            else
                EXPECT_EQ(after[r].at(c.field), c.values[r]) << "record " << r + 1;
        }
        EXPECT_TRUE(leftovers(file("DBF")).empty());
    }
}

TEST_F(RestructureValuesTest, ValueThatDoesNotConvertOrFitStopsTheRebuild)
{
    const struct
    {
        data::StrucDbf changed;
        const char *message;
    } cases[] = {
        {{"TXT", "N", 8, 2, {}},
         "Не могу перенести значение поля TXT записи 2: abc (таких записей: 1)"},
        {{"NAME", "C", 6, 0, {}},
         "Не могу перенести значение поля NAME записи 3: Сидоров (таких записей: 1)"},
        {{"SUM", "N", 5, 2, {}},
         "Не могу перенести значение поля SUM записи 2: 100.00 (таких записей: 1)"},
        {{"TXT", "D", 8, 0, {}},
         "Не могу перенести значение поля TXT записи 1: 12.50 (таких записей: 2)"},
        {{"SUM", "N", 8, 0, {}},
         "Не могу перенести значение поля SUM записи 1: 12.50 стало бы 13 (таких записей: 1)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        makeTable();
        const QByteArray dbf = readBytes(table());
        const QByteArray fpt = readBytes(file("DBF/TESTR.fpt"));
        EXPECT_EQ(restructure(with(original, c.changed)), data::UpgradeStatus::Failed);
        EXPECT_EQ(messenger.texts(common::MessageKind::Error),
                  std::vector<QString>{QString::fromUtf8(c.message)});
        EXPECT_EQ(readBytes(table()), dbf);
        EXPECT_EQ(readBytes(file("DBF/TESTR.fpt")), fpt);
        EXPECT_TRUE(leftovers(file("DBF")).empty());
        EXPECT_EQ(readRows(env, table()).size(), 3u) << "the old table opens";
    }
    // A text that is a number goes across.
    makeTable();
    editRow(env, table(), 2, {{"TXT", "7"}}, true);
    ASSERT_EQ(restructure(with(original, {"TXT", "N", 8, 2, {}})), data::UpgradeStatus::Rebuilt);
    const std::vector<Row> after = readRows(env, table());
    EXPECT_EQ(after[0].at("TXT"), "12.50");
    EXPECT_EQ(after[1].at("TXT"), "7.00");
    EXPECT_EQ(after[2].at("TXT"), "");
}

TEST_F(RestructureValuesTest, ProgressShowsEveryRowAndItsCancelKeepsTheOldTable)
{
    common::RecordingProgress watch;
    ASSERT_EQ(restructure(with(original, {"NEWF", "N", 3, 0, {}}), &watch),
              data::UpgradeStatus::Rebuilt);
    ASSERT_EQ(watch.runs.size(), 1u);
    EXPECT_EQ(watch.runs[0].texts.action, "Редактируем структуру");
    EXPECT_EQ(watch.runs[0].maxima, std::vector<int>{3});
    EXPECT_EQ(watch.runs[0].positions.back(), 3);
    EXPECT_TRUE(watch.runs[0].cancelAllowed);
    EXPECT_TRUE(watch.runs[0].ended);

    makeTable();
    const QByteArray dbf = readBytes(table());
    common::RecordingProgress stop;
    stop.cancelAtPosition = 1;
    EXPECT_EQ(restructure(with(original, {"NEWF", "N", 3, 0, {}}), &stop),
              data::UpgradeStatus::Cancelled);
    EXPECT_TRUE(stop.runs[0].ended);
    EXPECT_EQ(readBytes(table()), dbf);
    EXPECT_TRUE(leftovers(file("DBF")).empty());
    EXPECT_TRUE(messenger.messages.empty());
}

// While the rows are copied the table is held: another workstation cannot open it.
TEST_F(RestructureValuesTest, TableIsHeldWhileItIsRebuilt)
{
    struct Probe : common::RecordingProgress
    {
        fs::path table;
        int tries = 0;
        bool opened = true;
        void setPosition(int position) override
        {
            RecordingProgress::setPosition(position);
            if (position == 1 && tries++ == 0) {
                Holder other(table);
                opened = other.holding();
            }
        }
    } probe;
    probe.table = table();
    ASSERT_EQ(restructure(with(original, {"NEWF", "N", 3, 0, {}}), &probe),
              data::UpgradeStatus::Rebuilt);
    EXPECT_EQ(probe.tries, 1);
    EXPECT_FALSE(probe.opened);
    Holder after(table());
    EXPECT_TRUE(after.holding()) << "and is free again once it is in place";
}

// A crash after the k-th rename of the swap (the .dbf, the .fpt): the next start finishes it,
// and the new table has every row and memo.
class RestructureCrashTest : public RestructureValuesTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(RestructureCrashTest, CrashInTheSwapIsFinishedAtTheNextStart)
{
    const std::vector<Row> before = readRows(env, table());
    ASSERT_TRUE(killedAfterRename(GetParam(), [&] {
        restructure(with(original, {"NEWF", "N", 3, 0, {}}));
    }));
    ASSERT_TRUE(fs::exists(file("DBF/TESTR.upgrade")));
    EXPECT_TRUE(data::FinishInterruptedSwaps(QString::fromStdString(file("DBF").string()))
                    .failure.isEmpty());
    const std::vector<Row> after = readRows(env, table());
    ASSERT_EQ(after.size(), before.size());
    for (size_t r = 0; r < after.size(); ++r) {
        EXPECT_EQ(after[r].at("NOTE"), before[r].at("NOTE"));
        EXPECT_EQ(after[r].at("NAME"), before[r].at("NAME"));
        EXPECT_EQ(after[r].at("*"), before[r].at("*"));
        EXPECT_EQ(after[r].at("NEWF"), "");
    }
    EXPECT_TRUE(leftovers(file("DBF")).empty());
}

INSTANTIATE_TEST_SUITE_P(AfterEachRename, RestructureCrashTest, ::testing::Values(1, 2));

// A restructuring killed at any of its steps, from the copy to the last rename: the next start
// leaves the table whole (the old one before its journal was written, the new one from then on)
// and none of the run's files: neither its new table nor a journal that never got its name.
class RestructureKillTest : public RestructureValuesTest,
                            public ::testing::WithParamInterface<const char *>
{
};

TEST_P(RestructureKillTest, NextStartLeavesAWholeTableAndNoFileOfTheRun)
{
    const std::vector<Row> before = readRows(env, table());
    const QString step = QString::fromUtf8(GetParam());
    // The copy has no step of its own: its progress stands for it, after the first row.
    struct KillInTheCopy : common::RecordingProgress
    {
        bool armed = false;
        void setPosition(int position) override
        {
            if (armed && position == 1)
                ::_exit(42);
        }
    } copy;
    copy.armed = step == QLatin1String("copy");
    ASSERT_TRUE(killedAtStep(step, [&] {
        restructure(with(original, {"NEWF", "N", 3, 0, {}}), &copy);
    }));

    const data::SwapOutcome start =
        data::FinishInterruptedSwaps(QString::fromStdString(file("DBF").string()));
    EXPECT_TRUE(start.failure.isEmpty()) << start.failure.toStdString();
    EXPECT_TRUE(start.setAside.isEmpty()) << start.setAside.toStdString();
    EXPECT_EQ(leftovers(file("DBF")), std::vector<std::string>{});
    const bool swapped =
        step.endsWith(QLatin1String("journal written")) || step.contains(QLatin1String("renamed"));
    const std::vector<Row> after = readRows(env, table());
    ASSERT_EQ(after.size(), before.size());
    for (size_t r = 0; r < after.size(); ++r) {
        Row row = after[r];
        EXPECT_EQ(row.count("NEWF"), swapped ? 1u : 0u) << "record " << r + 1;
        row.erase("NEWF");
        EXPECT_EQ(row, before[r]) << "record " << r + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(AtEachStep, RestructureKillTest,
                         ::testing::Values("copy", "Swap TESTR: journal scratch written",
                                           "Swap TESTR: journal written",
                                           "Swap TESTR: renamed TESTR.dbf",
                                           "Swap TESTR: renamed TESTR.fpt"));

} // namespace
