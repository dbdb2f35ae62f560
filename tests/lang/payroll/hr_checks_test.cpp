// Check digits of taxpayer and insurance numbers, the CREATEDBF field-list parser and the PF
// list, without a base.
#include "../lang_test_util.h"

#include "lang/payroll/hr_checks.h"
#include "lang/tables/dbf_field_list.h"
#include "lang/tables/dbf_pf_list.h"
#include "lang/text_format.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase
{
    const char *number;
    bool valid;
};

TEST(NumberChecks, TaxpayerNumbers)
{
    const NumberCase cases[] = {
        {"7707083893", true},    // one check digit
        {"7707083894", false},   // last digit changed
        {" 7707083893 ", true},  // blanks of a padded field
        {"500100732259", true},  // two check digits
        {"500100732258", false}, // second check digit wrong
        {"500100732269", false}, // first check digit wrong
        {"770708389", false},    // 9 digits
        {"77070838931", false},  // 11 digits
        {"77070838a3", false},   // a letter
        {"", false},
    };
    for (const NumberCase &c : cases)
        EXPECT_EQ(lang::CheckInn(QString::fromLatin1(c.number)), c.valid) << c.number;
}

TEST(NumberChecks, InsuranceNumbers)
{
    const NumberCase cases[] = {
        {"112-233-445 95", true},
        {"112-233-445 96", false},
        {"112 233 445-95", true}, // any separator character
        {"11223344595", false},   // the digits without separators
        {"087-654-303 00", true}, // sum 202: modulo 101 gives 0
        {"820-981-233 00", true}, // sum 201: modulo 101 gives 100, written 00
        {"820-981-233 99", false},
        {"001-001-998 17", true}, // issued before the check: form alone
        {"001-001-999 65", true}, // the first number checked
        {"001-001-999 66", false},
        {"112-233-445", false}, // no check digits
        {"", false},
    };
    for (const NumberCase &c : cases)
        EXPECT_EQ(lang::CheckPfc(QString::fromLatin1(c.number)), c.valid) << c.number;
}

TEST(NumberChecks, FromPrograms)
{
    const NumberCase cases[] = {
        {"CHECKINN('7707083893')", true},     {"ПРОВИНН('7707083894')", false},
        {"CHECKINN(7707083893)", true}, // a number reads as its digits
        {"CHECKINN(500100732259)", true},     {"CHECKINN('')", false},
        {"CHECKPFC('112-233-445 95')", true}, {"ПРОВСТРАХНОМ('112-233-445 96')", false},
        {"CHECKPFC('11223344595')", false},
    };
    for (const NumberCase &c : cases) {
        const langtest::Outcome o = langtest::compileAndRun(QString::fromUtf8(c.number));
        ASSERT_TRUE(o.ran) << c.number << ": " << o.error.toStdString();
        ASSERT_TRUE(o.value.isLogical()) << c.number;
        EXPECT_EQ(o.value.rawLogical(), c.valid) << c.number;
    }
}

struct FieldListCase
{
    const char *text;
    std::vector<std::tuple<const char *, const char *, int, int>> fields; // empty: invalid
};

TEST(NumberChecks, FieldLists)
{
    const FieldListCase cases[] = {
        {"FAM C(30), SUMMA N(12,2), DATA D(8)",
         {{"FAM", "C", 30, 0}, {"SUMMA", "N", 12, 2}, {"DATA", "D", 8, 0}}},
        {"A C(5),B N(3)", {{"A", "C", 5, 0}, {"B", "N", 3, 0}}},
        {"  fam  c ( 30 ) ,   sum_1 n( 12 , 2 )  ", {{"FAM", "C", 30, 0}, {"SUM_1", "N", 12, 2}}},
        {"OK L(1), NOTE M(10)", {{"OK", "L", 1, 0}, {"NOTE", "M", 10, 0}}},
        {"FAM X(30)", {}},          // unknown type
        {"FAM C30", {}},            // no parentheses
        {"FAM C(30", {}},           // unclosed
        {"FAMC(30)", {}},           // no blank after the name
        {"1FAM C(30)", {}},         // a name starting with a digit
        {"FAM C(30),, B N(3)", {}}, // an empty description
        {"FAM C(99999)", {}},       // a width no field has
        {"", {}},
    };
    for (const FieldListCase &c : cases) {
        std::vector<data::StrucDbf> fields;
        const int n = lang::CompileStruc(fields, QString::fromUtf8(c.text));
        ASSERT_EQ(n, int(c.fields.size())) << c.text;
        ASSERT_EQ(fields.size(), c.fields.size()) << c.text;
        for (size_t i = 0; i < fields.size(); ++i) {
            const auto &[name, type, len, dec] = c.fields[i];
            EXPECT_EQ(fields[i].Name, QLatin1String(name)) << c.text;
            EXPECT_EQ(fields[i].Type, QLatin1String(type)) << c.text;
            EXPECT_EQ(fields[i].Len, len) << c.text;
            EXPECT_EQ(fields[i].Dec, dec) << c.text;
        }
    }
}

TEST(NumberChecks, FieldListOfMoreThan256DescriptionsIsRefused)
{
    QString text;
    for (int i = 0; i < 257; ++i)
        text += QStringLiteral("F%1 C(1), ").arg(i);
    std::vector<data::StrucDbf> fields;
    EXPECT_EQ(lang::CompileStruc(fields, text), 0);
    EXPECT_TRUE(fields.empty());
}

lang::Value text(const char *s)
{
    return lang::Value::text(s);
}

TEST(NumberChecks, PfListSplitsByLimitAndKeepsNameOrder)
{
    lang::PfList list;
    // Limit 2: the third row of a name opens a second file.
    EXPECT_EQ(list.add(text("B"), 10, 1, 2), 1);
    EXPECT_EQ(list.add(text("B"), 20, 2, 2), 1);
    EXPECT_EQ(list.add(text("B"), 30, 3, 2), 2);
    // A lower name goes before them, keeping its creation number.
    EXPECT_EQ(list.add(text("A"), 5, 0, 2), 3);
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(1)->Name.toText(), "A");
    EXPECT_EQ(list.at(1)->Number, 3);
    EXPECT_EQ(list.at(2)->Number, 1);
    EXPECT_EQ(list.at(2)->Count, 2);
    EXPECT_DOUBLE_EQ(list.at(2)->SumStr, 30);
    EXPECT_DOUBLE_EQ(list.at(2)->SumNak, 3);
    EXPECT_EQ(list.at(3)->Number, 2);
    EXPECT_EQ(list.at(0), nullptr);
    EXPECT_EQ(list.at(4), nullptr);
}

} // namespace

namespace {

TEST(NumberChecks, PfListOfAnotherProgramStartsEmpty)
{
    int first = 0, second = 0;
    lang::programPfList(&first).add(lang::Value::text("A"), 1, 1, 5);
    EXPECT_EQ(lang::programPfList(&first).count(), 1);
    EXPECT_EQ(lang::programPfList(&second).count(), 0);
    EXPECT_EQ(lang::programPfList(&first).count(), 0);
}

} // namespace
