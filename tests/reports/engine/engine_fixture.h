// Fixture of the report engine's tests: a fresh copy of the empty base with pay month March
// 2024, nine employees in three departments and one group row, their March pay rows in ZARVX
// and the closed months January and February in ZARARC, a WORK folder; the language's work
// areas over it; and an engine set up for a definition made of column texts. A recording sink
// and a scripted host stand for the run's document and window.
#pragma once

#include "../../data/data_fixture.h"
#include "../printers.h"

#include "reports/definitions/definition_texts.h"
#include "reports/definitions/text_formats.h"
#include "reports/engine/report_engine.h"

#include "common/dates.h"
#include "common/numbers.h"
#include "lang/analyzer.h"
#include "lang/tables/base_work_areas.h"
#include "lang/vars.h"

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace enginetest {

using namespace reports;
namespace fs = std::filesystem;

// One employee of the fixture and the amounts of his pay rows.
struct Employee
{
    int tn;
    const char *fam;
    const char *imia;
    int nc;
    double oklad;
    const char *datp;
    bool nerez;
};

// Departments 1, 2, 3; TN 100 is a group row. Names are not in TN order; 4 and 9 were hired
// on the same day; 2 and 5 are not residents.
inline const std::vector<Employee> &employees()
{
    static const std::vector<Employee> list = {
        {1, "Смирнов", "Иван", 1, 10000, "15.03.2021", false},
        {2, "Андреев", "Петр", 1, 20000, "01.02.2020", true},
        {3, "Козлов", "Олег", 2, 30000, "20.11.2019", false},
        {4, "Борисов", "Юрий", 2, 15000, "05.01.2023", false},
        {5, "Жуков", "Антон", 3, 25000, "10.10.2018", true},
        {6, "Егоров", "Илья", 3, 12000, "01.07.2022", false},
        {7, "Волков", "Олег", 1, 18000, "14.02.2022", false},
        {8, "Григорьев", "Лев", 2, 22000, "30.06.2017", false},
        {9, "Давыдов", "Ян", 3, 16000, "05.01.2023", false},
    };
    return list;
}

// Pay rows: in March (ZARVX) type 110 the salary and 302 13% of it, employee 1 also 120 500;
// in January and February (ZARARC) type 110 the salary of employees 1..6 and 302 for 1..3.
inline double tax(double oklad)
{
    return oklad * 0.13;
}

class RecordingSink : public OutputSink
{
public:
    void AddTitle() override { log.push_back("title"); }
    void StartSheet() override { log.push_back("sheet"); }
    bool NeedsNewSheet(int rowsOnSheet) override
    {
        return rowsPerSheet > 0 && rowsOnSheet > rowsPerSheet;
    }
    void AddBodyRow(const BodyRow &row) override
    {
        log.push_back("row");
        rows.push_back(row);
    }
    void AddGroupTotalRow(const TotalRow &row) override
    {
        log.push_back("group");
        groupTotals.push_back(row);
    }
    void AddSheetTotalRow(const TotalRow &row) override
    {
        log.push_back("sheet total");
        sheetTotals.push_back(row);
    }
    void AddReportTotalRow(const TotalRow &row) override
    {
        log.push_back("report total");
        reportTotals.push_back(row);
    }
    void EndSheet() override { log.push_back("end"); }
    void AddTextLine(const QString &line) override
    {
        log.push_back("text");
        lines.push_back(line);
    }

    // The texts of one column of the body rows.
    QStringList column(int i) const
    {
        QStringList out;
        for (const BodyRow &r : rows)
            out << r.cells[size_t(i)].text;
        return out;
    }

    int rowsPerSheet = 0; // 0: one sheet
    std::vector<std::string> log;
    std::vector<BodyRow> rows;
    std::vector<TotalRow> groupTotals, sheetTotals, reportTotals;
    QStringList lines;
};

class ScriptedHost : public WalkHost
{
public:
    void StartGauge(int maximum) override { gauges.push_back(maximum); }
    void ShowStatus(const QString &text) override { statuses << text; }
    bool NextEmployee(int counted) override
    {
        employeesCounted = counted;
        return stopAt == 0 || counted < stopAt;
    }
    bool PassesKeyFilter() override { return !keyFilter || keyFilter(); }
    void RunEmployeeCode() override
    {
        ++codeRuns;
        if (employeeCode)
            employeeCode();
    }
    void NextOutputRow(int counted) override { outputRows = counted; }

    int stopAt = 0; // the counted employee at which the user confirms a stop
    std::function<bool()> keyFilter;
    std::function<void()> employeeCode;
    std::vector<int> gauges;
    QStringList statuses;
    int employeesCounted = 0, codeRuns = 0, outputRows = 0;
};

// A column as a definition stores it: its keys and its formula.
inline TInfoColumn column(const QString &keys, const QString &formula)
{
    const QString text = keys + QStringLiteral(";\r\n<Formula>\r\n") + formula +
                         QStringLiteral("\r\n<\\Formula>\r\n\r\n");
    const ColumnDefs defs = LoadColumnDefs(text);
    EXPECT_EQ(defs.columns.size(), 1u) << keys.toStdString();
    return defs.columns.empty() ? TInfoColumn{} : defs.columns.front();
}

class EngineTest : public datatest::DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        common::SetPayMonthProvider([] { return QStringLiteral("202403"); });
        fs::create_directories(file("WORK"));
        addRows();
        ASSERT_TRUE(dm.OpenAll());
        areas = std::make_unique<lang::BaseWorkAreas>(dm);
        lang::SetDefaultWorkAreas(areas.get());
        dm.RowColor = 0;
        ASSERT_TRUE(messenger.messages.empty());
    }
    void TearDown() override
    {
        engine.reset();
        analyzer.reset();
        dm.CloseAllFiles();
        lang::SetDefaultWorkAreas(nullptr);
        common::SetPayMonthProvider({});
    }

    void addRows()
    {
        auto payRow = [&](const char *table, const char *mes, int tn, int vop, double sm) {
            std::map<std::string, std::string> v{{"TN", std::to_string(tn)},
                                                 {"VOP", std::to_string(vop)},
                                                 {"NP", "99999"},
                                                 {"SM", QString::number(sm, 'f', 2).toStdString()}};
            if (*mes)
                v["MES"] = mes;
            appendRow(std::string("DBF/") + table, v);
        };
        for (const Employee &e : employees()) {
            appendRow("DBF/SPRRAB", {{"TN", std::to_string(e.tn)},
                                     {"FAM", e.fam},
                                     {"IMIA", e.imia},
                                     {"NC", std::to_string(e.nc)},
                                     {"OKLAD", QString::number(e.oklad).toStdString()},
                                     {"DATP", e.datp},
                                     {"NEREZ", e.nerez ? "T" : "F"},
                                     {"IS_FOLDER", "0"}});
            payRow("ZARVX", "", e.tn, 110, e.oklad);
            payRow("ZARVX", "", e.tn, 302, tax(e.oklad));
            if (e.tn == 1)
                payRow("ZARVX", "", e.tn, 120, 500);
            for (const char *mes : {"202401", "202402"}) {
                if (e.tn <= 6)
                    payRow("ZARARC", mes, e.tn, 110, e.oklad);
                if (e.tn <= 3)
                    payRow("ZARARC", mes, e.tn, 302, tax(e.oklad));
            }
        }
        appendRow("DBF/SPRRAB", {{"TN", "100"}, {"FAM", "Группа"}, {"IS_FOLDER", "1"}});
    }

    // A new engine for a definition of `kind` with the REC columns, the sum lines and the
    // selection conditions, compiled (a compile error leaves as lang::ESyntaxError).
    void prepare(const char *kind, const std::vector<TInfoColumn> &rec,
                 const std::vector<TInfoColumn> &sums = {}, const Conditions &conditions = {},
                 const std::function<void(ReportDefinition &)> &adjust = {})
    {
        engine = std::make_unique<ReportEngine>(dm);
        analyzer.reset();
        vars = std::make_unique<lang::TVars>();
        vars->Add(QStringLiteral("Npp"), lang::Value::number(0)); // as the run adds it
        ReportDefinition def;
        def.ID = QStringLiteral("OT");
        def.ID_OT = QString::fromLatin1(kind);
        def.NO_OT = 7;
        def.USLOT = ConditionText(conditions).text;
        if (adjust)
            adjust(def);
        RunContext &ctx = engine->ctx;
        ctx.setDefinition(def);
        ctx.vars = vars.get();
        ctx.RunFileKey = QStringLiteral("7_0");
        ctx.PeriodFromKey = ctx.PeriodToKey = QStringLiteral("202403");
        ctx.SortIndex = -1;
        DefinitionTexts texts;
        texts.columns = rec;
        texts.sums = sums;
        texts.headingGroups = std::any_of(rec.begin(), rec.end(),
                                          [](const TInfoColumn &c) { return !c.Group.isEmpty(); });
        engine->StartRun();
        engine->LoadColumnDefinitions(texts, true);
        analyzer = std::make_unique<lang::TLexicalAnalyzer>();
        ctx.analyzer = analyzer.get();
    }

    // Describes the columns and makes the work table for the chosen order (an entry of the
    // order list by its text, or none).
    bool create(const QString &order = {}, bool descending = false)
    {
        engine->DescribeColumns();
        engine->ctx.SortIndex = order.isEmpty() ? -1 : int(engine->sortList.entries.indexOf(order));
        engine->ctx.Descending = descending;
        return engine->CreateWorkTable();
    }

    // The employee loop of a report as the run walks it: SPRRAB in the order of `tag`, group
    // rows skipped, the employee's code (`perEmployee`), the condition, the row stored; then the
    // sorted output.
    void runEmployees(const char *tag = "SR_1", const std::function<void(int tn)> &perEmployee = {})
    {
        xbase::Table &sr = *dm.TableSR.get();
        ASSERT_TRUE(dm.SetOrder(dm.TableSR, QString::fromLatin1(tag)));
        for (sr.goTop(); !sr.eof(); sr.skip()) {
            if (sr.number(sr.fieldIndex("IS_FOLDER")) == 1)
                continue;
            if (perEmployee)
                perEmployee(int(sr.number(sr.fieldIndex("TN"))));
            if (engine->columns.EmployeeCondition())
                engine->StoreWorkRow();
        }
        OutputSortedRows(*engine, sink, host);
    }

    // Every row of the work table in record order: field texts by field name.
    std::vector<std::map<std::string, std::string>> workRows()
    {
        std::vector<std::map<std::string, std::string>> out;
        xbase::Table &t = *dm.TableWork.get();
        for (uint32_t r = 1; r <= t.recCount(); ++r) {
            t.goTo(r);
            std::map<std::string, std::string> row;
            for (int f = 0; f < int(t.fields().size()); ++f)
                row[t.fields()[size_t(f)].name] = t.text(f);
            out.push_back(row);
        }
        return out;
    }

    std::unique_ptr<lang::BaseWorkAreas> areas;
    std::unique_ptr<lang::TVars> vars;
    std::unique_ptr<lang::TLexicalAnalyzer> analyzer;
    std::unique_ptr<ReportEngine> engine;
    RecordingSink sink;
    ScriptedHost host;
};

} // namespace enginetest
