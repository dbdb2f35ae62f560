#include "common/field_types.h"

#include "qstring_printer.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace common;

TEST(FieldTypes, LettersIndicesAndNames)
{
    const char *letters[] = {"N", "C", "D", "L", "G"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(FieldTypeLetter(i), letters[i]);
        EXPECT_EQ(FieldTypeIndex(letters[i]), i);
    }
    EXPECT_EQ(FieldTypeLetter(5), "N");
    EXPECT_EQ(FieldTypeLetter(-1), "N");
    EXPECT_EQ(FieldTypeIndex("M"), 0);
    EXPECT_EQ(FieldTypeIndex("n"), 0);
    EXPECT_EQ(FieldTypeName("C"), "Символьный");
    EXPECT_EQ(FieldTypeName("L"), "Логический");
    EXPECT_EQ(FieldTypeName("G"), "");
    EXPECT_EQ(FieldTypeName("X"), "");
    EXPECT_EQ(StructureErrorText(1), "Поле отсутствует");
    EXPECT_EQ(StructureErrorText(3), "Не совпадает длина поля");
    EXPECT_EQ(StructureErrorText(0), "");
}

TEST(FieldTypes, VarTypeLetter)
{
    EXPECT_EQ(VarTypeLetter(QVariant(1.5)), "N");
    EXPECT_EQ(VarTypeLetter(QVariant(7)), "N");
    EXPECT_EQ(VarTypeLetter(QVariant(qlonglong(7))), "N");
    EXPECT_EQ(VarTypeLetter(QVariant(true)), "L");
    EXPECT_EQ(VarTypeLetter(QVariant(QStringLiteral("x"))), "C");
    EXPECT_EQ(VarTypeLetter(QVariant(QDate(2005, 1, 5))), "D");
    EXPECT_EQ(VarTypeLetter(QVariant()), "U");
    EXPECT_EQ(VarTypeLetter(QVariant::fromValue(short(1))), "U");
    EXPECT_EQ(VarTypeLetter(QVariant(1.5f)), "U");
}

TEST(FieldTypes, EditMasks)
{
    struct Case
    {
        const char *type;
        int length, decimals;
        const char *flag, *mask;
    } cases[] = {
        {"N", 10, 2, "", "!#######.##;1; "},
        {"N", 6, 0, "", "######;0; "},
        {"C", 40, 0, "1", ""},
        {"C", 5, 0, "1", "ccccc;0; "},
        {"C", 5, 0, "", ""},
        {"D", 8, 0, "", "99.99.9999;1; "},
        {"L", 1, 0, "1", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FieldEditMask(c.type, c.length, c.decimals, c.flag), c.mask)
            << c.type << c.length;
}

TEST(FieldTypes, CleanTexts)
{
    EXPECT_EQ(NumericText(QString::fromUtf8(" 1 234,50 руб")), "123450");
    EXPECT_EQ(NumericText("abc"), "0");
    EXPECT_EQ(NumericText(" -1.5e+3 "), "-1.5+3");
    EXPECT_EQ(CleanFieldText("  .  .    ", "D"), "");
    EXPECT_EQ(CleanFieldText("05.01.2005", "D"), "05.01.2005");
    EXPECT_EQ(CleanFieldText("1 2", "N"), "12");
    EXPECT_EQ(CleanFieldText(" x ", "C"), " x ");
}

TEST(FieldTypes, Names)
{
    struct Case
    {
        const char *name;
        bool valid, latin;
    } cases[] = {
        {"Сумма_1", true, false}, {"1Сумма", false, false}, {"_a", false, false},
        {"a b", false, false},    {" a", false, false},     {"a ", false, false},
        {"Сумма", true, false},   {"Sum_2", true, true},    {"", false, false},
        {"   ", false, false},    {"Ёлка", false, false},   {"елка", true, false},
        {"a-b", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsValidName(QString::fromUtf8(c.name)), c.valid) << c.name;
        EXPECT_EQ(IsLatinName(QString::fromUtf8(c.name)), c.latin) << c.name;
    }
}
