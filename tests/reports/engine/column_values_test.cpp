// A run's columns: loading and compiling them, the text of a value by type, Format and mode,
// the totals each mode adds to, sum lines, alignment, and the payment types met. No base is
// needed: formulas are constant expressions.
#include "../printers.h"

#include "reports/definitions/text_formats.h"
#include "reports/engine/report_engine.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "data/data_module.h"
#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/vars.h"
#include "xbase/environment.h"

#include <gtest/gtest.h>

#include <memory>

using namespace reports;

namespace {

TInfoColumn column(const QString &keys, const QString &formula = QStringLiteral("1"),
                   const QString &condition = {})
{
    QString text = keys + QStringLiteral(";\r\n<Formula>\r\n") + formula +
                   QStringLiteral("\r\n<\\Formula>\r\n");
    if (!condition.isEmpty())
        text +=
            QStringLiteral("<CONDISION>\r\n") + condition + QStringLiteral("\r\n<\\CONDISION>\r\n");
    const ColumnDefs defs = LoadColumnDefs(text + QStringLiteral("\r\n"));
    EXPECT_EQ(defs.columns.size(), 1u) << keys.toStdString();
    return defs.columns.empty() ? TInfoColumn{} : defs.columns.front();
}

lang::Value date(int y, int m, int d)
{
    return lang::Value::date(double(common::DayNumber(QDate(y, m, d))));
}

class ColumnsTest : public ::testing::Test
{
protected:
    void load(const char *kind, const std::vector<TInfoColumn> &rec,
              const std::vector<TInfoColumn> &sums = {}, int varot = 0, bool compile = true)
    {
        ReportDefinition def;
        def.ID = QStringLiteral("OT");
        def.ID_OT = QString::fromLatin1(kind);
        def.VAROT = varot;
        engine.ctx.setDefinition(def);
        engine.ctx.vars = &vars;
        DefinitionTexts texts;
        texts.columns = rec;
        texts.sums = sums;
        engine.StartRun();
        engine.LoadColumnDefinitions(texts, compile);
        analyzer = std::make_unique<lang::TLexicalAnalyzer>();
        engine.ctx.analyzer = analyzer.get();
    }
    const RunColumn &entry(int i) const { return engine.columns.entries[size_t(i)]; }

    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, QString()};
    lang::TVars vars;
    std::unique_ptr<lang::TLexicalAnalyzer> analyzer;
    ReportEngine engine{dm};
};

struct TextCase
{
    const char *keys;
    lang::Value value;
    ValueMode mode;
    int varot;
    QString expected;
};

