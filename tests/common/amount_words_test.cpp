#include "common/amount_words.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace common;

TEST(AmountInWords, RoublesAndKopecks)
{
    struct Case
    {
        double value;
        bool zeroKopecks;
        const char *text;
    } cases[] = {
        {123.45, false, "Сто двадцать три рубля 45 копеек"},
        {1, false, "Один рубль"},
        {1, true, "Один рубль 00 копеек"},
        {2, false, "Два рубля"},
        {5, false, "Пять рублей"},
        {11, false, "Одиннадцать рублей"},
        {12, false, "Двенадцать рублей"},
        {13, false, "Тринадцать рублей"},
        {14, false, "Четырнадцать рублей"},
        {21, false, "Двадцать один рубль"},
        {22, false, "Двадцать два рубля"},
        {111, false, "Сто одиннадцать рублей"},
        {112.02, false, "Сто двенадцать рублей 02 копейки"},
        {1001, false, "Одна тысяча один рубль"},
        {2000, false, "Две тысячи рублей"},
        {5000, false, "Пять тысяч рублей"},
        {11000, false, "Одиннадцать тысяч рублей"},
        {21000, false, "Двадцать одна тысяча рублей"},
        {1000000, false, "Один миллион рублей"},
        {2000000, false, "Два миллиона рублей"},
        {5000000, false, "Пять миллионов рублей"},
        {11000000, false, "Одиннадцать миллионов рублей"},
        {21000000, false, "Двадцать один миллион рублей"},
        {1234567.89, false,
         "Один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь рублей 89 копеек"},
        {3000000000.0, false, "Три миллиарда рублей"},
        {0.5, false, "Ноль рублей 50 копеек"},
        {0.01, false, "Ноль рублей 01 копейка"},
        {0.21, false, "Ноль рублей 21 копейка"},
        {0.11, false, "Ноль рублей 11 копеек"},
        {0, false, "Ноль рублей"},
        {0, true, "Ноль рублей 00 копеек"},
        // The sign is written, and kopecks are rounded before the words are chosen.
        {-5.25, false, "Минус пять рублей 25 копеек"},
        {-0.5, false, "Минус ноль рублей 50 копеек"},
        {0.995, false, "Один рубль"},
        {0.995, true, "Один рубль 00 копеек"},
        {1.999, false, "Два рубля"},
        {2.675, false, "Два рубля 68 копеек"},
        {-0.001, false, "Ноль рублей"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AmountInWords(c.zeroKopecks, c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(NumberInWords, WholePartOnly)
{
    EXPECT_EQ(NumberInWords(123.45), "Сто двадцать три");
    EXPECT_EQ(NumberInWords(0), "Ноль");
    EXPECT_EQ(NumberInWords(0.999), "Ноль");
    EXPECT_EQ(NumberInWords(-42), "Минус сорок два");
    EXPECT_EQ(NumberInWords(-0.5), "Ноль");
    EXPECT_EQ(NumberInWords(1000), "Одна тысяча");
}

TEST(CurrencyWords, FormsByLastTwoDigits)
{
    struct Case
    {
        qint64 n;
        const char *ruble, *kopeck;
    } cases[] = {
        {0, "рублей", "копеек"},   {1, "рубль", "копейка"},   {2, "рубля", "копейки"},
        {4, "рубля", "копейки"},   {5, "рублей", "копеек"},   {11, "рублей", "копеек"},
        {14, "рублей", "копеек"},  {21, "рубль", "копейка"},  {22, "рубля", "копейки"},
        {111, "рублей", "копеек"}, {101, "рубль", "копейка"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RubleWord(c.n), QString::fromUtf8(c.ruble)) << c.n;
        EXPECT_EQ(KopeckWord(c.n), QString::fromUtf8(c.kopeck)) << c.n;
    }
}

TEST(TriadInWords, GroupsAndScales)
{
    EXPECT_EQ(TriadInWords("000", 1), "");
    EXPECT_EQ(TriadInWords("001", 1), " одна тысяча");
    EXPECT_EQ(TriadInWords("002", 0), " два");
    EXPECT_EQ(TriadInWords("013", 2), " тринадцать миллионов");
    EXPECT_EQ(TriadInWords("100", 1), " сто тысяч");
    EXPECT_EQ(TriadInWords("344", 2), " триста сорок четыре миллиона");
    EXPECT_EQ(TriadInWords("1x3", 0), "");
}
