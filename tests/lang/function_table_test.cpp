// The two function tables: size, look-up by name, alias and abbreviation.
#include "lang/function_table.h"
#include "lang/text_format.h"

#include <gtest/gtest.h>

namespace {

int std(const char *utf8)
{
    return lang::FindStdFunction(lang::toCp1251(QString::fromUtf8(utf8)));
}
int pay(const char *utf8)
{
    return lang::FindUserFunction(lang::toCp1251(QString::fromUtf8(utf8)));
}

TEST(FunctionTable, SizesAndFixedRows)
{
    ASSERT_EQ(lang::StdFunctions().size(), 133u);
    ASSERT_EQ(lang::UserFunctions().size(), 83u);
    EXPECT_EQ(lang::StdFunctions()[lang::kNotRow].name, "NOT");
    EXPECT_EQ(lang::StdFunctions()[0].maxArgs, 50);
    EXPECT_EQ(lang::StdFunctions()[30].name, "SUBSTR");
    EXPECT_EQ(lang::StdFunctions()[132].name, "SETCODIR");
    EXPECT_EQ(lang::UserFunctions()[14].alias, lang::toCp1251(QStringLiteral("ФД")));
    EXPECT_EQ(lang::UserFunctions()[82].name, "GUID");
    EXPECT_TRUE(lang::StdFunctions()[2].builder); // VAL
    EXPECT_FALSE(lang::StdFunctions()[0].builder);
}

TEST(FunctionTable, StandardLookUp)
{
    struct Case
    {
        const char *written;
        int row;
    } cases[] = {
        {"SUBS", 30},     {"STRT", 51},    {"STRZ", 77}, {"STRN", 104}, {"MONT", 22},
        {"MONTHC", 101},  {"ARCTAN2", 96}, {"ARCT", 13}, {"LOG", 65},   {"LOG1", 66},
        {"LOGN", 79},     {"ГОД", 23},     {"СООБ", 75}, {"GO", 124},   {"DAY", 21},
        {"LEN", 40},      {"LE", -1},      {"SQRT", 10}, {"NOT", 69},   {"ANSITOOEM", 116},
        {"ЦИФПРОП", 131}, {"ATN2", 96},    {"TG", 14},   {"MAXX", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(std(c.written), c.row) << c.written;
}

TEST(FunctionTable, PayrollLookUpIsExact)
{
    EXPECT_EQ(pay("ФД"), 14);
    EXPECT_EQ(pay("ФОРМИРОВАТЬ"), 14);
    EXPECT_EQ(pay("СУММАНА"), -1);
    EXPECT_EQ(pay("VARDATE"), 0);
    EXPECT_EQ(pay("GOREC"), 4);
    EXPECT_EQ(pay("GUID"), 82);
}

// A row that compiles must run: every row has its body.
TEST(FunctionTable, EveryRowHasItsBody)
{
    for (const auto *table : {&lang::StdFunctions(), &lang::UserFunctions()})
        for (const lang::TFunction &f : *table)
            EXPECT_TRUE(f.implemented) << lang::fromCp1251(f.name).toStdString();
}

} // namespace
