// The work table of a run: its fields, its order and group tags, the rows each kind stores, and
// the order list of the runner window.
#include "engine_fixture.h"

#include <algorithm>

using namespace enginetest;

namespace {

// The fixture's departments and the sum of their salaries and head counts.
std::map<int, std::pair<double, int>> departments()
{
    std::map<int, std::pair<double, int>> out;
    for (const Employee &e : employees()) {
        out[e.nc].first += e.oklad;
        ++out[e.nc].second;
    }
    return out;
}

TEST_F(EngineTest, ASumReportByDepartmentStoresOneRowPerDepartmentWithItsSums)
{
    // The department is 5 wide and its formula gives a number: the row of a department is
    // found again by the key "    3" however the number reads as text.
    prepare("SUM", {column(QStringLiteral("Name=\"Отдел\", Type=\"N\", Len=5, KeyGroup=1"),
                           QStringLiteral("SR->NC")),
                    column(QStringLiteral("Name=\"Оклад\", Type=\"N\", Len=12, Dec=2, Sum=1"),
                           QStringLiteral("SR->OKLAD")),
                    column(QStringLiteral("Name=\"Людей\", Type=\"N\", Len=5, Sum=1"),
                           QStringLiteral("1"))});
    ASSERT_TRUE(create());
    EXPECT_EQ(engine->layout.GroupExpression, QStringLiteral("str(Field0,5,0)"));
    runEmployees();
    const auto rows = workRows();
    const auto expected = departments();
    ASSERT_EQ(rows.size(), expected.size());
    for (const auto &row : rows) {
        const int nc = std::stoi(row.at("FIELD0"));
        ASSERT_TRUE(expected.count(nc)) << nc;
        EXPECT_DOUBLE_EQ(std::stod(row.at("FIELD1")), expected.at(nc).first) << nc;
        EXPECT_EQ(std::stoi(row.at("FIELD2")), expected.at(nc).second) << nc;
    }
    EXPECT_EQ(sink.rows.size(), expected.size());
    EXPECT_TRUE(messenger.messages.empty());
    // The work files stay in WORK after the run.
    engine->CloseWorkTables();
    EXPECT_TRUE(fs::exists(file("WORK") / "Sp7_0_0.dbf"));
    EXPECT_TRUE(fs::exists(file("WORK") / "Sp7_0_0.cdx"));
}

TEST_F(EngineTest, DateAndLogicalGroupColumnsTellTheirGroupsApart)
{
    struct Case
    {
        const char *keys;
        const char *formula;
        QString expression;
        std::map<QString, double> sums; // by the group's stored text
    };
    const std::vector<Case> cases = {
        {"Name=\"Резидент\", Type=\"L\", KeyGroup=1",
         "SR->NEREZ",
         QStringLiteral("iif(Field0,\"T\",\"F\")"),
         {{QStringLiteral("T"), 45000}, {QStringLiteral("F"), 123000}}},
        {"Name=\"Принят\", Type=\"D\", KeyGroup=1",
         "SR->DATP",
         QStringLiteral("dtos(Field0)"),
         {{QStringLiteral("05.01.2023"), 31000}, {QStringLiteral("15.03.2021"), 10000}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        messenger.messages.clear();
        prepare("SUM", {column(QString::fromUtf8(c.keys), QString::fromUtf8(c.formula)),
                        column(QStringLiteral("Name=\"Оклад\", Type=\"N\", Len=12, Dec=2, Sum=1"),
                               QStringLiteral("SR->OKLAD"))});
        ASSERT_TRUE(create());
        EXPECT_EQ(engine->layout.GroupExpression, c.expression);
        runEmployees();
        std::map<QString, double> sums;
        for (const auto &row : workRows())
            sums[QString::fromStdString(row.at("FIELD0"))] = std::stod(row.at("FIELD1"));
        for (const auto &[group, sum] : c.sums)
            EXPECT_DOUBLE_EQ(sums[group], sum) << group.toStdString();
        const size_t groups = c.expression.startsWith(QLatin1String("iif")) ? 2 : 8;
        EXPECT_EQ(sums.size(), groups);
    }
}

TEST_F(EngineTest, WorkFieldsByTypeAndKind)
{
    struct Case
    {
        const char *kind;
        const char *keys;
        char type;
        int len;
    };
    const std::vector<Case> cases = {
        {"SR", "Type=\"C\", Len=30", 'M', 10},
        {"SR", "Type=\"C\", Len=30, CutLine=1", 'C', 30},
        {"SR", "Type=\"C\", Len=60, CutLine=1", 'M', 10},
        {"SR", "Type=\"C\", Len=30, Sort=1", 'C', 30}, // it may order the rows
        {"SRS", "Type=\"C\", Len=60", 'C', 60},
        {"SR", "Type=\"N\", Len=12, Dec=2", 'N', 12},
        {"SR", "Type=\"D\"", 'D', 8},
        {"SR", "Type=\"L\"", 'L', 1},
        {"SR", "Type=\"G\"", 'M', 10},
        {"SR", "Type=\"SV\"", 'C', 1}, // a breakdown: a field nothing reads, no message
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.keys);
        prepare(c.kind, {column(QStringLiteral("Name=\"Поле\", ") + QString::fromUtf8(c.keys),
                                QStringLiteral("\"\""))});
        ASSERT_TRUE(create());
        const xbase::FieldInfo &f = dm.TableWork->fields().front();
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(int(f.length), c.len);
        EXPECT_EQ(dm.TableWork->fields().back().name, "COLOR");
    }
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(EngineTest, AnUnknownColumnTypeIsToldOnceAndStillGetsItsField)
{
    prepare("SR",
            {column(QStringLiteral("Name=\"Странное\", Type=\"X\""), QStringLiteral("1")),
             column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6"), QStringLiteral("SR->TN"))});
    ASSERT_TRUE(create());
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_EQ(messenger.messages[0].text, QStringLiteral("Странное \"X\", Неверный тип поля"));
    EXPECT_EQ(dm.TableWork->fields()[0].type, 'M');
    EXPECT_EQ(dm.TableWork->fields()[1].name, "FIELD1");
    runEmployees();
    EXPECT_EQ(sink.column(1).first(), QStringLiteral("1"));
}

TEST_F(EngineTest, ALogicalColumnOfAnSrReportIsStoredAsALogical)
{
    prepare("SR",
            {column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6"), QStringLiteral("SR->TN")),
             column(QStringLiteral("Name=\"Нерезидент\", Type=\"L\""), QStringLiteral("SR->NEREZ")),
             column(QStringLiteral("Name=\"Принят\", Type=\"D\""), QStringLiteral("SR->DATP"))});
    ASSERT_TRUE(create());
    runEmployees();
    const auto rows = workRows();
    ASSERT_EQ(rows.size(), employees().size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Employee &e = employees()[i];
        EXPECT_EQ(rows[i].at("FIELD1"), e.nerez ? "T" : "F") << e.tn;
        EXPECT_EQ(rows[i].at("FIELD2"), e.datp) << e.tn;
        EXPECT_EQ(sink.rows[i].cells[1].text, e.nerez ? QStringLiteral("X") : QString());
        EXPECT_EQ(sink.rows[i].cells[1].align, 1);
    }
}

struct OrderListCase
{
    const char *kind;
    const char *dopsort;
    int sort;
    QStringList entries;
    int builtIn;
    int selected;
};

TEST_F(EngineTest, TheOrderListOffersBuiltInOrdersSortColumnsAndCombinations)
{
    const QString tn = kOrderByTn, fio = kOrderByName;
    const QString sum = QStringLiteral("Оклад");
    const std::vector<OrderListCase> cases = {
        {"SR", "2,3", 3, {tn, fio, sum, fio + QLatin1Char(';') + sum}, 2, 3},
        {"SR", "3,1;9;;2", 0, {tn, fio, sum, sum + QLatin1Char(';') + tn, fio}, 2, 0},
        {"SUM", "1,1", 9, {sum, sum + QLatin1Char(';') + sum}, 0, 0},
        {"DOC", "1,2", 1, {tn, fio}, 2, 1},
        {"RAS", "", 0, {}, 0, -1},
    };
    for (const OrderListCase &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.dopsort);
        prepare(
            c.kind,
            {column(QStringLiteral("Name=\"Оклад\", Type=\"N\", Len=12, Dec=2, Sort=1"),
                    QStringLiteral("SR->OKLAD")),
             column(QStringLiteral("Name=\"ФИО\", Type=\"C\", Len=20"), QStringLiteral("SR->FAM"))},
            {}, {}, [&](ReportDefinition &d) {
                d.DOPSORT = QString::fromLatin1(c.dopsort);
                d.SORT = c.sort;
            });
        EXPECT_EQ(engine->sortList.entries, c.entries);
        EXPECT_EQ(engine->sortList.BuiltInOrderCount, c.builtIn);
        EXPECT_EQ(engine->sortList.selected, c.selected);
    }
}

TEST_F(EngineTest, ACombinationWithTheBuiltInNameOrdersByItsColumnsOnly)
{
    prepare("SR",
            {column(QStringLiteral("Name=\"Оклад\", Type=\"N\", Len=12, Dec=2, Sort=1"),
                    QStringLiteral("SR->OKLAD"))},
            {}, {}, [](ReportDefinition &d) { d.DOPSORT = QStringLiteral("2,3"); });
    ASSERT_TRUE(create(kOrderByName + QStringLiteral(";Оклад")));
    EXPECT_EQ(engine->work.SortExpression(), QStringLiteral("str(Field0,12,2)"));
    runEmployees();
    QStringList sorted = sink.column(0);
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.toDouble() < b.toDouble(); });
    EXPECT_EQ(sink.column(0), sorted);
}

TEST_F(EngineTest, TheNameOrderBuildsNoTagAndKeepsTheWalksOrder)
{
    prepare("SR", {column(QStringLiteral("Name=\"Фамилия\", Type=\"C\", Len=20, CutLine=1"),
                          QStringLiteral("SR->FAM"))});
    ASSERT_TRUE(create(kOrderByName));
    EXPECT_TRUE(engine->work.SortExpression().isEmpty());
    const std::vector<std::string> tags = dm.TableWork->tagNames();
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "WORK1"), 0);
    runEmployees("SR_2");
    QStringList names = sink.column(0);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.size(), int(employees().size()));
}

