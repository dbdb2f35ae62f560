// The expression builder's logic on the demonstration base: the type test on each list's own
// table, the fields of a structure code, the functions offered and the information text.
#include "lists/views/expression_builder.h"

#include "../record/record_fixture.h"

#include "lang/function_table.h"

#include <set>

namespace liststest {
namespace {

using lists::BuilderField;
using lists::BuilderFunction;

class ExpressionBuilderTest : public RecordTest
{
protected:
    // The list's table on a cursor of the test's own.
    std::unique_ptr<xbase::Table> table(const char *name)
    {
        xbase::OpenOptions o;
        o.path = file(std::string("DBF/") + name).string();
        o.readOnly = true;
        return env.open(o);
    }
};

TEST_F(ExpressionBuilderTest, TypeTestOnTheListsTable)
{
    struct Case
    {
        const char *table, *expression, *message;
        bool passed;
    } cases[] = {
        {"SPRRAB", "OKLAD", "Выражении имеет цифровой тип, д.б. логический", false},
        {"SPRRAB", "TTAR=1 .and. OKLAD>1000", "К счастью, ошибок не обнаружено!!!", true},
        {"SPRRAB", "DATR", "Выражении имеет тип дата, д.б. логический", false},
        {"SPRRAB", "FAM+IMIA", "Выражении имеет символьный тип, д.б. логический", false},
        {"SPRRAB", "OKLAD >", "Ошибка в выражении", false},
        {"SPRRAB", "NOSUCHFIELD=1", "Ошибка в выражении", false},
        // Kinds the builder's own table of kinds lacks test on the list's table too.
        {"SPRFL", "FAM=\"Иванов\"", "К счастью, ошибок не обнаружено!!!", true},
        {"VED", "IDDOC=\"Касса\"", "К счастью, ошибок не обнаружено!!!", true},
        {"JUR1", "DNI>3", "К счастью, ошибок не обнаружено!!!", true},
        {"JUR1", "DATN", "Выражении имеет тип дата, д.б. логический", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + ": " + c.expression);
        auto t = table(c.table);
        const lists::ExpressionTest test =
            lists::TestExpression(t.get(), QString::fromUtf8(c.expression));
        EXPECT_EQ(test.message, QString::fromUtf8(c.message));
        EXPECT_EQ(test.passed, c.passed);
    }
    EXPECT_EQ(lists::TestExpression(nullptr, QStringLiteral("TRUE")).message,
              QString::fromUtf8("Ошибка в выражении"));
}

TEST_F(ExpressionBuilderTest, FieldsOfTheStructureCode)
{
    EXPECT_EQ(lists::BuilderStructureCode(QStringLiteral("TAB")), "SR        ");
    EXPECT_EQ(lists::BuilderStructureCode(QStringLiteral("JUR1")), "JUR1      ");
    // The archived accruals have a code of their own: "ARC" describes the employees' archive.
    EXPECT_EQ(lists::BuilderStructureCode(QStringLiteral("ARC")), "ZARARC    ");
    // The tables only lists show are described too.
    for (const char *kind : {"ARC", "ZARVED", "VED"}) {
        const std::vector<BuilderField> fields =
            lists::BuilderFields(dm, lists::BuilderStructureCode(QString::fromLatin1(kind)),
                                 lists::FieldOrder::ByNumber);
        ASSERT_FALSE(fields.empty()) << kind;
        EXPECT_EQ(fields[0].name, "MES") << kind;
        EXPECT_FALSE(fields[0].shortCaption.isEmpty()) << kind;
        EXPECT_EQ(fields[0].titleLength, 6) << kind;
    }
    EXPECT_EQ(lists::BuilderCaption(QStringLiteral("TAB")),
              QString::fromUtf8("Конструктор выражений \"Табеля\""));

    const std::vector<BuilderField> byNumber = lists::BuilderFields(
        dm, lists::BuilderStructureCode(QStringLiteral("TAB")), lists::FieldOrder::ByNumber);
    ASSERT_GT(byNumber.size(), 10u);
    const auto oklad = std::find_if(byNumber.begin(), byNumber.end(),
                                    [](const BuilderField &f) { return f.name == "OKLAD"; });
    ASSERT_NE(oklad, byNumber.end());
    EXPECT_EQ(oklad->type, "N");
    EXPECT_EQ(oklad->length, 15);
    EXPECT_EQ(oklad->decimals, 2);
    EXPECT_EQ(oklad->caption, QString::fromUtf8("Оклад (тарифная ставка)"));

    std::vector<BuilderField> byName = lists::BuilderFields(
        dm, lists::BuilderStructureCode(QStringLiteral("SR")), lists::FieldOrder::ByName);
    ASSERT_EQ(byName.size(), byNumber.size());
    EXPECT_TRUE(std::is_sorted(
        byName.begin(), byName.end(),
        [](const BuilderField &a, const BuilderField &b) { return a.name < b.name; }));

    // The code is compared whole: the first journal never offers the tenth one's fields.
    appendRow(QStringLiteral("STRUC"), {{"FILE_COD", "JUR10"},
                                        {"FIELD_NUMB", "1"},
                                        {"FIELD_NAME", "ONLY10"},
                                        {"FIELD_TYPE", "C"}});
    const std::vector<BuilderField> journal = lists::BuilderFields(
        dm, lists::BuilderStructureCode(QStringLiteral("JUR1")), lists::FieldOrder::ByName);
    ASSERT_FALSE(journal.empty());
    for (const BuilderField &f : journal)
        EXPECT_NE(f.name, "ONLY10");
    EXPECT_TRUE(messages().messages.empty());
}

TEST_F(ExpressionBuilderTest, FunctionsByTheFieldsType)
{
    const std::vector<BuilderFunction> all = lists::BuilderFunctions();
    size_t offered = 0;
    for (const lang::TFunction &f : lang::StdFunctions())
        offered += f.builder ? 1 : 0;
    EXPECT_EQ(all.size(), offered);
    EXPECT_TRUE(std::is_sorted(
        all.begin(), all.end(),
        [](const BuilderFunction &a, const BuilderFunction &b) { return a.name < b.name; }));
    EXPECT_EQ(lists::BuilderFunctions(QStringLiteral("M")).size(), all.size());

    std::set<QString> numeric, date;
    for (const BuilderFunction &f : lists::BuilderFunctions(QStringLiteral("N"))) {
        EXPECT_EQ(f.category, 1) << f.name.toStdString();
        numeric.insert(f.name);
    }
    for (const BuilderFunction &f : lists::BuilderFunctions(QStringLiteral("D"))) {
        EXPECT_EQ(f.category, 3) << f.name.toStdString();
        date.insert(f.name);
    }
    // Moving from a numeric to a date field changes the list.
    EXPECT_FALSE(numeric.empty());
    EXPECT_FALSE(date.empty());
    EXPECT_NE(numeric, date);
}

TEST(ExpressionBuilderInfo, TestFieldAndFunction)
{
    const BuilderField oklad{QStringLiteral("OKLAD"), QString::fromUtf8("Оклад"),
                             QStringLiteral("N"), 15, 2};
    const BuilderFunction f{QStringLiteral("ABS"), 1, QString::fromUtf8("Модуль числа")};
    const QString html =
        lists::BuilderInfoHtml(QString::fromUtf8("Ошибка в выражении"), &oklad, &f);
    for (const char *part :
         {"color=\"red\"", "Ошибка в выражении", "Реквизит <b><font color=\"blue\">OKLAD",
          "тип Цифровой длина 15.2", "Функция <b><font color=\"blue\">ABS", "Модуль числа"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(part))) << part;
    const BuilderField fam{QStringLiteral("FAM"), {}, QStringLiteral("C"), 30, 0};
    const QString plain = lists::BuilderInfoHtml({}, &fam, nullptr);
    EXPECT_FALSE(plain.contains(QStringLiteral("red")));
    EXPECT_TRUE(plain.contains(QString::fromUtf8("тип Символьный длина 30</p>")));
}

} // namespace
} // namespace liststest
