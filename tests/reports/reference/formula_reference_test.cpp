// The formula reference's lists: the field groups from SYSFILE and their fields from STRUC in
// both orders on a small base made here, the function categories against the language's tables,
// what choosing an item inserts, and the groups of the demonstration base.
#include "reference_fixture.h"

#include "base_copies.h"

#include "reports/reference/formula_reference.h"

#include "data/table_fields.h"
#include "lang/function_table.h"
#include "lang/text_format.h"

#include <algorithm>
#include <set>

namespace reportstest {
namespace {

using FormulaReferenceTest = ReferenceBaseTest;
using namespace Qt::StringLiterals;
using reports::FieldGroup;
using reports::FieldItem;

std::vector<QString> names(const std::vector<FieldItem> &fields)
{
    std::vector<QString> out;
    for (const FieldItem &f : fields)
        out.push_back(f.name);
    return out;
}

TEST_F(FormulaReferenceTest, GroupsAreTheFixedOnesThenOnePerJournalInTheTablesOrder)
{
    const std::vector<FieldGroup> groups = reports::FieldGroups(dm);
    std::vector<std::pair<QString, QString>> shown;
    for (const FieldGroup &g : groups)
        shown.emplace_back(g.code, g.caption);
    EXPECT_EQ(shown, (std::vector<std::pair<QString, QString>>{
                         {u"SR"_s, u"Справочник работников"_s},
                         {u"SVP"_s, u"Справочник видов оплат"_s},
                         {u"PRM"_s, u"Общие параметры"_s},
                         {u"JUR3"_s, u"Командировки"_s},
                         {u"JUR1"_s, u"Больничные листы"_s},
                     }));
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(FormulaReferenceTest, FieldsOfAGroupInNumberOrNameOrderAsProgramsNameThem)
{
    const std::vector<FieldGroup> groups = reports::FieldGroups(dm);
    ASSERT_EQ(groups.size(), 5u);
    struct Case
    {
        size_t group;
        bool byName;
        std::vector<QString> names;
    };
    const Case cases[] = {
        {0, false, {u"SR.Tn"_s, u"SR.Fam"_s, u"SR.Oklad"_s}},
        {0, true, {u"SR.Fam"_s, u"SR.Oklad"_s, u"SR.Tn"_s}},
        {1, false, {u"VOP.Nameo"_s}},
        {2, false, {u"PARM.Short_name"_s, u"PARM.Bank"_s}},
        {2, true, {u"PARM.Bank"_s, u"PARM.Short_name"_s}},
        {3, false, {u"JUR3.Dat_beg"_s}},
        {4, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(groups[c.group].code.toStdString() + (c.byName ? " by name" : ""));
        EXPECT_EQ(names(reports::GroupFields(dm, groups[c.group], c.byName)), c.names);
    }
    const std::vector<FieldItem> sr = reports::GroupFields(dm, groups[0], false);
    EXPECT_EQ(sr[2].type, u"Цифр"_s);
    EXPECT_EQ(sr[2].length, u"12.2"_s);
    EXPECT_EQ(sr[2].caption, u"Оклад"_s);
    EXPECT_EQ(sr[1].type, u"Симв"_s);
    EXPECT_EQ(reports::FieldInsertion(sr[1]), u"SR.Fam"_s);
    EXPECT_EQ(reports::GroupFields(dm, groups[3], false)[0].type, u"Дата"_s);
    EXPECT_TRUE(messenger.messages.empty());
}

TEST(FormulaReferenceFunctions, CategoriesHoldTheLanguagesFunctionsSortedAsText)
{
    std::vector<int> codes;
    for (const reports::FunctionCategory &c : reports::FunctionCategories())
        codes.push_back(c.code);
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3, 4, 5, 101, 102, 103}));

    for (int code : {1, 2, 3, 4, 5, 103}) {
        SCOPED_TRACE(code);
        std::multiset<QString> expected;
        const auto &table = code == 103 ? lang::UserFunctions() : lang::StdFunctions();
        for (const lang::TFunction &f : table)
            if (code == 103 || f.category == code)
                expected.insert(lang::fromCp1251(f.name));
        const std::vector<reports::FunctionItem> items = reports::CategoryFunctions(code);
        std::multiset<QString> listed;
        for (const reports::FunctionItem &i : items) {
            listed.insert(i.name);
            EXPECT_LE(i.description.size(), 100);
        }
        EXPECT_EQ(listed, expected);
        for (size_t i = 1; i < items.size(); ++i)
            EXPECT_LE(QString::compare(items[i - 1].name, items[i].name, Qt::CaseInsensitive), 0)
                << items[i - 1].name.toStdString() << " before " << items[i].name.toStdString();
    }
    EXPECT_EQ(reports::CategoryFunctions(103).size(), 83u);
    QStringList logs; // a name before the longer names it begins
    for (const reports::FunctionItem &i : reports::CategoryFunctions(1))
        if (i.name.startsWith(u"LOG"_s))
            logs << i.name;
    EXPECT_EQ(logs, (QStringList{u"LOG"_s, u"LOG10"_s, u"LOG2"_s, u"LOGN"_s}));

    struct Insertion
    {
        int code;
        QString name, inserted;
    };
    const Insertion insertions[] = {
        {1, u"ABS"_s, u"ABS()"_s},
        {101, u"IIF"_s, u"IIF()"_s},
        {101, u"IF...ELSE...ENDIF"_s, u"IF...ELSE...ENDIF"_s},
        {102, u"DO WHILE...ENDDO"_s, u"DO WHILE...ENDDO"_s},
        {103, u"ФОРМИРОВАТЬ"_s, u"ФОРМИРОВАТЬ()"_s},
    };
    for (const Insertion &i : insertions) {
        const auto items = reports::CategoryFunctions(i.code);
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const auto &item) { return item.name == i.name; });
        ASSERT_NE(it, items.end()) << i.name.toStdString();
        EXPECT_EQ(reports::FunctionInsertion(*it), i.inserted);
    }
}

TEST(FormulaReferenceDemo, TheDemoBaseListsTheEmployeesFieldsAndItsJournal)
{
    const fs::path folder =
        fs::temp_directory_path() / ("reports_demo_reference_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    testbase::writeDemoBase(folder);
    {
        xbase::Environment env;
        common::RecordingMessenger messenger;
        const QString base = QString::fromStdString(folder.string());
        data::TDMform dm(env, messenger, base);
        dm.SetBaseFolder(base);

        const std::vector<FieldGroup> groups = reports::FieldGroups(dm);
        ASSERT_GE(groups.size(), 4u);
        EXPECT_EQ(groups[3].caption, u"Больничные листы"_s);
        EXPECT_EQ(groups[3].prefix, u"JUR1"_s);
        EXPECT_FALSE(reports::GroupFields(dm, groups[3], false).empty());

        std::map<QString, QString> captions;
        for (const FieldItem &f : reports::GroupFields(dm, groups[0], false))
            captions[f.name] = f.caption;
        for (const char *name : {"SR.Oklad", "SR.Prem", "SR.Rkoef", "SR.Fam", "SR.Tn"})
            EXPECT_TRUE(captions.count(QString::fromLatin1(name))) << name;
        EXPECT_EQ(captions[u"SR.Oklad"_s], u"Оклад (тарифная ставка)"_s);
        EXPECT_FALSE(reports::GroupFields(dm, groups[1], false).empty()); // payment types
        EXPECT_FALSE(reports::GroupFields(dm, groups[2], false).empty()); // PARM
        EXPECT_TRUE(messenger.messages.empty());
        dm.CloseAllFiles();
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace reportstest
