// The list layout memo: the line the writer makes, what the reader keeps of a line and what it
// skips, and that reading what was written gives the same columns.
#include "data/list_layout.h"

#include "../common/qstring_printer.h"

#include <gtest/gtest.h>

namespace {

const std::vector<xbase::FieldInfo> kFields = {
    {"TN", 'N', 1, 6, 0},       {"FAM", 'C', 7, 30, 0}, {"SM", 'N', 37, 15, 2},
    {"YES_RAS", 'L', 52, 1, 0}, {"NC", 'N', 53, 3, 0},
};

std::vector<data::ListColumn> read(const QString &memo)
{
    return data::ReadListLayout(memo, kFields, QStringLiteral("SR"), QStringLiteral("SR"));
}

TEST(ListLayout, WritesTheStoredLineFormat)
{
    data::ListColumn tn;
    tn.name = QStringLiteral("TN");
    tn.caption = QStringLiteral("Таб.№");
    tn.width = 50;
    data::ListColumn nc;
    nc.name = QStringLiteral("NC1");
    nc.caption = QStringLiteral("Подразделение");
    nc.width = 150;
    nc.sprav = QStringLiteral("NC");
    nc.useSprav = nc.readOnly = nc.fixed = true;
    EXPECT_EQ(data::WriteListLayout({tn, nc}),
              QStringLiteral("Name=\"TN\", Caption=\"Таб.№\", Width=50, Sprav=\"\", "
                             "UseSprav=false, ReadOnly=false, Fixed=false;\r\n"
                             "Name=\"NC1\", Caption=\"Подразделение\", Width=150, Sprav=\"NC\", "
                             "UseSprav=true, ReadOnly=true, Fixed=true;\r\n"));
    EXPECT_EQ(data::WriteListLayout({}), QString());
}

TEST(ListLayout, ReadsWhatEachLineSays)
{
    const struct
    {
        const char *line;
        const char *name; // "" when the line gives no column
        const char *caption;
        int width;
        bool useSprav;
    } cases[] = {
        {"Name=\"TN\", Caption=\"Таб.№\", Width=50, UseSprav=true;", "TN", "Таб.№", 50, true},
        // Keys in any order and any case; names and captions trimmed.
        {"width=80; caption=\" Фамилия \"; NAME=\" fam \";", "FAM", "Фамилия", 80, false},
        // A bare Cyrillic caption keeps its letters, but not the point or the sign.
        {"Name=FAM, Caption=Таб.№, Width=50;", "FAM", "Таб", 50, false},
        // A last pair without ',' or ';' is lost.
        {"Name=\"SM\", Caption=\"Сумма\", Width=95", "SM", "Сумма", 0, false},
        {"Caption=\"Сумма\", Width=95, Name=\"SM\"", "", "", 0, false},
        // Unknown keys are ignored; the first pair of a key counts.
        {"Name=\"SM\", Colour=5, Width=95, Width=10, UseSprav=1;", "SM", "", 95, true},
        {"Name=\"OKLAD\", Caption=\"Оклад\";", "", "", 0, false}, // not a field of the table
        {"Name=\"\", Caption=\"Пусто\";", "", "", 0, false},
        {"", "", "", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const std::vector<data::ListColumn> columns = read(QString::fromUtf8(c.line));
        if (*c.name == '\0') {
            EXPECT_TRUE(columns.empty());
            continue;
        }
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_EQ(columns[0].name, QString::fromUtf8(c.name));
        EXPECT_EQ(columns[0].caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(columns[0].width, c.width);
        EXPECT_EQ(columns[0].useSprav, c.useSprav);
    }
}

TEST(ListLayout, TakesTheFieldFromTheTableAndSkipsLinesBetween)
{
    const std::vector<data::ListColumn> columns =
        read(QStringLiteral("\r\n  Name=\"SM\", ReadOnly=TRUE, Fixed=true;  \r\n\r\n"
                            "Name=\"GONE\";\r\nName=\"YES_RAS\", Sprav=\" X \";\nName=\"NC\";"));
    ASSERT_EQ(columns.size(), 3u);
    const data::ListColumn &sm = columns[0];
    EXPECT_EQ(sm.fieldType, QLatin1Char('N'));
    EXPECT_EQ(sm.length, 15);
    EXPECT_EQ(sm.decimals, 2);
    EXPECT_TRUE(sm.readOnly);
    EXPECT_FALSE(sm.editable());
    EXPECT_TRUE(sm.fixed);
    EXPECT_TRUE(sm.active);
    EXPECT_EQ(sm.kind, QStringLiteral("SR"));
    EXPECT_EQ(columns[1].fieldType, QLatin1Char('L'));
    EXPECT_EQ(columns[1].sprav, QStringLiteral(" X ")); // as stored
    EXPECT_EQ(columns[2].name, QStringLiteral("NC"));   // a line ended by LF alone
}

TEST(ListLayout, WrittenColumnsReadBackTheSame)
{
    const QString memo = QStringLiteral(
        "Name=\"TN\", Caption=\"Таб.№\", Width=50, Fixed=true;\r\n"
        "Name=\"FAM\", Caption=\"Фамилия \\\"И\\\" имя, отчество\", Width=-3, ReadOnly=1;\r\n"
        "Name=\"NC\", Caption=\"Подр.\", Width=160, Sprav=\"NC\", UseSprav=true;\r\n");
    const std::vector<data::ListColumn> first = read(memo);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[1].caption, QStringLiteral("Фамилия \"И\" имя, отчество"));
    const QString written = data::WriteListLayout(first);
    const std::vector<data::ListColumn> again = read(written);
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again[i].name, first[i].name);
        EXPECT_EQ(again[i].caption, first[i].caption);
        EXPECT_EQ(again[i].width, first[i].width);
        EXPECT_EQ(again[i].sprav, first[i].sprav);
        EXPECT_EQ(again[i].useSprav, first[i].useSprav);
        EXPECT_EQ(again[i].readOnly, first[i].readOnly);
        EXPECT_EQ(again[i].fixed, first[i].fixed);
    }
    EXPECT_EQ(data::WriteListLayout(again), written);
}

TEST(ListLayout, LayoutKeyIsTheSubKindElseTheKind)
{
    EXPECT_EQ(data::ListLayoutKey(QStringLiteral("SR"), {}), QStringLiteral("SR"));
    EXPECT_EQ(data::ListLayoutKey(QStringLiteral("KADRS"), QStringLiteral("все приказы")),
              QStringLiteral("ВСЕ ПРИКАЗЫ"));
}

} // namespace
