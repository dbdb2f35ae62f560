// Numbers and bits of the standard functions, run as programs of the language.
#include "stdlib_test_util.h"

#include <gtest/gtest.h>

#include <set>

using namespace stdlibtest;

TEST(StdNumbers, RoundHalvesAwayFromZeroAfterFifteenDigits)
{
    expectCases({
        {"ROUND(2.5)", "3"},
        {"ROUND(-2.5)", "-3"},
        {"ROUND(0.125, 2)", "0.13"},
        {"ROUND(2.675, 2)", "2.68"}, // held as 2.67499999... in binary
        {"ROUND(1.005, 2)", "1.01"},
        {"ROUND(-0.4)", "0"},
        {"ROUND(2.4) + ROUND(2.6)", "5"},
        {"ROUND(1.23456789, 40)", "1.23456789"}, // above 18 decimals counts as 18
        // Negative decimals round to tens, hundreds, ...
        {"ROUND(1250, -2)", "1300"},
        {"ROUND(-1250, -2)", "-1300"},
        {"ROUND(1234.5678, -1)", "1230"},
        {"ROUND(49, -2)", "0"},
        {"ROUND(123, -400)", "0"},
    });
}

TEST(StdNumbers, ModFactorAndWholeNumbers)
{
    expectCases({
        {"MOD(7, -3)", "1"},
        {"MOD(-7, 3)", "-1"},
        {"MOD(7.5, 2)", "1.5"},
        {"MOD(7, 0)", "ERR: Деление на ноль"},
        {"FACTOR(0)", "1"},
        {"FACTOR(5)", "120"},
        {"FACTOR(2.5)", "2"}, // halves to the even number
        {"FACTOR(3.5)", "24"},
        {"FACTOR(-3)", "1"},
        {"FACTOR(200)", "ERR: Переполнение при вычислении"},
        {"CEILING(1.2)", "2"},
        {"CEILING(-1.2)", "-1"},
        {"FLOOR(-1.2)", "-2"},
        {"FLOOR(10 ^ 20)", "ERR: Число 1E20 вне диапазона целых чисел"},
        {"SIGN(-3)", "-1"},
        {"SIGN(0)", "0"},
        {"INT(-2.7)", "-2"},
    });
    EXPECT_EQ(call("CEILING", {lang::Value::number(1.2)}).kind(), lang::ValueKind::Integer);
}

TEST(StdNumbers, MathematicalFunctionsAndTheirDomains)
{
    expectCases({
        {"PI()", "3.14159265358979"},
        {"SIN(0)", "0"},
        {"COS(0)", "1"},
        {"ASIN(1) * 2", "3.14159265358979"},
        {"LOG2(8)", "3"},
        {"LOGN(2, 8)", "3"},
        {"HYPOT(3, 4)", "5"},
        {"DTOR(180)", "3.14159265358979"},
        {"RTOD(PI())", "180"},
        {"TANH(0)", "0"},
    });
    for (const char *bad : {"ASIN(2)", "ACOS(-2)", "LOG2(0)", "LOGN(2, -1)", "LOGN(1, 8)",
                            "COSH(1000)", "SINH(1000)"})
        EXPECT_EQ(eval(bad).rfind("ERR: ", 0), 0u) << bad;
}

TEST(StdNumbers, NumbersToText)
{
    expectCases({
        {"STRZERO(-5, 3)", "-05"},
        {"STRZERO(5, 3)", "005"},
        {"STRZERO(3.14159, 6, 2)", "003.14"},
        {"STRZERO(12345, 3)", "12345"}, // never cut
        {"STRNONE(12.50)", "12.5"},
        {"STRNONE(12.00)", "12"},
        {"STRNONE(1/3)", "0.3333333333"},
        {"VAL(' -12.5abc ')", "-12.5"},
        {"VAL('1.2.3')", "0"},
        {"VAL('abc')", "0"},
        {"VAL('12-3')", "123"},
        {"HEX('FF')", "255"},
        {"BIN('101')", "5"},
        {"OCT('17')", "15"},
    });
}

TEST(StdNumbers, TransformLaysNumbersIntoPictures)
{
    expectCases({
        {"TRANSFORM(1234567, '999 999 999')", "1 234 567"},
        {"TRANSFORM(1234.5, '9999.99')", "1234.5"},     // no zeros added
        {"TRANSFORM(1234.5678, '9999.99')", "****.**"}, // longer than the picture
        {"TRANSFORM(123456, '999')", "***"},
        {"TRANSFORM(-12, '9999')", "-12"},
        {"TRANSFORM(1234, '9,999')", "1,234"},
        {"TRANSFORM(12, '$999')", "12"},    // '$' is dropped
        {"TRANSFORM(1.25, '99.9')", "1.2"}, // digits are cut, not rounded
        {"TRANSFORM(1.25, '9.9')", "*.*"},  // "1.25" is longer than the picture
        {"TRANSFORM(0.5, '9.99')", "0.5"},
        {"TRANSFORM(12.5, '9999')", "12."}, // the picture has no fraction part
        {"TRANSFORM('abc', '999')", "abc"}, // not a number: its own text
        {"TRANSFORM(CTOD('05.01.2005'), '99')", "05.01.2005"},
    });
}

TEST(StdNumbers, Empty)
{
    expectCases({
        {"EMPTY(CTOD('31.12.1899'))", ".T."},
        {"EMPTY(CTOD('30.12.1899'))", ".F."},
        {"EMPTY('   ')", ".T."},
        {"EMPTY(' a ')", ".F."},
        {"EMPTY(0.0)", ".T."},
        {"EMPTY(0.1)", ".F."},
        {"EMPTY(.F.)", ".F."}, // a logical is never empty
    });
}

TEST(StdNumbers, RandIsWholeInRangeAndVaries)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const lang::Value v = call("RAND", {lang::Value::integer(10)});
        ASSERT_EQ(v.rawNumber(), std::trunc(v.rawNumber()));
        ASSERT_GE(v.rawNumber(), 0);
        ASSERT_LE(v.rawNumber(), 9);
        seen.insert(shownValue(v));
    }
    // Seeded once per process: calls in the same clock tick still differ.
    EXPECT_GT(seen.size(), 3u);
    const double f = call("RAND", {lang::Value::integer(0)}).rawNumber();
    EXPECT_GE(f, 0);
    EXPECT_LT(f, 1);
}

TEST(StdBits, ThirtyTwoBitPatterns)
{
    expectCases({
        {"BITSET(0, 0)", "1"},
        {"BITSET(0, 31)", "-2147483648"},
        {"BITCLEAR(1, 0)", "0"},
        {"BITSET(5, 40)", "5"},
        {"BITCLEAR(5, -1)", "5"},
        {"BITCLEAR(BITNOT(0), 31)", "2147483647"},
        {"BITAND(12, 10)", "8"},
        {"BITOR(12, 10)", "14"},
        {"BITXOR(12, 10)", "6"},
        {"BITNOT(0)", "-1"},
        {"BITLSHIFT(1, 33)", "2"},   // the count modulo 32
        {"BITRSHIFT(-1, 28)", "15"}, // zeros enter at the top
        {"BITAND(5000000000, 1)", "ERR: Число 5000000000 вне диапазона целых чисел"},
    });
}
