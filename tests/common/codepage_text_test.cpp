#include "common/codepage_text.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

using namespace common;

TEST(CodePageText, EveryByteRoundTripsThroughQString)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    bool ok = false;
    EXPECT_EQ(ToCp1251(FromCp1251(all), &ok), all);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ToCp866(FromCp866(all), &ok), all);
    EXPECT_TRUE(ok);
}

TEST(CodePageText, LettersExcludeYo)
{
    const QString yes = QString::fromUtf8("AZazАЯаяЖж");
    for (QChar c : yes)
        EXPECT_TRUE(IsAnsiLetter(c)) << QString(c).toStdString();
    const QString no = QString::fromUtf8("Ёё_09 -€§");
    for (QChar c : no)
        EXPECT_FALSE(IsAnsiLetter(c)) << QString(c).toStdString();
    EXPECT_TRUE(IsCyrillicLetter(QChar(0x0410)));
    EXPECT_FALSE(IsCyrillicLetter(QChar(0x0401)));
    EXPECT_FALSE(IsLatinLetter(QChar(0x0430)));
}

TEST(CodePageText, CaseConversions)
{
    EXPECT_EQ(AnsiUpperCase(QString::fromUtf8("abc абв ёжик")), QString::fromUtf8("ABC АБВ ЁЖИК"));
    EXPECT_EQ(AnsiLowerCase(QString::fromUtf8("ABC АБВ ЁЖИК")), QString::fromUtf8("abc абв ёжик"));
    EXPECT_EQ(LatinUpperCase(QString::fromUtf8("abc абв ё")), QString::fromUtf8("ABC абв ё"));
    EXPECT_EQ(LatinLowerCase(QString::fromUtf8("ABC АБВ Ё")), QString::fromUtf8("abc АБВ Ё"));
    // A character outside the page stays as it is.
    EXPECT_EQ(AnsiUpperCase(QString::fromUtf8("ä中")), QString::fromUtf8("ä中"));
}

TEST(CodePageText, EncodingReportsWhatThePageLacks)
{
    bool ok = true;
    EXPECT_TRUE(ToCp866(QString::fromUtf8("中"), &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(ToCp866(QString::fromUtf8("«Я»"), &ok), QByteArray("\"\x9F\""));
    EXPECT_TRUE(ok);
}

TEST(CodePageText, AnsiToOemByteByByte)
{
    EXPECT_EQ(AnsiByteToOem(0xC0), char(0x80)); // А
    EXPECT_EQ(AnsiByteToOem(0xFF), char(0xEF)); // я
    EXPECT_EQ(AnsiByteToOem(0xA8), char(0xF0)); // Ё
    EXPECT_EQ(AnsiByteToOem(0x00), char(0x00));
    EXPECT_EQ(AnsiByteToOem('A'), 'A');
    EXPECT_EQ(AnsiByteToOem(0xAB), '"'); // « has a plain form
    EXPECT_EQ(AnsiByteToOem(0x88), '?'); // € has none
}
