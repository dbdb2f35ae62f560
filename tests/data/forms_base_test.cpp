// The list layouts and colour rules the demonstration base ships: every list kind has its
// common row, every layout line names a field of the kind's table, every colour memo reads with
// the strict reader and its conditions compile on that table, and the texts are what the
// writers write.
#include "data/color_rules.h"
#include "data/forms_store.h"
#include "data/list_layout.h"
#include "data/user_info.h"

#include "../common/qstring_printer.h"
#include "data_fixture.h"

namespace datatest {
namespace {

const fs::path &demoBase()
{
    static const testbase::GeneratedBase base("forms_demo_base_", testbase::writeDemoBase);
    return base.path();
}

// Each kind, its sub-kind and the table its list shows.
const struct
{
    const char *kind, *subKind, *table;
} kKinds[] = {
    {"SR", "", "SPRRAB"},  {"TAB", "", "SPRRAB"}, {"PSR", "", "SPRFL"},
    {"VOP", "", "SPRVOP"}, {"ZAR", "", "ZARVX"},  {"ZARVED", "", "ZARVED"},
    {"ARC", "", "ZARARC"}, {"VED", "", "VED"},    {"KADRS", "ВСЕ ПРИКАЗЫ", "KADRS"},
    {"JUR1", "", "JUR1"},
};

class ShippedForms : public ::testing::Test
{
protected:
    ShippedForms() { dm.SetBaseFolder(QString::fromStdString(demoBase().string())); }

    std::unique_ptr<xbase::Table> table(const char *name)
    {
        xbase::OpenOptions o;
        o.path = (demoBase() / "DBF" / name).string();
        o.readOnly = true;
        return env.open(o);
    }

    std::vector<QString> layoutNames(const char *kind, const char *subKind, const char *table)
    {
        const data::FormsRow row =
            store.operatorRow(QString::fromUtf8(kind), QString::fromUtf8(subKind));
        const auto t = this->table(table);
        std::vector<QString> names;
        for (const data::ListColumn &c :
             data::ReadListLayout(row.list, t->fields(), QString::fromUtf8(kind), QString()))
            names.push_back(c.name);
        return names;
    }

    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, QString()};
    data::UserInfo user; // operator 0: the common rows, and no copy is ever made
    data::FormsStore store{dm, user};
};

TEST_F(ShippedForms, EveryKindHasAWorkingLayoutAndRules)
{
    for (const auto &k : kKinds) {
        SCOPED_TRACE(k.kind);
        const data::FormsRow row =
            store.operatorRow(QString::fromUtf8(k.kind), QString::fromUtf8(k.subKind));
        ASSERT_TRUE(row.found());
        EXPECT_EQ(row.oper, 0);
        auto t = table(k.table);

        const std::vector<data::ListColumn> columns =
            data::ReadListLayout(row.list, t->fields(), QString::fromUtf8(k.kind), QString());
        EXPECT_EQ(columns.size(), size_t(row.list.count(QStringLiteral("\r\n"))))
            << "a line names no field of " << k.table;
        EXPECT_EQ(data::WriteListLayout(columns), row.list);

        const data::ColorRulesRead rules =
            data::ReadColorRules(row.colors, data::ColorRulesReader::Strict);
        ASSERT_TRUE(rules.ok()) << rules.error.toStdString();
        ASSERT_FALSE(rules.rules.empty());
        const data::ColorRule &base = rules.rules[0];
        EXPECT_EQ(base.background, data::kButtonFaceColor);
        EXPECT_EQ(base.fontColor, data::kWindowTextColor);
        EXPECT_EQ(base.fontName, QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(base.size, 8);
        for (size_t i = 1; i < rules.rules.size(); ++i) {
            SCOPED_TRACE(rules.rules[i].name.toStdString());
            EXPECT_NO_THROW(t->compile(rules.rules[i].condition.toStdString()));
            EXPECT_EQ(t->typeOf(rules.rules[i].condition.toStdString()), xbase::ExprType::Logical);
        }
        const data::ColorRulesRead dialog =
            data::ReadColorRules(row.colors, data::ColorRulesReader::Dialog);
        EXPECT_EQ(data::WriteColorRules(dialog.rules), row.colors);
    }
    EXPECT_TRUE(messenger.messages.empty());
}

TEST_F(ShippedForms, EmployeeAndJournalListsShowTheirColumns)
{
    const std::vector<QString> sr = {"TN", "FAM", "IMIA", "OTCH", "NC", "DOLJ", "OKLAD", "YES_RAS"};
    EXPECT_EQ(layoutNames("SR", "", "SPRRAB"), sr);
    const auto jur1 = table("JUR1");
    std::vector<QString> journal;
    for (const xbase::FieldInfo &f : jur1->fields())
        journal.push_back(QString::fromStdString(f.name));
    EXPECT_EQ(layoutNames("JUR1", "", "JUR1"), journal);
    // The HR orders list has its own row; the bare kind has none.
    EXPECT_FALSE(store.operatorRow(QStringLiteral("KADRS")).found());
}

} // namespace
} // namespace datatest
