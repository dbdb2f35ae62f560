// Display texts of list cells, over a look-up made of fixed entries, and the look-up over the
// base's tables, which must not disturb what the rest of the program stands on.
#include "services_fixture.h"

#include "data/display_texts.h"

#include <map>

namespace {

using namespace datatest;

class FixedLookup : public data::DisplayLookup
{
public:
    std::map<int, data::VopEntry> vops;
    std::map<std::pair<QString, qint64>, QString> byNumber;
    std::map<std::pair<QString, QString>, QString> byCode;
    bool books = true;

    std::optional<data::VopEntry> vop(int code) const override
    {
        auto it = vops.find(code);
        return it == vops.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<QString> bookName(const QString &book, qint64 code) const override
    {
        auto it = byNumber.find({book, code});
        return it == byNumber.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<QString> bookNameByCode(const QString &book, const QString &code) const override
    {
        auto it = byCode.find({book, code});
        return it == byCode.end() ? std::nullopt : std::optional(it->second);
    }
    bool hasBooks() const override { return books; }
};

FixedLookup sampleLookup()
{
    FixedLookup l;
    l.vops[25] = {"Оклад", true};
    l.vops[301] = {"Налог", false};
    l.byNumber[{"DOLJ", 5}] = "Бухгалтер";
    l.byCode[{"ZT", "A1"}] = "Статья А1";
    return l;
}

TEST(DisplayTexts, PaymentTypes)
{
    const FixedLookup lookup = sampleLookup();
    struct Case
    {
        std::optional<qint64> vop;
        const char *shown;
    };
    const Case cases[] = {
        {25, "+25"}, {301, "-301"}, {777, "777"}, {0, "0"}, {std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(data::TableGetVop(c.vop, lookup), QString::fromUtf8(c.shown));
    }
    EXPECT_EQ(data::GetVopText(" 25", lookup), "Оклад");
    EXPECT_EQ(data::GetVopText("777", lookup), "");
    EXPECT_EQ(data::GetVopText("   ", lookup), "");
}

TEST(DisplayTexts, ReferenceBookCodes)
{
    FixedLookup lookup = sampleLookup();
    const QString map = "DOLJ1,DOLJ;ZT2,ZT;";
    EXPECT_EQ(data::TableGetSprav("DOLJ", 5, lookup), "Бухгалтер");
    EXPECT_EQ(data::TableGetSprav("DOLJ", 0, lookup), "");
    EXPECT_EQ(data::TableGetSprav("DOLJ", 6, lookup), "");
    EXPECT_EQ(data::TableGetSpravC("ZT", "A1", lookup), "Статья А1");
    EXPECT_EQ(data::TableGetSpravC("ZT", "", lookup), "");
    EXPECT_EQ(data::TableGetSpravM("DOLJ1", 5, map, lookup), "Бухгалтер");
    EXPECT_EQ(data::TableGetSpravM("ZT2", QStringLiteral("A1"), map, lookup), "Статья А1");
    EXPECT_EQ(data::TableGetSpravM("DOLJ", 5, map, lookup), "Бухгалтер") << "unmapped: own name";
    EXPECT_EQ(data::TableGetSpravM("NC1", 5, map, lookup), "");
    lookup.books = false;
    EXPECT_EQ(data::TableGetSpravM("DOLJ1", 5, map, lookup), "") << "SPRONE not open";
}

TEST(DisplayTexts, MonthsDatesAndFlags)
{
    EXPECT_EQ(data::TableGetMesText("200503"), "2005 Март");
    EXPECT_EQ(data::TableGetMesText(""), "");
    EXPECT_EQ(data::TableGetMesText("      "), "");
    EXPECT_EQ(data::TableGetDateStr("200503"), "2005.03");
    EXPECT_EQ(data::TableGetDateStr(""), "");
    EXPECT_EQ(data::TableGetDate(QDate(2005, 12, 1)), "2005 Декабрь");
    EXPECT_EQ(data::TableGetDate(QDate()), "");
    EXPECT_EQ(data::TableGetKadrs("ОТПУСК"), "Приказ на отпуск");
    EXPECT_EQ(data::TableGetText(true), "X");
    EXPECT_EQ(data::TableGetText(false), "");
    EXPECT_EQ(data::GetText(1), "X");
    EXPECT_EQ(data::GetText(2), "");
    EXPECT_EQ(data::GetText(0), "");
}

class TableLookupTest : public ServicesTest
{
};

TEST_F(TableLookupTest, AnswersFromTheBaseWithoutMovingSharedCursorsOrSwitches)
{
    add("SPRONE", {{"ID", "DOLJ"}, {"NPP", "5"}, {"NAME", "Бухгалтер"}});
    add("SPRONE", {{"ID", "NC"}, {"NPP", "3"}, {"NAME", "Бухгалтерия"}});
    add("SPRONE", {{"ID", "ZT"}, {"CODC", "A1"}, {"NAME", "Статья А1"}});
    add("SPRONE", {{"ID", "ZT"}, {"CODC", "A10"}, {"NAME", "Статья А10"}});
    // The list being painted stands on a row of SPRONE with its own order and scope.
    open(dm.TableOne, "SPRONE", "ONE_3");
    dm.TableOne->setScope(std::string("NC"), std::string("NC"));
    dm.TableOne->goTop();
    const uint32_t row = dm.TableOne->recno();
    open(dm.TableVOP, "SPRVOP", "SVOP_2");
    dm.TableVOP->goTop();
    const uint32_t vopRow = dm.TableVOP->recno();
    dm.SoftSeek(true);
    dm.ExactSeek(false);

    data::TableDisplayLookup lookup(dm);
    EXPECT_EQ(data::TableGetVop(110, lookup), "+110");
    EXPECT_EQ(data::TableGetVop(302, lookup), "-302");
    EXPECT_EQ(data::TableGetVop(777, lookup), "777");
    EXPECT_EQ(data::GetVopText("310", lookup), "Аванс");
    EXPECT_EQ(data::TableGetSprav("DOLJ", 5, lookup), "Бухгалтер");
    EXPECT_EQ(data::TableGetSpravC("ZT", "A1", lookup), "Статья А1") << "whole code, not A10";
    EXPECT_EQ(data::TableGetSpravC("ZT", "A", lookup), "");
    EXPECT_EQ(data::TableGetSpravM("NC1", 3, "NC1,NC;", lookup), "Бухгалтерия");

    EXPECT_EQ(dm.TableOne->recno(), row);
    EXPECT_EQ(dm.TableOne->order(), "ONE_3");
    dm.TableOne->goBottom();
    EXPECT_EQ(field(dm.TableOne, "ID"), "NC") << "the list's scope is still there";
    EXPECT_EQ(dm.TableVOP->recno(), vopRow);
    EXPECT_EQ(dm.TableVOP->order(), "SVOP_2");
    EXPECT_TRUE(env.settings().softSeek);
    EXPECT_FALSE(env.settings().exact);
    EXPECT_TRUE(errors().empty());
}

} // namespace