TEST_F(ColumnsTest, ValueTextByTypeFormatAndMode)
{
    const auto text = [](const char *s) { return lang::Value::fromQString(QString::fromUtf8(s)); };
    const std::vector<TextCase> cases = {
        // numbers: AmountToText of Len, Dec and Format; empty for 0 except in raw form
        {"Type=\"N\", Len=12, Dec=2", lang::Value::number(1234.5), ValueMode::Formula, 0,
         "1234.50"},
        {"Type=\"N\", Len=12, Dec=2, Format=1", lang::Value::number(1234.5), ValueMode::Formula, 0,
         "1 234.50"},
        {"Type=\"N\", Len=12, Dec=2", lang::Value::number(0), ValueMode::Formula, 0, ""},
        {"Type=\"N\", Len=12, Dec=2", lang::Value::number(0), ValueMode::ReportSum, 0, ""},
        {"Type=\"N\", Len=12, Dec=2", lang::Value::number(0), ValueMode::Raw, 0, "0"},
        {"Type=\"N\", Len=12, Dec=2", lang::Value::number(1234.5), ValueMode::Raw, 0, "1234.5"},
        {"Type=\"N\", Len=12, Dec=2", lang::Value::number(0.1 + 0.2), ValueMode::RunningSum, 0,
         "0.30"},
        {"Type=\"N\", Len=12, Dec=2", lang::Value::number(0.1 + 0.2 - 0.3), ValueMode::GroupSum, 0,
         ""},
        {"Type=\"N\", Len=5", lang::Value::integer(7), ValueMode::Formula, 0, "7"},
        {"Type=\"N\", Len=12, Dec=2", lang::Value::number(-2.675), ValueMode::Formula, 0, "-2.68"},
        // logicals
        {"Type=\"L\"", lang::Value::logical(true), ValueMode::Formula, 0, "X"},
        {"Type=\"L\"", lang::Value::logical(false), ValueMode::Formula, 0, ""},
        {"Type=\"L\"", lang::Value::logical(true), ValueMode::Raw, 0, "X"},
        // texts: trimmed and cased by Format; in text-line output as they are
        {"Type=\"C\", Len=10", text("  Иванов  "), ValueMode::Formula, 0, "Иванов"},
        {"Type=\"C\", Len=10, Format=1", text("иванов"), ValueMode::Formula, 0, "ИВАНОВ"},
        {"Type=\"C\", Len=10, Format=2", text("ИВАНОВ"), ValueMode::Raw, 0, "иванов"},
        {"Type=\"C\", Len=20, Format=3", text("иванов петр"), ValueMode::Formula, 0, "Иванов Петр"},
        {"Type=\"C\", Len=5", text(""), ValueMode::WorkRow, 1, "     "},
        {"Type=\"C\", Len=5", text("   "), ValueMode::WorkRow, 1, "     "},
        {"Type=\"C\", Len=5, Format=1", text("ab "), ValueMode::WorkRow, 1, "ab "},
        // dates: DateToText by Format, the plain date in raw form, the empty date empty
        {"Type=\"D\"", date(2005, 1, 5), ValueMode::Formula, 0, "05.01.2005"},
        {"Type=\"D\", Format=2", date(2005, 1, 5), ValueMode::Formula, 0, "05 января 2005 года"},
        {"Type=\"D\", Format=7", date(2005, 1, 5), ValueMode::WorkRow, 0, "Январь 2005 года"},
        {"Type=\"D\", Format=2", date(2005, 1, 5), ValueMode::Raw, 0, "05.01.2005"},
        {"Type=\"D\"", lang::Value::date(1), ValueMode::Formula, 0, ""},
        // nothing
        {"Type=\"N\", Len=5", lang::Value(), ValueMode::Formula, 0, ""},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " mode " + std::to_string(int(c.mode)));
        load("SR", {column(QStringLiteral("Name=\"К\", ") + QString::fromUtf8(c.keys))}, {},
             c.varot, false);
        EXPECT_EQ(engine.columns.ValueText(0, c.value, c.mode), c.expected);
    }
}

TEST_F(ColumnsTest, ZeroIsEmptyInEveryModeButRaw)
{
    load("SUM", {column(QStringLiteral("Name=\"Н\", Type=\"N\", Len=10, Dec=2, Sum=1"),
                        QStringLiteral("0"))});
    for (ValueMode mode : {ValueMode::Formula, ValueMode::GroupSum, ValueMode::SheetSum,
                           ValueMode::ReportSum, ValueMode::RunningSum})
        EXPECT_EQ(engine.columns.ColumnValueText(0, mode, false), QString()) << int(mode);
    EXPECT_EQ(engine.columns.ColumnValueText(0, ValueMode::Raw, false), QStringLiteral("0"));
}

struct TotalsCase
{
    const char *flags;
    ValueMode mode;
    bool accumulate;
    double running, group, sheet, report;
};

TEST_F(ColumnsTest, TotalsFollowTheFlagsOnlyForFormulaRunsOrWhenAsked)
{
    const std::vector<TotalsCase> cases = {
        {"Sum=1", ValueMode::Formula, false, 2.5, 2.5, 0, 0},
        {"SumPage=1", ValueMode::Raw, false, 0, 0, 2.5, 0},
        {"SumReport=1", ValueMode::Formula, false, 0, 0, 0, 2.5},
        {"Sum=1, SumPage=1, SumReport=1", ValueMode::Raw, false, 2.5, 2.5, 2.5, 2.5},
        // a total asked for its text adds nothing, unless the caller accumulates
        {"Sum=1, SumReport=1", ValueMode::ReportSum, false, 0, 0, 0, 0},
        {"Sum=1, SumReport=1", ValueMode::GroupSum, false, 0, 0, 0, 0},
        {"Sum=1", ValueMode::Formula, true, 2.5, 2.5, 0, 0},
    };
    for (const TotalsCase &c : cases) {
        SCOPED_TRACE(std::string(c.flags) + " mode " + std::to_string(int(c.mode)));
        load("SUM", {column(QStringLiteral("Name=\"Н\", Type=\"N\", Len=10, Dec=2, ") +
                                QString::fromUtf8(c.flags),
                            QStringLiteral("2.5"))});
        engine.columns.ColumnValueText(0, c.mode, c.accumulate);
        EXPECT_DOUBLE_EQ(entry(0).RunningSum, c.running);
        EXPECT_DOUBLE_EQ(entry(0).GroupSum, c.group);
        EXPECT_DOUBLE_EQ(entry(0).SheetSum, c.sheet);
        EXPECT_DOUBLE_EQ(entry(0).ReportSum, c.report);
    }
}

