#include "common/text_routines.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace common;

TEST(Padding, NeverCuts)
{
    EXPECT_EQ(PadLeft("abc", 2, '0'), "abc");
    EXPECT_EQ(PadLeft("7", 3, '0'), "007");
    EXPECT_EQ(PadRight("ab", 4, '.'), "ab..");
    EXPECT_EQ(IntToZeroStr(7, 2), "07");
    EXPECT_EQ(IntToZeroStr(-5, 3), "0-5");
    EXPECT_EQ(IntToSpaceStr(42, 5), "   42");
    EXPECT_EQ(FloatToSpaceStr(2.5, 6), "   2.5");
    EXPECT_EQ(ReplicateChar('x', 3), "xxx");
    EXPECT_EQ(ReplicateChar('x', -1), "");
    EXPECT_EQ(ReplicateStr("ab", 2), "abab");
    EXPECT_EQ(ReplicateStr("ab", 0), "");
    EXPECT_EQ(StrLeft("abc", 5), "abc");
    EXPECT_EQ(StrRight("abc", 2), "bc");
    EXPECT_EQ(StrRight("abc", 3), "abc");
    EXPECT_EQ(TrimText(QString("\t\r\n x \x01")), "x");
}

// Every case holds for Unicode text and for the same single-byte text.
TEST(Tokens, GetReplaceAndIndex)
{
    struct Get
    {
        const char *text;
        int n;
        const char *delim, *token;
    } gets[] = {
        {" a; b ;c", 2, ";", "b"},  {"a;b", 3, ";", ""},      {"a;b", 0, ";", ""},
        {"", 1, ";", ""},           {"a;;c", 3, ";", "c"},    {"a;b", 1, ";;", "a;b"},
        {"31,28,31", 2, ",", "28"}, {"\t x ,y", 1, ",", "x"},
    };
    for (const Get &g : gets) {
        EXPECT_EQ(GetToken(g.text, g.n, g.delim), g.token) << g.text << " " << g.n;
        EXPECT_EQ(GetTokenBytes(g.text, g.n, g.delim), g.token) << g.text << " " << g.n;
    }
    struct Replace
    {
        const char *text, *value;
        int n;
        const char *delim, *result;
    } replaces[] = {
        {"a, b,c", "X", 2, ",", "a, X,c"},
        {" a,b ", "X", 5, ",", "a,b"},
        {"a,,c", "X", 2, ",", "a,,c"},
        {"a,b", "long", 1, ",", "long,b"},
    };
    for (const Replace &r : replaces) {
        EXPECT_EQ(ReplaceToken(r.text, r.value, r.n, r.delim), r.result) << r.text;
        EXPECT_EQ(ReplaceTokenBytes(r.text, r.value, r.n, r.delim), r.result) << r.text;
    }
    struct Index
    {
        const char *list, *value;
        int index;
    } indexes[] = {{"a,b,c", "c", 0}, {"a,b,c,", "c", 3}, {"a,b,c,", "B", 0}, {" a,b,", "a", 1}};
    for (const Index &i : indexes) {
        EXPECT_EQ(TokenIndex(i.list, i.value, ","), i.index) << i.list;
        EXPECT_EQ(TokenIndexBytes(i.list, i.value, ","), i.index) << i.list;
    }
    EXPECT_EQ(CountChar(',', " a,b, "), 2);
    EXPECT_EQ(CountChar(',', ""), 0);
}

TEST(Substrings, PositionsAndReplacement)
{
    EXPECT_EQ(PosNth("aa", "aaaa", 2), 2);
    EXPECT_EQ(PosNth("x", "axbx", 5), 4);
    EXPECT_EQ(PosNth("x", "abc", 1), 0);
    EXPECT_EQ(PosNth("abcd", "ab", 1), 0);
    EXPECT_EQ(ReplaceSubstr("hello world", 7, 5, "there"), "hello there");
    // The tail is kept whole, however long it is.
    const QString tail(300, 'z');
    EXPECT_EQ(ReplaceSubstr("ab" + tail, 1, 2, "X"), "X" + tail);
    EXPECT_EQ(TranslateChars("a.b,c", ".,", ",."), "a,b.c");
}

TEST(Case, ConvertAndProper)
{
    EXPECT_EQ(ProperCase(QString::fromUtf8("  иванов-петров иван ")),
              QString::fromUtf8("Иванов-Петров Иван"));
    EXPECT_EQ(ProperCase(QString::fromUtf8("ЁЛКИН  ПАЛКИН")), QString::fromUtf8("Ёлкин  Палкин"));
    EXPECT_EQ(ConvertCase(QString::fromUtf8(" ёж "), 1), QString::fromUtf8("ЁЖ"));
    EXPECT_EQ(ConvertCase(QString::fromUtf8(" ЁЖ "), 2), QString::fromUtf8("ёж"));
    EXPECT_EQ(ConvertCase(" ab ", 9), "ab");
}

TEST(LineBreaks, BreakAndStore)
{
    EXPECT_EQ(BreakLines(QString::fromUtf8("один два три"), 3),
              QString::fromUtf8("один \rдва \rтри"));
    EXPECT_EQ(BreakLines("abc", 0), "abc");
    EXPECT_EQ(BackslashToLineBreak(" a\\b "), "a\rb");
    EXPECT_EQ(LineBreakToBackslash(" a\r\nb "), "a\\b");
}

TEST(Booleans, TextForms)
{
    EXPECT_TRUE(TextToBool("True"));
    EXPECT_TRUE(TextToBool("1"));
    EXPECT_FALSE(TextToBool("yes"));
    EXPECT_FALSE(TextToBool(" 1"));
    EXPECT_EQ(BoolToText(true), "true");
    EXPECT_EQ(BoolToDigit(false), "0");
}

TEST(Utf8, UnitsEncodedOneByOne)
{
    EXPECT_EQ(WideToUtf8(QString::fromUtf8("Я")), QByteArray("\xD0\xAF"));
    EXPECT_EQ(WideToUtf8(QString::fromUtf8("€")), QByteArray("\xE2\x82\xAC"));
    EXPECT_EQ(WideToUtf8(""), QByteArray());
    const char16_t src[] = {u'a', u'Я', u'€'};
    EXPECT_EQ(UnicodeToUtf8Buf(nullptr, 0, src, 3), 7);
    char buf[5];
    // "a" + "Я" fill 3 bytes; the euro sign does not fit in the 1 left before the NUL.
    EXPECT_EQ(UnicodeToUtf8Buf(buf, 5, src, 3), 4);
    EXPECT_STREQ(buf, "a\xD0\xAF");
    EXPECT_EQ(UnicodeToUtf8Buf(buf, 5, nullptr, 3), 0);
}

TEST(Guid, ThirtySixUpperHexCharacters)
{
    const QString g = NewGuid();
    ASSERT_EQ(g.size(), 36);
    EXPECT_EQ(g, g.toUpper());
    EXPECT_EQ(g[8], '-');
    EXPECT_NE(NewGuid(), g);
}
