// The report-table functions against a recording workspace: what each call asks of the
// workspace, what it returns, and the numbered list of tables a program sees.
#include "../lang_test_util.h"

#include "lang/function_table.h"
#include "lang/payroll/report_tables.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "xbase/environment.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using lang::ReportTableId;

// Records every change asked of it as one line; tables are ids 101, 102 ... (created) and 201
// (the one table FINDTABLE finds, for the label "#Список").
class RecordingTables : public lang::ReportTables
{
public:
    // Holds only calls that ask for a change and are carried out. Queries such as rowCount,
    // findTable and canMerge add no line, and neither does a call refused with false, so comparing
    // the whole vector also proves that nothing else was asked.
    std::vector<std::string> ops;
    // An id is known to this workspace only once it has an entry here. The counts are those given
    // at creation: inserting rows logs a line but leaves them as they were, so later bounds checks
    // still use the first size.
    std::map<ReportTableId, std::pair<int, int>> sizes; // rows, columns
    // Ids listed here fail isValid although their size is kept, which imitates a table that
    // disappeared with its document while the program still holds its number.
    std::set<ReportTableId> gone;

    ReportTableId createTable(int rows, int columns, int borderWidth) override
    {
        // The counter starts at 0 with each new recorder, so the first table is 101 and the second
        // 102; the expected lines rely on these ids.
        const ReportTableId id = 101 + ReportTableId(created_++);
        sizes[id] = {rows, columns};
        log("create %1x%2 border %3", rows, columns, borderWidth);
        return id;
    }
    std::optional<Found> findTable(const QString &label) override
    {
        if (label != QStringLiteral("#Список"))
            return std::nullopt;
        // The size is entered at the moment of finding, since isValid and the bounds checks look
        // there. With 1 row and 3 columns, cell (0,2) is the last one that can be written.
        sizes[201] = {1, 3};
        // The 7 is the style of the label. It comes back to the recorder as labelStyle when text
        // is put in a cell of this table, where a created table gives -1.
        return Found{201, 7};
    }
    bool isValid(ReportTableId t) const override { return sizes.count(t) && !gone.count(t); }
    int rowCount(ReportTableId t) const override { return sizes.at(t).first; }
    int columnCount(ReportTableId t) const override { return sizes.at(t).second; }
    void setBorderWidth(ReportTableId t, int width) override { log("%1 border %2", t, width); }
    void setColumnWidth(ReportTableId t, int column, int width) override
    {
        log("%1 column %2 width %3", t, column, width);
    }
    bool insertRows(ReportTableId t, int position, int count) override
    {
        // A position equal to the row count is allowed and means after the last row: with 2 rows,
        // 2 is accepted and 3 is refused. The refusal is what ends the program with a message
        // about a wrong row or column.
        if (position < 0 || position > rowCount(t))
            return false;
        log("%1 insert %2 at %3", t, count, position);
        return true;
    }
    void insertRowsBelowSelection(ReportTableId t, int count) override
    {
        log("%1 insert %2 below", t, count);
    }
    bool addCellText(ReportTableId t, int row, int column, const lang::ReportCellText &x) override
    {
        if (!inside(t, row, column))
            return false;
        // The last two places stand together, so " copy" or nothing follows the style number
        // directly. Chained arg calls would also fill a place marker found inside the cell's own
        // text, so texts used in the cases must not contain a percent sign with a digit.
        ops.push_back(QStringLiteral("%1 (%2,%3) \"%4\" size %5 bold %6 para %7 style %8%9")
                          .arg(t)
                          .arg(row)
                          .arg(column)
                          .arg(x.text)
                          .arg(x.size)
                          .arg(int(x.bold))
                          .arg(x.paraStyle)
                          .arg(x.labelStyle)
                          .arg(x.styleCopy ? " copy" : "")
                          .toStdString());
        return true;
    }
    bool setCellAlign(ReportTableId t, int row, int column, int para) override
    {
        return cellOp(t, row, column, "align", para);
    }
    bool setCellVAlign(ReportTableId t, int row, int column, int align) override
    {
        return cellOp(t, row, column, "valign", align);
    }
    bool setCellFill(ReportTableId t, int row, int column, quint32 color) override
    {
        // Widened to a signed 64-bit number, which holds every quint32, so cellOp can serve
        // alignments and colours alike and a high colour does not print as negative.
        return cellOp(t, row, column, "fill", qint64(color));
    }
    void setBorderColor(ReportTableId t, quint32 color) override
    {
        log("%1 border colour %2", t, qint64(color));
    }
    // Across rows and columns at once is never allowed.
    bool canMerge(ReportTableId, int, int, int columnSpan, int rowSpan) const override
    {
        // One of the two spans must be 1: 2x1 passes, 2x2 does not.
        return columnSpan == 1 || rowSpan == 1;
    }
    void merge(ReportTableId t, int top, int left, int columnSpan, int rowSpan) override
    {
        // Nothing is checked here. The function under test has to ask canMerge first, and a
        // refused merge shows as a missing line in ops.
        ops.push_back(QStringLiteral("%1 merge %2,%3 span %4x%5")
                          .arg(t)
                          .arg(top)
                          .arg(left)
                          .arg(columnSpan)
                          .arg(rowSpan)
                          .toStdString());
    }

private:
    // Each argument in turn replaces the lowest place marker left, so arguments must be passed in
    // the order of their numbers, not the order in which they stand in the text.
    template <typename... A> void log(const char *format, A... args)
    {
        QString line = QString::fromUtf8(format);
        ((line = line.arg(args)), ...);
        ops.push_back(line.toStdString());
    }
    bool inside(ReportTableId t, int row, int column) const
    {
        // Rows and columns count from 0, so in a 2x2 table index 1 is the last and both 2 and -1
        // are outside.
        return row >= 0 && column >= 0 && row < rowCount(t) && column < columnCount(t);
    }
    // Shared by the alignment and fill calls: a cell outside the table gives false and no line,
    // otherwise one line with the operation's name and value.
    bool cellOp(ReportTableId t, int row, int column, const char *what, qint64 value)
    {
        if (!inside(t, row, column))
            return false;
        ops.push_back(QStringLiteral("%1 (%2,%3) %4 %5")
                          .arg(t)
                          .arg(row)
                          .arg(column)
                          .arg(QString::fromLatin1(what))
                          .arg(value)
                          .toStdString());
        return true;
    }
    int created_ = 0;
};

