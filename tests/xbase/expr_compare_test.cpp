// Comparison rules: text under EXACT off and on and with ==, byte order in the table's code
// page, numbers, dates and logicals.
#include "expr_test_record.h"

#include "xbase/error.h"

#include <gtest/gtest.h>

using namespace xbase;
using namespace xbase::test;

namespace {

// The switch is passed in EvalOptions on each call, so the result doesn't depend on the
// process-wide setting that evalBool(rec) reads.
bool evalWith(const std::string &text, bool exact, const RecordSource &rec)
{
    return compileExpr(text, rec).evalBool(rec, EvalOptions{exact});
}

// With EXACT off, = compares only over the right side's length and fails if the left is shorter:
// "abc"="ab" holds, "ab"="abc" does not, and an empty right side matches any left. With EXACT on
// the shorter side is padded with blanks, so "ab"="ab " holds. == also needs equal lengths,
// whatever the switch.
TEST(ExprCompare, TextEqualityUnderExactOffOnAndDoubleEquals)
{
    struct Case
    {
        const char *left, *right;
        // Expected results: = with EXACT off, = with EXACT on, and == under both.
        bool off, on, same;
    } cases[] = {
        {"abc", "abc", true, true, true},      {"ab", "abc", false, false, false},
        {"abc", "ab", true, false, false},     {"abc", "ab ", false, false, false},
        {"ab", "ab ", false, true, false},     {"ab ", "ab", true, true, false},
        {"", "ab", false, false, false},       {"ab", "", true, false, false},
        {"  ", "", true, true, false},         {"", "   ", false, true, false},
        {"ZARVED", "ZAR", true, false, false},
    };
    TestRecord rec({{"X", 'C', 1}});
    for (const Case &c : cases) {
        // The samples go between double quotes unescaped, so none may contain one.
        std::string l = std::string("\"") + c.left + "\"", r = std::string("\"") + c.right + "\"";
        SCOPED_TRACE(l + " vs " + r);
        EXPECT_EQ(evalWith(l + "=" + r, false, rec), c.off);
        EXPECT_EQ(evalWith(l + "=" + r, true, rec), c.on);
        EXPECT_EQ(evalWith(l + "==" + r, false, rec), c.same);
        EXPECT_EQ(evalWith(l + "==" + r, true, rec), c.same);
        // Not-equal in every spelling is the negation of =.
        for (const char *ne : {"<>", "#", "!="}) {
            EXPECT_EQ(evalWith(l + ne + r, false, rec), !c.off);
            EXPECT_EQ(evalWith(l + ne + r, true, rec), !c.on);
        }
    }
}

// A field keeps its full width: ID is "SR" plus eight blanks, so == against a two-byte literal
// fails. ID1="ВС" fails with EXACT on because the third letter meets a padding blank.
TEST(ExprCompare, FieldAgainstShorterLiteralFollowsTheSwitch)
{
    TestRecord rec({{"ID", 'C', 10}, {"ID1", 'C', 20}});
    rec.set("ID", "SR").set("ID1", "ВСЕ");
    EXPECT_TRUE(evalWith("ID=\"SR\"", false, rec));
    EXPECT_TRUE(evalWith("ID=\"SR\"", true, rec)); // blanks pad the literal
    EXPECT_FALSE(evalWith("ID==\"SR\"", false, rec));
    EXPECT_TRUE(evalWith("ID1=\"ВС\"", false, rec));
    EXPECT_FALSE(evalWith("ID1=\"ВС\"", true, rec));
    EXPECT_TRUE(evalWith("ID1=\"\"", false, rec));
    EXPECT_FALSE(evalWith("ID1=\"\"", true, rec));
}

TEST(ExprCompare, ProcessWideSwitchIsReadAtEvaluation)
{
    TestRecord rec({{"X", 'C', 1}});
    Expr e = compileExpr("\"ZARVED\"=\"ZAR\"", rec);
    // Stops here if the switch is already on, since the steps below start from off.
    ASSERT_FALSE(exactComparison());
    EXPECT_TRUE(e.evalBool(rec));
    setExactComparison(true);
    EXPECT_FALSE(e.evalBool(rec));
    EXPECT_FALSE(e.eval(rec).log);
    // The switch outlives this test, so it must go back to off or later evaluations without
    // explicit options would change.
    setExactComparison(false);
    EXPECT_TRUE(e.evalBool(rec));
}

// With EXACT off the operands can't be swapped freely: "ab" < "abc" is true, yet "abc" > "ab" is
// false because only two bytes are compared.
TEST(ExprCompare, OrderingUsesTheSameLengthRuleThenBytes)
{
    struct Case
    {
        const char *expr;
        bool off, on;
    } cases[] = {
        {"\"abc\" < \"abd\"", true, true},
        {"\"ab\" < \"abc\"", true, true},  // left ends first
        {"\"abc\" > \"ab\"", false, true}, // off: equal over the right's length
        {"\"abc\" >= \"ab\"", true, true},
        {"\"ab \" <= \"ab\"", true, true},
        {"\"ab\" < \"ab \"", true, false}, // on: blanks pad the shorter
        {"\"a\" > \"Z\"", true, true},
        // Bytes compare unsigned, in the table's code page (CP866: Я 0x9F < а 0xA0 < р 0xE0,
        // Ё 0xF0 after every other letter).
        {"\"а\" > \"Я\"", true, true},
        {"\"р\" > \"п\"", true, true},
        {"\"Ё\" > \"я\"", true, true},
        {"\"Я\" > \"z\"", true, true},
    };
    TestRecord rec({{"X", 'C', 1}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(evalWith(c.expr, false, rec), c.off);
        EXPECT_EQ(evalWith(c.expr, true, rec), c.on);
    }
}

// An empty left side is not contained in anything, unlike = with EXACT off, where an empty right
// side matches.
TEST(ExprCompare, ContainsIsCaseSensitiveSubstring)
{
    struct Case
    {
        const char *expr;
        bool want;
    } cases[] = {
        {"\"b\" $ \"abc\"", true}, {"\"abc\" $ \"b\"", false},    {"\"B\" $ \"abc\"", false},
        {"\"\" $ \"abc\"", false}, {"\"ОКЛ\" $ \"ОКЛАД\"", true}, {"\"окл\" $ \"ОКЛАД\"", false},
    };
    TestRecord rec({{"X", 'C', 1}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(evalWith(c.expr, false, rec), c.want);
    }
}

// In binary doubles 0.1 + 0.2 is not exactly 0.3, so both = and == on numbers must absorb rounding
// error. The empty date {} sorts before the earliest date tried.
TEST(ExprCompare, NumbersDatesAndLogicals)
{
    struct Case
    {
        const char *expr;
        bool want;
    } cases[] = {
        {"2 < 10", true}, // numbers, not text
        {"0.1 + 0.2 = 0.3", true},
        {"0.1 + 0.2 == 0.3", true},
        {"1000.01 > 1000", true},
        {"-1 < 0", true},
        {"SM > 1000", true},
        {"SM = 1234.5", true},
        {"{01.02.2024} > {31.01.2024}", true},
        {"{} < {01.01.0001}", true},
        {"DAT = {15.03.2024}", true},
        {"DAT = {^2024-03-15}", true},
        {".F. < .T.", true},
        {".T. = .T.", true},
        {"PPK = .T.", true},
        {".t. <> .f.", true},
    };
    TestRecord rec({{"SM", 'N', 15, 2}, {"DAT", 'D', 8}, {"PPK", 'L', 1}});
    rec.set("SM", "1234.50").set("DAT", "20240315").set("PPK", "T");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(evalWith(c.expr, false, rec), c.want);
    }
}

// The types are checked while compiling, so the record needs no values and nothing is evaluated.
TEST(ExprCompare, DifferentTypesDoNotCompile)
{
    TestRecord rec({{"SM", 'N', 15, 2}, {"FIO", 'C', 10}, {"DAT", 'D', 8}});
    for (const char *text :
         {"SM = \"1\"", "FIO > 1", "DAT = \"20240101\"", "DAT < 5", ".T. = 1", "1 $ \"1\""}) {
        SCOPED_TRACE(text);
        try {
            compileExpr(text, rec);
            ADD_FAILURE() << "compiled";
        } catch (const Error &e) {
            EXPECT_EQ(e.code, ErrorCode::TypeMismatch);
        }
    }
}

} // namespace
