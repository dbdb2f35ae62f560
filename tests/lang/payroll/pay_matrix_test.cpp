// The result matrix and the Excel cell queue, through the language and directly.
#include "../lang_test_util.h"

#include "lang/function_bodies.h"
#include "lang/payroll/pay_run_state.h"

#include <gtest/gtest.h>

namespace {

using langtest::compileAndRun;

class MatrixTest : public ::testing::Test
{
protected:
    void SetUp() override { lang::payRunState() = lang::PayRunState(); }
    void TearDown() override { lang::payRunState() = lang::PayRunState(); }

    lang::Value run(const QString &text)
    {
        langtest::Outcome o = compileAndRun(text);
        EXPECT_TRUE(o.ran) << text.toStdString() << ": " << o.error.toStdString();
        return o.value;
    }
};

TEST_F(MatrixTest, RowKeysSortAsTexts)
{
    run(QStringLiteral("SUMRESULTS(\"A\", \"2\", \"X\", 1)\nSUMRESULTS(\"A\", \"10\", \"X\", 1)"));
    EXPECT_EQ(run(QStringLiteral("ROWSRESULTS(\"A\")")).toInteger(), 2);
    EXPECT_EQ(run(QStringLiteral("COORDSRESULTS(\"A\", \"x\", 1)")).toQString(),
              QStringLiteral("10"));
    EXPECT_EQ(run(QStringLiteral("КООРРЕЗ(\"A\", \"X\", 2)")).toQString(), QStringLiteral("2"));
    EXPECT_EQ(run(QStringLiteral("COORDSRESULTS(\"A\", \"Z\", 1)")).toQString(), QString());
    EXPECT_EQ(run(QStringLiteral("COORDSRESULTS(\"A\", \"X\", 3)")).toQString(), QString());
}

TEST_F(MatrixTest, ValuesAddUpByKeys)
{
    run(QStringLiteral("SUMRESULTS(\"S\", \"r\", \"c\", 1)\n"
                       "SUMRESULTS(\"S\", \"r\", \"c\", 2, 5, 0, 0, 7)\n"
                       "SUMRESULTS(\"S\", \"r\", \"d\", 4)"));
    const struct
    {
        const char *call;
        double expected;
    } cases[] = {
        {"GETRESULTS(\"S\", 1, 1)", 3},         {"GETRESULTS(\"S\", 1, 1, 2)", 5},
        {"GETRESULTS(\"S\", 1, 1, 5)", 7},      {"GETRESULTS(\"S\", 1, 1, 6)", 0},
        {"GETRESULTS(\"S\", 1, 2)", 4},         {"GETRESULTS(\"S\", 2, 1)", 0},
        {"GETRESVAL(\"S\", \"r\", \"c\")", 3},  {"ДАТЬРЕЗЗНАЧ(\"S\", \"r\", \"c\", 4)", 0},
        {"GETRESVAL(\"S\", \"r \", \"c\")", 0}, // trailing blanks count
        {"GETRESULTS(\"T\", 1, 1)", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(run(QString::fromUtf8(c.call)).toNumber(), c.expected) << c.call;
    EXPECT_EQ(run(QStringLiteral("COLSRESULTS(\"S\")")).toInteger(), 2);
    EXPECT_EQ(run(QStringLiteral("COLSRESULTS(\"none\")")).toInteger(), 0);
}

TEST_F(MatrixTest, ANewKeyMakesTheSetsDescriptionFresh)
{
    // Each step runs a program, then a query of what it changed.
    const struct
    {
        const char *program;
        const char *query;
        double expected;
    } steps[] = {
        {"SUMRESULTS(\"A\", \"1\", \"X\", 1)", "ROWSRESULTS(\"A\")", 1},
        {"SUMRESULTS(\"A\", \"2\", \"X\", 1)", "ROWSRESULTS(\"A\")", 2}, // a new row key
        {"SUMRESULTS(\"B\", \"b\", \"X\", 7)", "GETRESULTS(\"B\", 1, 1)", 7},
        // A row key that sorts before the others moves them down.
        {"SUMRESULTS(\"A\", \"0\", \"X\", 9)", "GETRESULTS(\"A\", 1, 1)", 9},
        {"", "GETRESULTS(\"A\", 3, 1)", 1},
        {"SUMRESULTS(\"A\", \"0\", \"Y\", 5)", "COLSRESULTS(\"A\")", 2}, // a new column key
        // A new cell of keys the set already has gets its position.
        {"SUMRESULTS(\"A\", \"1\", \"Y\", 4)", "GETRESULTS(\"A\", 2, 2)", 4},
        {"SUMRESULTS(\"A\", \"1\", \"Y\", 1)", "GETRESULTS(\"A\", 2, 2)", 5},
        // Another set's description stays right while A's cells are sorted again.
        {"SUMRESULTS(\"A\", \"00\", \"X\", 1)", "GETRESULTS(\"B\", 1, 1)", 7},
        {"", "ROWSRESULTS(\"A\")", 4},
        {"", "CLEARRESULTS()", 7},
        {"SUMRESULTS(\"A\", \"1\", \"X\", 1)", "ROWSRESULTS(\"A\")", 1},
    };
    for (const auto &step : steps) {
        if (*step.program)
            run(QString::fromUtf8(step.program));
        EXPECT_DOUBLE_EQ(run(QString::fromUtf8(step.query)).toNumber(), step.expected)
            << step.program << " / " << step.query;
    }
}

TEST_F(MatrixTest, ColumnsAscendRowsKeepTheirSortedOrder)
{
    lang::ResultMatrix m;
    const std::array<double, 5> one{1, 0, 0, 0, 0};
    // "b" and "b " pad to the same key: they keep the order they were added in.
    for (const char *row : {"b", "a", "b ", "c"})
        for (const char *col : {"z", "m", "a"})
            m.Sum("N", row, col, one);
    EXPECT_EQ(m.Rows("N"), 4);
    EXPECT_EQ(m.Coord("N", "X", 1), "a");
    EXPECT_EQ(m.Coord("N", "X", 2), "b");
    EXPECT_EQ(m.Coord("N", "X", 3), "b"); // trimmed
    EXPECT_EQ(m.Coord("N", "Y", 1), "a");
    EXPECT_EQ(m.Coord("N", "Y", 3), "z");
    EXPECT_DOUBLE_EQ(m.Get("N", 3, 3), 1);
    // Appending gives the new count; adding gives the cell's position from 0.
    lang::ResultMatrix fresh;
    EXPECT_EQ(fresh.Sum("N", "r", "c", one), 1);
    EXPECT_EQ(fresh.Sum("N", "r", "d", one), 2);
    EXPECT_EQ(fresh.Sum("N", "r", "c", one), 0);
}

TEST_F(MatrixTest, ExcelCellsAreQueued)
{
    EXPECT_EQ(run(QStringLiteral("EXCELCELL(1, \"B7\", 100)")).toInteger(), 0);
    run(QStringLiteral("ЗНАЧЕНИЕЯЧЕЙКИEXCEL(2, \"C1\", \"текст\")"));
    const auto &cells = lang::payRunState().ExcelCells;
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].Sheet, 1);
    EXPECT_EQ(cells[0].Cell, "B7");
    EXPECT_EQ(cells[0].Value, "100");
    EXPECT_EQ(lang::fromCp1251(cells[1].Value), QStringLiteral("текст"));
}

} // namespace