// Puts the recorder in place as the process's workspace for each test. The programs reach it
// through that global setting, not through an argument.
class ReportTablesTest : public ::testing::Test
{
protected:
    void SetUp() override { lang::SetProcessReportTables(&tables); }
    // Both the workspace pointer and the table list outlive a test. The pointer must be dropped
    // before the recorder is destroyed, and the list emptied so that the next test does not
    // inherit its numbers.
    void TearDown() override
    {
        lang::SetProcessReportTables(nullptr);
        lang::ClearReportTables();
    }

    // Runs a program; the values of the named variables after it.
    std::map<std::string, QString> run(const QString &program,
                                       const std::vector<std::string> &names)
    {
        lang::TVars vars;
        const langtest::Outcome o = langtest::compileAndRun(program, vars);
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
        // void. After a failed run the values are still collected.
        EXPECT_TRUE(o.ran) << program.toStdString() << ": " << o.error.toStdString();
        std::map<std::string, QString> values;
        for (const std::string &n : names) {
            const int i = vars.IndexOf(QString::fromStdString(n));
            // A name the program did not create gives "?", so a misspelt variable fails the
            // comparison instead of passing as empty. Values are compared as text, numbers
            // included.
            values[n] = i < 0 ? QStringLiteral("?") : lang::CalculatorText(vars.GetValue(i));
        }
        return values;
    }
    // The counterpart of run for programs that must fail: a program that runs to its end is itself
    // a test failure.
    QString error(const QString &program)
    {
        const langtest::Outcome o = langtest::compileAndRun(program);
        EXPECT_FALSE(o.ran) << program.toStdString();
        return o.error;
    }

    // The process holds the address of this object, so a test resets it by assigning a new
    // recorder into it; the address stays the same and nothing has to be registered again.
    RecordingTables tables;
};