TEST_F(EngineTest, ADateColumnSortsByDate)
{
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending);
        prepare("SR", {column(QStringLiteral("Name=\"Принят\", Type=\"D\", Sort=1"),
                              QStringLiteral("SR->DATP")),
                       column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6"),
                              QStringLiteral("SR->TN"))});
        ASSERT_TRUE(create(QStringLiteral("Принят"), descending));
        EXPECT_EQ(engine->work.SortExpression(), QStringLiteral("dtoc(Field0,1)"));
        sink = {};
        runEmployees();
        std::vector<QDate> dates;
        for (const QString &d : sink.column(0))
            dates.push_back(QDate::fromString(d, QStringLiteral("dd.MM.yyyy")));
        ASSERT_EQ(dates.size(), employees().size());
        if (descending)
            EXPECT_TRUE(std::is_sorted(dates.rbegin(), dates.rend()));
        else
            EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
    }
}

TEST_F(EngineTest, AWorkFolderThatCannotBeWrittenStopsTheRun)
{
    // WORK is a file: nothing can be made in it.
    fs::remove_all(file("WORK"));
    {
        std::ofstream(file("WORK")) << "x";
    }
    prepare("SR",
            {column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6"), QStringLiteral("SR->TN"))});
    EXPECT_FALSE(create());
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_EQ(messenger.messages[0].text,
              QStringLiteral("Не могу создать файл work\\Sp7_0_0.dbf!!!"));
    EXPECT_FALSE(dm.TableWork.isOpen());
}

TEST_F(EngineTest, WorkFilesHeldUnderElevenNamesStopTheRunNamingTheLast)
{
    for (int n = 0; n <= 10; ++n) {
        const fs::path held = file("WORK") / ("Sp7_0_" + std::to_string(n) + ".dbf");
        fs::create_directories(held / "inside");
    }
    prepare("SR",
            {column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6"), QStringLiteral("SR->TN"))});
    EXPECT_FALSE(create());
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_EQ(messenger.messages[0].text,
              QStringLiteral("Не могу создать файл work\\Sp7_0_10.dbf!!!"));

    // One free name is enough, and the earlier run's file there is replaced.
    fs::remove_all(file("WORK") / "Sp7_0_4.dbf");
    {
        std::ofstream(file("WORK") / "Sp7_0_4.dbf") << "an earlier run";
    }
    messenger.messages.clear();
    EXPECT_TRUE(create());
    EXPECT_EQ(engine->work.fileName(), QStringLiteral("Sp7_0_4"));
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(EngineTest, APayTypeTableThatCannotBeMadeStopsTheRun)
{
    fs::create_directories(file("WORK") / "SpR7_0.dbf" / "inside");
    prepare("SR",
            {column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6"), QStringLiteral("SR->TN")),
             column(QStringLiteral("Name=\"Виды\", Type=\"SV\""), {})});
    EXPECT_FALSE(create());
    ASSERT_EQ(messenger.messages.size(), 1u);
    EXPECT_EQ(messenger.messages[0].text,
              QStringLiteral("Не могу создать файл work\\SpR7_0.dbf!!!"));
    EXPECT_FALSE(dm.TableWork.isOpen());
}

TEST_F(EngineTest, ASignTheTablesCodePageLacksDoesNotLoseTheRow)
{
    prepare("SR",
            {column(QStringLiteral("Name=\"ТН\", Type=\"N\", Len=6"), QStringLiteral("SR->TN")),
             column(QStringLiteral("Name=\"Цена\", Type=\"C\", Len=10, CutLine=1"),
                    QStringLiteral("\"5 €\""))});
    ASSERT_TRUE(create());
    runEmployees();
    ASSERT_EQ(sink.rows.size(), employees().size());
    EXPECT_EQ(sink.rows[0].cells[1].text, QStringLiteral("5 ?"));
}

} // namespace
