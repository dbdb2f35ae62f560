#include "common/numbers.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace common;

TEST(RoundValue, HalvesGoAwayFromZeroAfterFifteenDigits)
{
    struct Case
    {
        int decimals;
        double value, expected;
    } cases[] = {
        {2, 1.005, 1.01},
        {2, 2.675, 2.68},
        {2, -2.675, -2.68},
        {0, -0.5, -1},
        {0, 0.5, 1},
        {2, 0.125, 0.13},
        {2, 2.665, 2.67},
        {2, 100, 100},
        {2, 1.004999, 1.0},
        {0, 2.5, 3},
        {0, -2.5, -3},
        {1, 0.05, 0.1},
        {2, 0.995, 1.0},
        {2, -0.004, 0},
        {10, 1.0 / 3, 0.3333333333},
        {2, 9999999.995, 10000000},
        {2, 123456789012.345, 123456789012.35},
        {-3, 2.5, 3}, // negative decimals are taken as 0
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(RoundValue(c.decimals, c.value), c.expected)
            << c.decimals << " " << c.value;
}

TEST(RoundValue, KeepsValuesBeyondFifteenDigitsAndSpecials)
{
    EXPECT_DOUBLE_EQ(RoundValue(2, 1e20), 1e20);
    EXPECT_TRUE(std::isnan(RoundValue(2, std::nan(""))));
    EXPECT_TRUE(std::isinf(RoundValue(2, INFINITY)));
}

TEST(FormatGeneral15, WritesShortestFifteenDigitText)
{
    struct Case
    {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-12.5, "-12.5"},
        {2.675, "2.675"},
        {0.1 + 0.2, "0.3"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {123456.789, "123456.789"},
        {1.0 / 3, "0.333333333333333"},
        {INFINITY, "INF"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatGeneral15(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(TextToNumber, ReadsSignsSeparatorsAndSkipsTheRest)
{
    struct Case
    {
        const char *text;
        double expected;
    } cases[] = {
        {"1 234,5", 1234.5},
        {"-12.5", -12.5},
        {"-12", -12},
        {".5", 0.5},
        {"1.2.3", 1.23},
        {"--5", 5},
        {"-5", -5},
        {"0,05", 0.05},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"12-", -12},
        {"руб 7", 7},
        // Beyond 32 bits and long fractions are read, never an error.
        {"12345678901234", 12345678901234.0},
        {"0.1234567890123", 0.1234567890123},
        {"99999999999999999999", 1e20},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(TextToNumber(QString::fromUtf8(c.text)), c.expected) << c.text;
        EXPECT_DOUBLE_EQ(BytesToNumber(c.text), c.expected) << c.text; // the same on bytes
    }
}

TEST(TextToInt, KeepsDigitsAndLeadingMinus)
{
    struct Case
    {
        const char *text;
        qint64 expected;
    } cases[] = {
        {" -12a3 ", -123},
        {"5-3", 53},
        {"-", 0},
        {"", 0},
        {"abc", 0},
        {"12345678901", 12345678901LL},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"99999999999999999999999", std::numeric_limits<qint64>::max()},
        {"-99999999999999999999999", std::numeric_limits<qint64>::min()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextToInt(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(LeadingInt, StopsAtOrderNumberSeparators)
{
    struct Case
    {
        const char *text;
        qint64 expected;
    } cases[] = {
        {"12-К", 12}, {"-7/2", -7}, {"№ 3a/1", 3}, {"-", 0}, {"", 0}, {"4\\5", 4}, {"1 2 3", 123},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LeadingInt(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(PositionalNumbers, NonDigitsTakeAPlaceAsZero)
{
    EXPECT_EQ(HexToNumber("ff"), 255);
    EXPECT_EQ(HexToNumber("FF "), 4080);
    EXPECT_EQ(HexToNumber("1G"), 16);
    EXPECT_EQ(OctToNumber("18"), 8);
    EXPECT_EQ(BinToNumber("1012"), 10);
    EXPECT_EQ(HexToNumber(""), 0);
}

TEST(FormatFixed, RoundsAndReplacesSeparator)
{
    EXPECT_EQ(FormatFixed(15, 2, '.', 1234.5, false), "1234.50");
    EXPECT_EQ(FormatFixed(15, 2, ',', -2.675, false), "-2,68");
    EXPECT_EQ(FormatFixed(15, 0, '.', 0.5, false), "1");
    EXPECT_EQ(FormatFixed(15, 2, '.', 0, true), "");
    EXPECT_EQ(FormatFixed(15, 2, '.', 0, false), "0.00");
    EXPECT_EQ(FormatFixed(15, 2, '.', -0.001, false), "0.00");
    EXPECT_EQ(FormatFixed(4, 2, '.', 123.456, false), "123.50");
    EXPECT_EQ(FormatFixed(15, 2, '.', 0.999, false), "1.00");
    EXPECT_EQ(FormatFixed(3, 2, '.', 12345, false), "12345"); // too wide: general format
}

TEST(AmountToText, StylesAndBlankZero)
{
    struct Case
    {
        int style;
        double value;
        const char *text;
    } cases[] = {
        {0, 1234567.891, "1234567.89"},
        {1, 1234567.891, "1 234 567.89"},
        {1, -1234.5, "-1 234.50"},
        {1, 999.999, "1 000.00"},
        {2, 1234.5, " 1234 руб. 50 коп. "},
        {2, -5.25, " -5 руб. 25 коп. "},
        {2, -0.5, " -0 руб. 50 коп. "},
        {2, 0.995, " 1 руб. 00 коп. "},
        {3, 123.45, "Сто двадцать три рубля 45 копеек"},
        {3, 1, "Один рубль 00 копеек"},
        {4, 123.45, "Сто двадцать три"},
        {7, 1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AmountToText(15, 2, c.style, c.value, true), QString::fromUtf8(c.text))
            << c.style << " " << c.value;
    for (int style = 0; style <= 4; ++style)
        EXPECT_EQ(AmountToText(15, 2, style, 0, true), "") << style;
}
