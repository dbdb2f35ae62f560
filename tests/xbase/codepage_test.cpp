#include "xbase/codepage.h"

#include <gtest/gtest.h>

using namespace xbase;

TEST(CodePage, EveryByteRoundTripsThroughUtf8)
{
    for (CodePage cp : {CodePage::Cp866, CodePage::Cp1251}) {
        std::string all;
        for (int b = 0; b < 256; ++b)
            all += char(b);
        Encoded back = fromUtf8(toUtf8(all, cp), cp);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.bytes, all);
    }
}

TEST(CodePage, CaseOfCyrillicIncludingYo)
{
    struct Case
    {
        CodePage cp;
        const char *lowerUtf8, *upperUtf8;
    } cases[] = {
        {CodePage::Cp866, "ёлка abc", "ЁЛКА ABC"},
        {CodePage::Cp1251, "ёлка abc", "ЁЛКА ABC"},
        {CodePage::Cp866, "съешь же ещё", "СЪЕШЬ ЖЕ ЕЩЁ"},
    };
    for (const Case &c : cases) {
        std::string bytes = fromUtf8(c.lowerUtf8, c.cp).bytes;
        EXPECT_EQ(toUtf8(upper(bytes, c.cp), c.cp), c.upperUtf8);
        EXPECT_EQ(toUtf8(lower(upper(bytes, c.cp), c.cp), c.cp), c.lowerUtf8);
    }
}

TEST(CodePage, TypographicMarksMappedOthersRefused)
{
    Encoded e = fromUtf8("«Рога» — и…", CodePage::Cp866);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(toUtf8(e.bytes, CodePage::Cp866), "\"Рога\" - и...");

    Encoded bad = fromUtf8("цена 5€", CodePage::Cp866);
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.bad, U'€');
}