TEST_F(ColumnsTest, TextColumnsAreNeverSummedAndTheirGroupTotalIsTheFormulaOrNothing)
{
    load("SUM", {column(QStringLiteral("Name=\"Т\", Type=\"C\", Len=10, Sum=1, SumReport=1"),
                        QStringLiteral("\"abc\""))});
    EXPECT_EQ(engine.columns.ColumnValueText(0, ValueMode::Formula, true), QStringLiteral("abc"));
    EXPECT_EQ(entry(0).GroupSum, 0);
    // mode 1 of a text column runs the formula; the running total of a group is empty
    EXPECT_EQ(engine.columns.ColumnValueText(0, ValueMode::GroupSum, false), QStringLiteral("abc"));
    EXPECT_EQ(engine.columns.ColumnValueText(0, ValueMode::RunningSum, false), QString());
}

TEST_F(ColumnsTest, SumLinesAddOnlyNumbersWhoseConditionHolds)
{
    load("SR", {column(QStringLiteral("Name=\"К\", Type=\"N\", Len=5"))},
         {column(QStringLiteral("Name=\"Всем\", Type=\"N\", Len=10"), QStringLiteral("5")),
          column(QStringLiteral("Name=\"Никому\", Type=\"N\", Len=10"), QStringLiteral("5"),
                 QStringLiteral("1 = 2")),
          column(QStringLiteral("Name=\"Кому\", Type=\"N\", Len=10"), QStringLiteral("7"),
                 QStringLiteral("2 = 2")),
          column(QStringLiteral("Name=\"Текст\", Type=\"C\", Len=10"), QStringLiteral("5"))});
    EXPECT_EQ(engine.columns.VisibleColumnCount, 1);
    for (int employee = 0; employee < 2; ++employee)
        for (int i = 1; i < engine.columns.ColumnCount(); ++i)
            engine.columns.AccumulateSumLine(i);
    EXPECT_EQ(entry(1).GroupSum, 10);
    EXPECT_EQ(entry(2).GroupSum, 0);
    EXPECT_EQ(entry(3).GroupSum, 14);
    EXPECT_EQ(entry(4).GroupSum, 0);
}

TEST_F(ColumnsTest, ParagraphAndVerticalAlignment)
{
    const std::vector<std::tuple<const char *, int>> cases = {
        {"Type=\"N\", Align=5", 2}, {"Type=\"L\"", 1},          {"Type=\"N\"", 2},
        {"Type=\"C\"", 0},          {"Type=\"D\"", 0},          {"Type=\"C\", Align=1", 1},
        {"Type=\"SV\"", 0},         {"Type=\"N\", Align=0", 0},
    };
    for (const auto &[keys, expected] : cases)
        EXPECT_EQ(ColumnParagraph(column(QStringLiteral("Name=\"К\", ") + QString::fromUtf8(keys))),
                  expected)
            << keys;
    EXPECT_EQ(CellVerticalAlign(0), 0);
    EXPECT_EQ(CellVerticalAlign(1), 1);
    EXPECT_EQ(CellVerticalAlign(2), 2);
    EXPECT_EQ(CellVerticalAlign(7), 0);
}

TEST_F(ColumnsTest, PaymentTypesMetAreKeptAscendingOnce)
{
    load("SR", {column(QStringLiteral("Name=\"К\", Type=\"SV\""), {})});
    for (int code : {120, 5, 120, 300})
        engine.payTypes.AddPayTypeCode(code);
    EXPECT_EQ(engine.payTypes.PayTypesAll(), QStringLiteral("  5,120,300,"));
}