TEST_F(ReportTablesTest, CallsGiveTheirResultsAndAskTheWorkspaceForWhatTheySay)
{
    // Each case is a program, the variables expected after it and the complete list of changes
    // asked. An empty variable map means that only the changes are checked.
    const struct
    {
        const char *program;
        std::map<std::string, QString> values;
        std::vector<std::string> ops;
    } cases[] = {
        {"A = CREATETABLE(3, 2)\nB = СОЗДАТЬТАБЛИЦУ(3, 2, 4)\nR = COUNTROWS(2)\nC = КОЛСТОЛБЦОВ(2)",
         {{"A", "1"}, {"B", "2"}, {"R", "3"}, {"C", "2"}},
         {"create 3x2 border 1", "create 3x2 border 4"}},
        // As many widths as the table has columns.
        {"T = CREATETABLE(1, 2)\nN = SETWIDTHCOLUMNS(T, 100, 200, 300)\nM = SETWIDTHCOLUMNS(T, 50)",
         {{"N", "2"}, {"M", "1"}},
         {"create 1x2 border 1", "101 column 0 width 100", "101 column 1 width 200",
          "101 column 0 width 50"}},
        // Rows below the selection, one when the count is left out; both functions alike.
        {"T = CREATETABLE(2, 2)\nA = INSERTROWSBELOW(T)\nB = INSERTROWSABOVE(T)\n"
         "C = ДОБАВИТЬСТРОКИВЫШЕ(T, 3)\nD = INSERTROWS(T, 2, 4)",
         {{"A", "1"}, {"B", "1"}, {"C", "3"}, {"D", "1"}},
         {"create 2x2 border 1", "101 insert 1 below", "101 insert 1 below", "101 insert 3 below",
          "101 insert 4 at 2"}},
        // Omitted arguments: size 0, not bold, paragraph style 0; five or more arguments ask
        // for the label's style copied; a negative paragraph style is 0.
        {"T = CREATETABLE(2, 2)\nSETVALUECELL(T, 0, 1, \"Итого\")\n"
         "SETVALUECELL(T, 1, 0, 12.5, 10, .T.)\nSETVALUECELL(T, 1, 1, \"a\", 0, .F., -3)\n"
         "SETVALUECELL(T, 1, 1, \"b\", 8, .T., 2)",
         {},
         {"create 2x2 border 1", "101 (0,1) \"Итого\" size 0 bold 0 para 0 style -1",
          "101 (1,0) \"12.5\" size 10 bold 1 para 0 style -1 copy",
          "101 (1,1) \"a\" size 0 bold 0 para 0 style -1 copy",
          "101 (1,1) \"b\" size 8 bold 1 para 2 style -1 copy"}},
        // A found table passes its label's style.
        {"T = FINDTABLE(\"#Список\")\nN = НАЙТИТАБЛИЦУ(\"#Нет\")\nSETVALUECELL(T, 0, 2, \"x\")",
         {{"T", "1"}, {"N", "-1"}},
         {"201 (0,2) \"x\" size 0 bold 0 para 0 style 7"}},
        // Alignment 3 and more is left, vertical alignment other than 0..2 is top.
        {"T = CREATETABLE(1, 1)\nSETALIGNCELL(T, 0, 0, 2)\nSETALIGNCELL(T, 0, 0, 3)\n"
         "SETVALIGNCELL(T, 0, 0, 1)\nSETVALIGNCELL(T, 0, 0, 5)\nSETFONTCELL(T, 0, 0, 255)\n"
         "SETCOLORBORDER(T, 16711680)\nSETBORDERWIDTH(T, 2)",
         {},
         {"create 1x1 border 1", "101 (0,0) align 2", "101 (0,0) align 0", "101 (0,0) valign 1",
          "101 (0,0) valign 0", "101 (0,0) fill 255", "101 border colour 16711680",
          "101 border 2"}},
        // Only what the table can merge.
        {"T = CREATETABLE(3, 3)\nMERGECELLS(T, 0, 0, 2, 1)\nMERGECELLS(T, 1, 0, 2, 2)",
         {},
         {"create 3x3 border 1", "101 merge 0,0 span 2x1"}},
        // DELETETABLES empties the list: the numbers start again.
        {"A = CREATETABLE(1, 1)\nD = DELETETABLES()\nR = COUNTROWS(1)\nB = CREATETABLE(1, 1)",
         {{"D", "0"}, {"R", "0"}, {"B", "1"}},
         {"create 1x1 border 1", "create 1x1 border 1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        // A fresh recorder restarts the ids at 101 and clears the lines of the case before.
        tables = RecordingTables();
        std::vector<std::string> names;
        // The names to read come from the expected map itself, so both maps have the same keys and
        // can differ only in values.
        for (const auto &[name, value] : c.values)
            names.push_back(name);
        EXPECT_EQ(run(QString::fromUtf8(c.program), names), c.values);
        EXPECT_EQ(tables.ops, c.ops);
    }
}

// Numbers 0, -1 and n + 1, and a table the workspace no longer has, do nothing and give 0.
TEST_F(ReportTablesTest, ABadTableNumberDoesNothingAndGivesZero)
{
    // Apart from the table number, the arguments fit a 2x2 table, so a 0 returned here can only be
    // due to the number.
    const char *calls[] = {
        "SETBORDERWIDTH(%1, 2)",
        "SETWIDTHCOLUMNS(%1, 10)",
        "INSERTROWS(%1, 0, 1)",
        "INSERTROWSBELOW(%1)",
        "INSERTROWSABOVE(%1, 2)",
        "COUNTROWS(%1)",
        "COUNTCOLS(%1)",
        "SETVALUECELL(%1, 0, 0, 1)",
        "SETALIGNCELL(%1, 0, 0, 1)",
        "SETVALIGNCELL(%1, 0, 0, 1)",
        "SETFONTCELL(%1, 0, 0, 1)",
        "SETCOLORBORDER(%1, 1)",
        "MERGECELLS(%1, 0, 0, 2, 1)",
    };
    for (const char *number : {"0", "-1", "3", "2"})
        for (const char *call : calls) {
            // The inner arg puts the table number into the call, the outer one puts the call into
            // the program. For "COUNTROWS(%1)" and 3 the last line becomes R = COUNTROWS(3), one
            // past the two tables made.
            const QString program = QStringLiteral("A = CREATETABLE(2, 2)\nB = CREATETABLE(2, 2)\n"
                                                   "R = %1")
                                        .arg(QString::fromUtf8(call).arg(QLatin1String(number)));
            SCOPED_TRACE(program.toStdString());
            tables = RecordingTables();
            // Marked before the program runs. Creating 102 does not take the mark away, so number
            // 2 is in the list but its table is already invalid when the call reaches it.
            tables.gone.insert(102); // table 2 went with its document
            EXPECT_EQ(run(program, {"R"}).at("R"), QStringLiteral("0"));
            // The two lines are the creations; the call with the bad number must add none.
            EXPECT_EQ(tables.ops.size(), 2u);
        }
}

// The list is the running program's: a new analyzer starts with none, and a table made in
// one workspace is no table of another.
TEST_F(ReportTablesTest, TheListBelongsToTheProgramAndItsWorkspace)
{
    run(QStringLiteral("A = CREATETABLE(2, 2)"), {});
    ASSERT_EQ(lang::reportTableList().size(), 1u);
    {
        // Constructing the analyzer is enough to empty the list; nothing is compiled or run with
        // it.
        lang::TLexicalAnalyzer next;
        EXPECT_TRUE(lang::reportTableList().empty());
    }

    // One program compiled once and run in a runner's workspace, then in the process's.
    lang::TVars vars;
    // N guards the creation: it is 0 only in the first run and grows by one in each, so later runs
    // only count the rows of the table made earlier. The variables must therefore be kept between
    // runs.
    vars.Add(QStringLiteral("N"), lang::Value::integer(0));
    lang::CurrentVarsScope current(&vars);
    lang::TLexicalAnalyzer analyzer;
    lang::Program code;
    const int n = analyzer.CompileText(QStringLiteral("IF N = 0\n A = CREATETABLE(4, 1)\nENDIF\n"
                                                      "N = N + 1\nR = COUNTROWS(1)"));
    analyzer.CopyProgram(code);
    // Runs the same compiled code with the same analyzer. A new analyzer for each run would empty
    // the list, and table 1 would be lost between calls.
    const auto rows = [&] {
        lang::Value result;
        analyzer.RunProgram(n, code, result);
        return lang::CalculatorText(vars.GetValue(vars.IndexOf(QStringLiteral("R"))));
    };
    RecordingTables runner;
    {
        lang::ReportTablesScope scope(&runner);
        EXPECT_EQ(lang::CurrentReportTables(), &runner);
        // First run, N is 0: the 4x1 table is created in the runner's workspace and its 4 rows are
        // counted.
        EXPECT_EQ(rows(), QStringLiteral("4"));
        {
            lang::ReportTablesScope inner(&tables);
            // Number 1 is still in the list, but its table belongs to the runner, so in this
            // workspace it counts as no table and gives 0.
            EXPECT_EQ(rows(), QStringLiteral("0"));
        }
        EXPECT_EQ(lang::CurrentReportTables(), &runner);
        // The table is found again once the inner scope has ended, so looking it up from another
        // workspace did not remove it from the list.
        EXPECT_EQ(rows(), QStringLiteral("4"));
    }
    EXPECT_EQ(lang::CurrentReportTables(), &tables);
    EXPECT_EQ(rows(), QStringLiteral("0"));
    EXPECT_EQ(runner.ops, std::vector<std::string>{"create 4x1 border 1"});
    // This line comes from the program at the start of the test. The counting runs asked for no
    // change in either workspace.
    EXPECT_EQ(tables.ops, std::vector<std::string>{"create 2x2 border 1"});
}

TEST_F(ReportTablesTest, RunsEndWithAMessageNamingTheFunction)
{
    // The programs call the functions by their Latin names, while the message uses the Russian
    // one. The first three are refused for a position outside the table, such as column 2 of 2;
    // the others for a count, such as 0 rows, 1001 columns or 5000000 rows, which the recorder
    // itself would accept.
    const struct
    {
        const char *program;
        const char *message;
    } cases[] = {
        {"T = CREATETABLE(2, 2)\nINSERTROWS(T, 3, 1)",
         "ДОБАВИТЬСТРОКИ: неверный номер строки или столбца"},
        {"T = CREATETABLE(2, 2)\nSETVALUECELL(T, 0, 2, \"x\")",
         "УСТАНОВИТЬЗНАЧЕНИЕЯЧЕЙКИ: неверный номер строки или столбца"},
        {"T = CREATETABLE(2, 2)\nSETFONTCELL(T, -1, 0, 1)",
         "УСТАНОВИТЬФОНЯЧЕЙКИ: неверный номер строки или столбца"},
        {"T = CREATETABLE(0, 2)", "СОЗДАТЬТАБЛИЦУ: неверное число строк или столбцов"},
        {"T = CREATETABLE(2, 1001)", "СОЗДАТЬТАБЛИЦУ: неверное число строк или столбцов"},
        {"T = CREATETABLE(2, 2)\nINSERTROWSBELOW(T, 5000000)",
         "ДОБАВИТЬСТРОКИНИЖЕ: неверное число строк или столбцов"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(error(QString::fromUtf8(c.program)), QString::fromUtf8(c.message)) << c.program;

    // No workspace (a batch run): every function but SETCOLORROW.
    lang::SetProcessReportTables(nullptr);
    for (const char *call : {"CREATETABLE(1, 1)", "FINDTABLE(\"x\")", "DELETETABLES()",
                             "КОЛСТРОК(1)", "SETVALUECELL(1, 0, 0, 1)"}) {
        // The name before the bracket is looked up to learn the alias the message must start with,
        // so either spelling can be listed here. It must be a name the function table knows, as
        // the result is used directly as an index.
        const lang::TFunction &f = lang::UserFunctions()[size_t(lang::FindUserFunction(
            lang::toCp1251(QString::fromUtf8(call).section(QLatin1Char('('), 0, 0))))];
        EXPECT_EQ(error(QString::fromUtf8(call)),
                  lang::fromCp1251(f.alias) +
                      QStringLiteral(": таблицы отчета доступны только при выполнении отчета"))
            << call;
    }
}

TEST_F(ReportTablesTest, SetColorRowColoursTheNextReportRows)
{
    // Without a workspace, to show that this function does not need one.
    lang::SetProcessReportTables(nullptr);
    xbase::Environment env;
    common::RecordingMessenger messenger;
    // The program is not handed this object, yet the call has to store into it, so it must exist
    // before the first run. It is declared last and thus destroyed before the environment and
    // messenger it was given.
    data::TDMform dm(env, messenger, QString());
    const auto value = [&](const char *program) {
        return run(QString::fromUtf8(program), {"C"}).at("C");
    };
    EXPECT_EQ(value("C = SETCOLORROW(255)"), QStringLiteral("255"));
    EXPECT_EQ(dm.RowColor, 255);
    // Left out, the colour is 0, which also replaces the 255 set by the call before.
    EXPECT_EQ(value("C = УСТЦВЕТСТРОКИ()"), QStringLiteral("0"));
    EXPECT_EQ(dm.RowColor, 0);
}

} // namespace
