// Values: conversions, operators, comparisons in the Windows Cyrillic byte order, formats.
#include "lang/lang_error.h"
#include "lang/text_format.h"
#include "lang/value.h"
#include "lang/value_display.h"

#include <gtest/gtest.h>

using lang::BinaryOp;
using lang::Value;

namespace {

Value txt(const char *utf8)
{
    return Value::fromQString(QString::fromUtf8(utf8));
}
Value num(double v)
{
    return Value::number(v);
}

TEST(Value, CopiesShareTextAndStayIndependent)
{
    Value a = txt("абв");
    Value b = a;
    a = num(1);
    EXPECT_EQ(b.toQString(), QStringLiteral("абв"));
    EXPECT_EQ(sizeof(Value), 16u);
}

TEST(Value, ArithmeticAcrossKinds)
{
    struct Case
    {
        BinaryOp op;
        Value a, b;
        const char *shown;
    } cases[] = {
        {BinaryOp::Plus, txt("ab"), txt("cd"), "abcd"},
        {BinaryOp::Plus, txt("5"), num(1), "6"},
        {BinaryOp::Minus, txt("7.5"), num(0.5), "7"},
        {BinaryOp::Plus, Value::logical(true), num(1), "0"},
        {BinaryOp::Times, Value::logical(false), num(3), "0"},
        {BinaryOp::Plus, Value::date(lang::dayNumber(2003, 2, 1)), num(1), "02.02.2003"},
        {BinaryOp::Plus, num(1), Value::date(lang::dayNumber(2003, 2, 28)), "01.03.2003"},
        {BinaryOp::Minus, Value::date(lang::dayNumber(2003, 3, 1)),
         Value::date(lang::dayNumber(2003, 2, 1)), "28"},
        {BinaryOp::Divide, num(7), num(2), "3.5"},
        {BinaryOp::Percent, num(200), num(15), "30"},
        {BinaryOp::Power, num(2), num(10), "1 024"},
        {BinaryOp::And, Value::logical(true), Value::logical(false), "Нет"},
        {BinaryOp::Or, Value::logical(true), Value::logical(false), "Да"},
        {BinaryOp::Xor, Value::logical(true), Value::logical(true), "Нет"},
        {BinaryOp::And, num(6), num(3), "2"},
        {BinaryOp::Or, Value::integer(4), num(1), "5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lang::CalculatorText(lang::applyBinary(c.op, c.a, c.b)).toStdString(), c.shown)
            << int(c.op) << " " << c.a.toText() << " " << c.b.toText();
}

TEST(Value, FailuresAreRunErrorsNeverInfOrNan)
{
    auto cls = [](BinaryOp op, Value a, Value b) -> std::string {
        try {
            lang::applyBinary(op, a, b);
            return "none";
        } catch (const lang::ERunError &e) {
            return e.className();
        }
    };
    EXPECT_EQ(cls(BinaryOp::Divide, num(1), num(0)), "EZeroDivide");
    EXPECT_EQ(cls(BinaryOp::Divide, num(0), num(0)), "EZeroDivide");
    EXPECT_EQ(cls(BinaryOp::Minus, txt("abc"), num(1)), "EConvertError");
    EXPECT_EQ(cls(BinaryOp::Power, num(-8), num(1.0 / 3)), "EInvalidOp");
    EXPECT_EQ(cls(BinaryOp::Times, num(1e300), num(1e300)), "EOverflow");
    EXPECT_EQ(cls(BinaryOp::Equal, txt("x"), num(1)), "EConvertError");
}

TEST(Value, ComparisonsFollowTheCodePageBytes)
{
    auto less = [](Value a, Value b) { return lang::compareValues(a, b) < 0; };
    EXPECT_TRUE(less(txt("Я"), txt("а"))); // 0xDF < 0xE0
    EXPECT_TRUE(less(txt("ё"), txt("а"))); // 0xB8 < 0xE0
    EXPECT_TRUE(less(txt("Z"), txt("a")));
    EXPECT_TRUE(less(txt("ab"), txt("abc")));
    EXPECT_FALSE(lang::applyBinary(BinaryOp::Equal, txt("ab"), txt("ab ")).rawLogical());
    EXPECT_TRUE(less(Value::logical(false), Value::logical(true)));
    EXPECT_TRUE(lang::applyBinary(BinaryOp::Equal, txt("12"), num(12)).rawLogical());
    EXPECT_TRUE(less(Value::date(5), num(6)));
}

TEST(Value, Conditions)
{
    EXPECT_TRUE(Value::logical(true).toCondition());
    EXPECT_TRUE(num(-2).toCondition());
    EXPECT_FALSE(num(0).toCondition());
    EXPECT_FALSE(Value().toCondition());
    EXPECT_TRUE(txt("true").toCondition());
    EXPECT_THROW(txt("maybe").toCondition(), lang::ERunError);
}

TEST(Format, GeneralFifteenDigits)
{
    struct Case
    {
        double v;
        const char *text;
    } cases[] = {
        {0, "0"},
        {12.5, "12.5"},
        {-12, "-12"},
        {0.1 + 0.2, "0.3"},
        {2.675, "2.675"},
        {1e15, "1E15"},
        {123456789012345, "123456789012345"},
        {1.5e20, "1.5E20"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {1.0 / 3, "0.333333333333333"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lang::formatGeneral15(c.v), c.text) << c.v;
}

TEST(Format, FixedRoundsHalfAwayFromZero)
{
    EXPECT_EQ(lang::formatFixed(2.675, 15, 2), "2.68");
    EXPECT_EQ(lang::formatFixed(-2.675, 15, 2), "-2.68");
    EXPECT_EQ(lang::formatFixed(0.125, 15, 2), "0.13");
    EXPECT_EQ(lang::formatFixed(9.995, 15, 2), "10.00");
    EXPECT_EQ(lang::formatFixed(3.14159, 3, 2), "3.14");
    EXPECT_EQ(lang::formatFixed(123.456, 4, 2), "123.50");
    EXPECT_EQ(lang::formatFixed(0.004, 15, 2), "0.00");
    EXPECT_EQ(lang::formatFixed(5, 15, 0), "5");
}

TEST(Format, FixedKeepsAtMostEighteenPlaces)
{
    EXPECT_EQ(lang::formatFixed(1.5, 15, 1'000'000'000), "1.500000000000000000");
    EXPECT_EQ(lang::formatFixed(-0.25, 40, 18), "-0.250000000000000000");
}

TEST(Format, CalculatorView)
{
    EXPECT_EQ(lang::CalculatorText(num(2.5)), QStringLiteral("2.5"));
    EXPECT_EQ(lang::CalculatorText(num(2)), QStringLiteral("2"));
    EXPECT_EQ(lang::CalculatorText(num(1.0 / 3)), QStringLiteral("0.33"));
    EXPECT_EQ(lang::CalculatorText(num(-1234567.891)), QStringLiteral("-1 234 567.89"));
    EXPECT_EQ(lang::CalculatorText(num(1e25)), QStringLiteral("1E25"));
    EXPECT_EQ(lang::CalculatorText(Value::date(lang::kEmptyDate)), QStringLiteral("31.12.1899"));
    EXPECT_EQ(lang::CalculatorText(Value::date(0.5)), QStringLiteral("12:00:00"));
    EXPECT_EQ(lang::CalculatorText(txt("abc")), QStringLiteral("abc"));
    EXPECT_EQ(lang::CalculatorText(Value()), QString());
}

TEST(Format, Dates)
{
    double d = 0;
    ASSERT_TRUE(lang::parseDate("01.02.2003", d));
    EXPECT_EQ(lang::formatDate(d), "01.02.2003");
    EXPECT_EQ(lang::dayNumber(1899, 12, 30), 0);
    EXPECT_EQ(lang::dayNumber(1899, 12, 31), lang::kEmptyDate);
    EXPECT_FALSE(lang::parseDate("31.02.2003", d));
    EXPECT_FALSE(lang::parseDate("", d));
    EXPECT_FALSE(lang::parseDate("1.2", d));
    ASSERT_TRUE(lang::parseDate("5.1.2005", d));
    EXPECT_EQ(lang::formatDate(d), "05.01.2005");
}

} // namespace
