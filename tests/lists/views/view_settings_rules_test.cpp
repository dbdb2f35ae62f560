// The view settings' rules and memos without a base: the rules the dialog starts from, the
// widths it offers, and what it saves.
#include "lists/views/view_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewSettingsRules, RulesAreNamedAndAnEmptyMemoGivesTheDefaultBaseRule)
{
    const std::vector<data::ColorRule> none = lists::ViewRules(QString());
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].name, QString::fromUtf8("Основной шрифт и фон списка"));
    EXPECT_TRUE(none[0].condition.isEmpty());
    EXPECT_EQ(none[0].background, data::kButtonFaceColor);
    EXPECT_EQ(none[0].fontColor, data::kWindowTextColor);
    EXPECT_EQ(none[0].size, 8);
    EXPECT_EQ(none[0].fontName, "MS Sans Serif");

    const std::vector<data::ColorRule> read = lists::ViewRules(
        QStringLiteral("Name=\"\", Condition=\"\", Size=\"10\";\r\n"
                       "Name=\"\", Condition=\"TTAR=1\", Column=2, Column2=-3;\r\n"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].name, QString::fromUtf8("Основной шрифт и фон списка"));
    EXPECT_EQ(read[1].name, QString::fromUtf8("Шрифт и фон списка при выполнении условия"));
    EXPECT_EQ(read[1].column, 2);
    EXPECT_EQ(read[1].column2, 0);
    // A new rule takes the base rule's size on a white background.
    const data::ColorRule added = lists::NewViewRule(read[0].size);
    EXPECT_EQ(added.size, 10);
    EXPECT_EQ(added.background, data::kWhiteColor);
}

TEST(ViewSettingsRules, OfferedWidthsAndRuleMoves)
{
    const struct
    {
        int titleLength;
        bool pixels;
        int zero, width;
    } widths[] = {{20, false, 7, 148}, {20, true, 7, 20}, {0, false, 7, 0}, {6, false, 6, 44}};
    for (const auto &w : widths)
        EXPECT_EQ(lists::OfferedWidth(w.titleLength, w.pixels, w.zero), w.width)
            << w.titleLength << " " << w.pixels;

    // Four rules: the base rule and the one below it never swap.
    const struct
    {
        int index;
        bool up, down;
    } moves[] = {{0, false, false}, {1, false, true}, {2, true, true}, {3, true, false}};
    for (const auto &m : moves) {
        EXPECT_EQ(lists::RuleMovesUp(m.index), m.up) << m.index;
        EXPECT_EQ(lists::RuleMovesDown(m.index, 4), m.down) << m.index;
    }
}

TEST(ViewSettingsRules, SavedMemosKeepTheFirstColumnAndTheRulesWithAConditionOnly)
{
    std::vector<lists::ViewColumn> columns{{QStringLiteral("TN"), QStringLiteral("Таб.№")},
                                           {QStringLiteral("FAM"), QStringLiteral("Фамилия")}};
    const QString layout = lists::SavedLayout(columns);
    EXPECT_TRUE(columns[0].visible);
    EXPECT_FALSE(columns[1].visible);
    EXPECT_TRUE(layout.startsWith(QStringLiteral("Name=\"TN\"")));
    EXPECT_EQ(layout.count(QStringLiteral("\r\n")), 1);

    std::vector<data::ColorRule> rules = lists::ViewRules(QString());
    rules.push_back(lists::NewViewRule(8));
    rules.push_back(lists::NewViewRule(8));
    rules.back().condition = QStringLiteral("ID=\"ПРИЕМ\"");
    rules.push_back(lists::NewViewRule(8));
    rules.back().condition = QStringLiteral("   ");
    const std::vector<data::ColorRule> saved =
        data::ReadColorRules(lists::SavedRules(rules), data::ColorRulesReader::Dialog).rules;
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0], rules[0]);
    EXPECT_EQ(saved[1].condition, QString::fromUtf8("ID=\"ПРИЕМ\""));
}

} // namespace