TEST_F(ColumnsTest, VisibleColumnsAndBreakdownEntriesByKind)
{
    const std::vector<TInfoColumn> rec = {column(QStringLiteral("Name=\"А\", Type=\"N\"")),
                                          column(QStringLiteral("Name=\"Б\", Type=\"SN\""), {})};
    const std::vector<TInfoColumn> sums = {column(QStringLiteral("Name=\"В\", Type=\"SU\""), {})};
    for (const auto &[kind, visible] :
         {std::pair{"SR", 2}, std::pair{"SPI", 2}, std::pair{"SUM", 3}, std::pair{"SRS", 3}}) {
        load(kind, rec, sums);
        EXPECT_EQ(engine.columns.ColumnCount(), 3) << kind;
        EXPECT_EQ(engine.columns.VisibleColumnCount, visible) << kind;
        EXPECT_EQ(engine.columns.PayTypeColumnCount, 2) << kind;
    }
    // Without compiling only the columns are read, as the runner window's order list needs.
    load("SUM", rec, sums, 0, false);
    EXPECT_EQ(engine.columns.ColumnCount(), 2);
    EXPECT_EQ(entry(0).FormulaCount, 0);
}

TEST_F(ColumnsTest, ACompileErrorNamesTheColumn)
{
    try {
        load("SR",
             {column(QStringLiteral("Name=\"Номер\", Type=\"N\"")),
              column(QStringLiteral("Name=\"Сумма\", Type=\"N\""), QStringLiteral("2 +* ("))});
        FAIL() << "no compile error";
    } catch (const lang::ESyntaxError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Поле \"Сумма\""))) << e.what();
    }
}

TEST_F(ColumnsTest, SixHundredColumnsAreAllKept)
{
    std::vector<TInfoColumn> rec;
    for (int i = 0; i < 600; ++i)
        rec.push_back(
            column(QStringLiteral("Name=\"К%1\", Type=\"N\", Len=6").arg(i), QString::number(i)));
    load("SR", rec);
    ASSERT_EQ(engine.columns.ColumnCount(), 600);
    EXPECT_EQ(engine.columns.ColumnValueText(599, ValueMode::Formula, false),
              QStringLiteral("599"));
}

TEST_F(ColumnsTest, HeadingGroupsAndTheFirstColumnOfEachTotal)
{
    // Captions: none | Начислено x3 | Удержано | none | Удержано
    const std::vector<std::pair<const char *, const char *>> keys = {
        {"Name=\"ТН\", Type=\"N\"", ""},
        {"Name=\"Оклад\", Type=\"N\", SumReport=1", "Начислено"},
        {"Name=\"Премия\", Type=\"N\", SumPage=1", " Начислено "},
        {"Name=\"Итого\", Type=\"N\", SumPage=1, SumReport=1", "Начислено"},
        {"Name=\"НДФЛ\", Type=\"N\"", "Удержано"},
        {"Name=\"Отдел\", Type=\"N\", KeyGroup=1", ""},
        {"Name=\"Аванс\", Type=\"N\"", "Удержано"},
    };
    std::vector<TInfoColumn> rec;
    for (const auto &[k, group] : keys) {
        rec.push_back(column(QString::fromUtf8(k)));
        rec.back().Group = QString::fromUtf8(group);
    }
    ReportDefinition def;
    def.ID_OT = QStringLiteral("SR");
    engine.ctx.setDefinition(def);
    engine.ctx.vars = &vars;
    DefinitionTexts texts;
    texts.columns = rec;
    texts.headingGroups = true;
    engine.LoadColumnDefinitions(texts, false);
    engine.DescribeColumns();
    std::vector<int> noCaption, span;
    for (const RunColumn &c : engine.columns.entries) {
        noCaption.push_back(c.NoGroupCaption);
        span.push_back(c.GroupSpan);
    }
    EXPECT_EQ(noCaption, (std::vector<int>{1, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(span, (std::vector<int>{0, 2, 0, 0, 0, 0, 0}));
    const RunLayout &layout = engine.layout;
    EXPECT_EQ(layout.FirstSheetTotalColumn, 2);
    EXPECT_EQ(layout.SheetTotalColumnCount, 2);
    EXPECT_EQ(layout.FirstReportTotalColumn, 1);
    EXPECT_EQ(layout.ReportTotalColumnCount, 2);
    EXPECT_EQ(layout.GroupKeyCount, 1);
    EXPECT_EQ(layout.GroupExpression, QStringLiteral("str(Field5,1,0)"));
}

} // namespace
