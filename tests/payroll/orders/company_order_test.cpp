// Company-wide HR orders headless: the kinds table, numbering, linking the year's orders by
// number, the list of linked orders, saving and printing.
#include "orders_fixture.h"

#include "payroll/orders/company_order.h"
#include "payroll/orders/order_kinds.h"

namespace orderstest {
namespace {

using payroll::CompanyOrder;

// Checks the helpers that describe order kinds, then CompanyOrder on a test base. Tests put rows
// into KADRS with addOrders, which gives back their record numbers in the same sequence, open or
// create a company order and compare the stored fields, the linked list and the error messages. A
// link is the company order's full number written in PARENT of the other order, so number, letter,
// kind and year together decide what belongs to it. Printing and opening go through recorded
// services instead of real windows.
QDate d(int y, int m, int day)
{
    return QDate(y, m, day);
}

TEST(OrderKinds, LeadingNumberOfOrderNumbers)
{
    // The number is the first run of digits, taken whole: "17-К" gives 17, not 7, and "7/2-К"
    // stops at the slash. A sign in front is passed over, and text without digits gives 0.
    const std::vector<std::pair<QString, int>> cases = {
        {"7-К", 7},  {"7/2-К", 7}, {"7\\3-О", 7}, {"17-К", 17},
        {"№7-К", 7}, {"x", 0},     {"", 0},       {"12", 12},
    };
    for (const auto &[text, number] : cases)
        EXPECT_EQ(payroll::OrderNumberOf(text), number) << text.toStdString();
}

TEST(OrderKinds, KindsLettersAndDocuments)
{
    struct Case
    {
        QString id;
        int index;
        QString letter;
        QString report;
    };
    // The document's name is the kind cut to seven letters plus "_СП": "УВОЛЬНЕНИЕ" gives
    // "УВОЛЬНЕ_СП", while the shorter "ПРИЕМ" stays whole. Only "ОТПУСК" has the letter "-О".
    const std::vector<Case> cases = {
        {"ПРИЕМ", 0, "-К", "ПРИЕМ_СП"},          {"ПЕРЕВОД", 1, "-К", "ПЕРЕВОД_СП"},
        {"ОТПУСК", 2, "-О", "ОТПУСК_СП"},        {"УВОЛЬНЕНИЕ", 3, "-К", "УВОЛЬНЕ_СП"},
        {"КОМАНДИРОВКА", 4, "-К", "КОМАНДИ_СП"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(payroll::KindId(c.index), c.id);
        EXPECT_EQ(payroll::OrderKind(c.id), c.index);
        // Letter case and trailing spaces do not matter, as when the text comes from a padded
        // field.
        EXPECT_EQ(payroll::OrderKind(c.id.toLower() + "  "), c.index);
        EXPECT_EQ(payroll::KindLetter(c.index), c.letter);
        EXPECT_EQ(payroll::KindReportId(c.index), c.report);
    }
    // The whole word has to agree: "ПРИЕ", the beginning of a kind, is no kind.
    for (const QString text : {"ПО ПРЕДПРИЯТИЮ", "ШТАТ", "", "ПРИЕ"})
        EXPECT_FALSE(payroll::OrderKind(text).has_value()) << text.toStdString();
    // An index outside 0 to 4 gives an empty text.
    EXPECT_TRUE(payroll::KindId(5).isEmpty());
    EXPECT_TRUE(payroll::KindId(-1).isEmpty());
    // Company-wide orders and staff changes have no title among the linked orders.
    EXPECT_EQ(payroll::LinkedOrderTitle("УВОЛЬНЕНИЕ"), "Приказ об увольнении");
    EXPECT_TRUE(payroll::LinkedOrderTitle("ПО ПРЕДПРИЯТИЮ").isEmpty());
    EXPECT_TRUE(payroll::LinkedOrderTitle("ШТАТ").isEmpty());
}

class CompanyOrderTest : public OrdersTest
{
protected:
    // A new order of kind `kind` numbered `number` dated `date`.
    std::unique_ptr<CompanyOrder> newOrder(const QDate &date, const QString &number, int kind = 0)
    {
        auto o = std::make_unique<CompanyOrder>(dm);
        EXPECT_TRUE(o->open('n', 0, date));
        // The kind goes first because setKind gives the order a new number, which would replace
        // the one the test asks for. Kind 0 is what a new order starts with.
        if (kind != 0)
            o->setKind(kind);
        o->setNumber(number);
        return o;
    }
    // Keeps the sequence of the list, so a test can check the sorting as well.
    std::vector<uint32_t> linkedRecNos(CompanyOrder &o)
    {
        std::vector<uint32_t> out;
        for (const payroll::LinkedOrder &row : o.linkedOrders())
            out.push_back(row.recNo);
        return out;
    }
};

TEST_F(CompanyOrderTest, FillByNumberLinksTheYearsOrdersOfTheNumberAndKind)
{
    const auto r = addOrders({
        {"ПРИЕМ", "7-К", d(2025, 3, 1)},          // 0 linked
        {"ПРИЕМ", "7/2-К", d(2025, 3, 2)},        // 1 linked
        {"ПРИЕМ", "17-К", d(2025, 3, 3)},         // 2 another number
        {"УВОЛЬНЕНИЕ", "7-К", d(2025, 3, 4)},     // 3 another kind
        {"ПО ПРЕДПРИЯТИЮ", "7-К", d(2024, 3, 5)}, // 4 a company order
        {"ПРИЕМ", "7-К", d(2024, 3, 6)},          // 5 another year
        {"ПРИЕМ", "7-К", d(2025, 4, 1), "9-К"},   // 6 relinked
    });
    auto order = newOrder(d(2025, 5, 1), "7");
    // Counts the links written: two new ones and record 6, moved over from "9-К". The sub-number
    // "7/2-К" belongs to 7 as well, because its leading number is compared.
    EXPECT_EQ(order->fillByNumber(), 3);
    for (int i : {0, 1, 6})
        EXPECT_EQ(field("KADRS", r[i], "PARENT"), "7-К") << i;
    for (int i : {2, 3, 4, 5})
        EXPECT_EQ(field("KADRS", r[i], "PARENT"), "") << i;
    // The sequence goes by number, not by date: "7-К" of 1 April stands before "7/2-К" of 2 March.
    EXPECT_EQ(linkedRecNos(*order), (std::vector<uint32_t>{r[0], r[6], r[1]}));
    // Linking again finds nothing new.
    EXPECT_EQ(order->fillByNumber(), 0);
    EXPECT_TRUE(errors().empty());
}

TEST_F(CompanyOrderTest, FillByNumberReachesALowNumberOfABusyYear)
{
    std::vector<Order> orders{{"ПРИЕМ", "7-К", d(2025, 1, 10)}};
    // Adds 400 later orders, numbered 8 to 407, so the one wanted is the earliest and lowest of
    // its year and must still be found.
    for (int n = 8; n < 408; ++n)
        orders.push_back({"ПРИЕМ", std::to_string(n) + "-К", d(2025, 2, 1)});
    const auto r = addOrders(orders);
    auto order = newOrder(d(2025, 12, 1), "7");
    EXPECT_EQ(order->fillByNumber(), 1);
    EXPECT_EQ(field("KADRS", r[0], "PARENT"), "7-К");
}

TEST_F(CompanyOrderTest, BusinessTripOrderLinksNoCompanyOrderOrStaffChange)
{
    const auto r = addOrders({
        {"КОМАНДИРОВКА", "5-К", d(2025, 2, 1)},
        {"ПО ПРЕДПРИЯТИЮ", "5-К", d(2025, 2, 1)},
        {"ШТАТ", "5-Ш", d(2025, 2, 1)},
        {"ПЕРЕВОД", "5-К", d(2025, 2, 1)},
    });
    // All four rows have the leading number 5 and the same date, so only the kind tells them
    // apart. Kind 4 is "КОМАНДИРОВКА".
    auto order = newOrder(d(2025, 2, 10), "5", 4);
    EXPECT_EQ(order->fillByNumber(), 1);
    EXPECT_EQ(field("KADRS", r[0], "PARENT"), "5-К");
    for (int i : {1, 2, 3})
        EXPECT_EQ(field("KADRS", r[i], "PARENT"), "") << i;
}

TEST_F(CompanyOrderTest, ListShowsOnlyTheOrdersOfTheOrdersYear)
{
    const auto r = addOrders({
        {"ПО ПРЕДПРИЯТИЮ", "7-К", d(2024, 6, 1)},
        {"ПРИЕМ", "7-К", d(2024, 6, 1), "7-К", 1001, "Волков Андрей Петрович"},
        {"ПО ПРЕДПРИЯТИЮ", "7-К", d(2025, 6, 1)},
        {"ПРИЕМ", "7-К", d(2025, 6, 1), "7-К", 1002, "Соколова Ирина Викторовна"},
    });
    CompanyOrder order(dm);
    ASSERT_TRUE(order.open('k', r[2]));
    // Both hiring orders hold the same "7-К" in PARENT, and numbers start again each year. The
    // year of the order's date has to separate them, or the 2024 employee would be listed too.
    const auto rows = order.linkedOrders();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].recNo, r[3]);
    EXPECT_EQ(rows[0].employee, "Соколова Ирина Викторовна");
    EXPECT_EQ(rows[0].kind, "ПРИЕМ");
    EXPECT_EQ(rows[0].date, d(2025, 6, 1));
}

TEST_F(CompanyOrderTest, SecondCompanyOrderOfANumberInAYearIsRefused)
{
    const auto r = addOrders({{"ПО ПРЕДПРИЯТИЮ", "7-К", d(2025, 6, 1)}});
    auto second = newOrder(d(2025, 9, 1), "7");
    // The check compares the full number and the year before anything is written, so the row count
    // below stays 1.
    EXPECT_FALSE(second->save());
    EXPECT_EQ(errors(),
              (std::vector<QString>{"Приказ по предприятию № 7-К за 2025 год уже есть!"}));
    EXPECT_EQ(rowCount("KADRS"), 1u);

    // The same number in another year, and the order itself saved again, are no duplicates.
    auto otherYear = newOrder(d(2026, 1, 15), "7");
    EXPECT_TRUE(otherYear->save());
    CompanyOrder existing(dm);
    ASSERT_TRUE(existing.open('k', r[0]));
    // When an existing order is saved, its own record must not count as the duplicate, or no order
    // could be changed after its first save.
    EXPECT_TRUE(existing.save());
    EXPECT_EQ(rowCount("KADRS"), 2u);
    // Still only the refusal from the beginning; neither later save added a message.
    EXPECT_EQ(errors().size(), 1u);
}

TEST_F(CompanyOrderTest, SavedOrderKeepsNumberDateKindAndDescription)
{
    auto order = newOrder(d(2025, 7, 3), "12", 3);
    ASSERT_TRUE(order->save());
    const uint32_t recNo = order->recNo();
    EXPECT_EQ(field("KADRS", recNo, "ID"), "ПО ПРЕДПРИЯТИЮ");
    // NUMP holds the number and the letter together; opening the order splits "12-К" into "12" and
    // "-К" again.
    EXPECT_EQ(field("KADRS", recNo, "NUMP"), "12-К");
    EXPECT_EQ(field("KADRS", recNo, "DATP"), "03.07.2025");
    EXPECT_EQ(field("KADRS", recNo, "TYPEPR"), "3");
    // The kind's description is kept in FIO, the field that names the employee in other orders.
    EXPECT_EQ(field("KADRS", recNo, "FIO"),
              "О прекращении действия трудового договора (контракта) с сотрудниками");
    CompanyOrder again(dm);
    ASSERT_TRUE(again.open('k', recNo));
    EXPECT_EQ(again.number(), "12");
    EXPECT_EQ(again.letter(), "-К");
    EXPECT_EQ(again.kind(), 3);
    EXPECT_EQ(again.date(), d(2025, 7, 3));
    EXPECT_EQ(again.caption(), "Приказ по предприятию: О прекращении действия трудового "
                               "договора (контракта) с сотрудниками");
}

TEST_F(CompanyOrderTest, NumberingFollowsKindAndLetter)
{
    addOrders({
        {"ОТПУСК", "3-О", d(2025, 2, 1)},
        {"ПРИЕМ", "5-К", d(2025, 2, 1)},
        {"ПРИЕМ", "9-К", d(2024, 2, 1)},
    });
    CompanyOrder order(dm);
    ASSERT_TRUE(order.open('n', 0, d(2025, 5, 5)));
    EXPECT_EQ(order.kind(), 0);
    // The new number is one above what the year already has under the same letter: after "5-К"
    // comes "6-К". The "9-К" of 2024 and the "3-О" do not count.
    EXPECT_EQ(order.fullNumber(), "6-К");
    order.setKind(2);
    EXPECT_EQ(order.fullNumber(), "4-О");
    order.setKind(1);
    // Kinds 0 and 1 share "-К", so they share one numbering and give the same "6-К".
    EXPECT_EQ(order.fullNumber(), "6-К");
    // The letter sets the kind and leaves the number alone.
    order.setNumber("8");
    // Several kinds have the letter "-К"; choosing it selects kind 0, although the order was of
    // kind 1 just before.
    order.setLetter("-К");
    EXPECT_EQ(order.kind(), 0);
    EXPECT_EQ(order.fullNumber(), "8-К");
    order.setLetter("-О");
    EXPECT_EQ(order.kind(), 2);
    EXPECT_EQ(order.fullNumber(), "8-О");
    // The number counts in the date's year.
    order.setDate(d(2024, 3, 1));
    // The date now lies in 2024, where "9-К" is taken, so choosing the kind gives 10.
    order.setKind(0);
    EXPECT_EQ(order.fullNumber(), "10-К");
}

TEST_F(CompanyOrderTest, KindChangeOfASavedOrderRenumbersAndUnlinkClears)
{
    const auto r = addOrders({
        {"ПО ПРЕДПРИЯТИЮ", "2-К", d(2025, 4, 1)},
        {"ПРИЕМ", "2-К", d(2025, 4, 1), "2-К"},
        {"ОТПУСК", "6-О", d(2025, 4, 1)},
    });
    CompanyOrder order(dm);
    ASSERT_TRUE(order.open('k', r[0]));
    ASSERT_EQ(order.linkedOrders().size(), 1u);
    // Unlinking clears PARENT in the other order's record at once, without saving the company
    // order.
    EXPECT_TRUE(order.unlink(r[1]));
    EXPECT_EQ(field("KADRS", r[1], "PARENT"), "");
    EXPECT_TRUE(order.linkedOrders().empty());

    order.setKind(2);
    // A saved order is renumbered too: 2025 already has "6-О", so the next is 7.
    EXPECT_EQ(order.fullNumber(), "7-О");
    ASSERT_TRUE(order.save());
    EXPECT_EQ(order.recNo(), r[0]);
    EXPECT_EQ(field("KADRS", r[0], "NUMP"), "7-О");
    EXPECT_EQ(field("KADRS", r[0], "TYPEPR"), "2");
    // The record number and the row count show that the save changed the existing row and added
    // none.
    EXPECT_EQ(rowCount("KADRS"), 3u);
}

TEST_F(CompanyOrderTest, PrintingFindsTheKindsDocument)
{
    gui::Services services;
    recordServices(services);
    // Removes the document, so the second attempt to print reaches the search and fails there.
    forgetReport("ПРИЕМ_СП");
    auto order = newOrder(d(2025, 5, 5), "4");
    // Nothing to print before the order is saved.
    EXPECT_FALSE(order->print(services));
    ASSERT_TRUE(order->save());
    EXPECT_FALSE(order->print(services));
    // One message for two failed calls: printing an unsaved order is refused silently, and only
    // the missing document is reported.
    EXPECT_EQ(errors(), (std::vector<QString>{"Не нахожу отчет \"ПРИЕМ_СП\""}));
    EXPECT_TRUE(calls.printed.empty());

    const uint32_t report = addReport("ПРИЕМ_СП");
    EXPECT_TRUE(order->print(services));
    EXPECT_EQ(calls.printed, (std::vector<int>{int(report)}));
    // At the moment of printing, KADRS must stand on this order's record; the recorded value shows
    // the position the print service saw.
    EXPECT_EQ(calls.kadrsAtPrint, (std::vector<uint32_t>{order->recNo()}));
}

TEST_F(CompanyOrderTest, LinkedOrderOpensInTheRecordWindow)
{
    const auto r = addOrders({{"ПЕРЕВОД", "3-К", d(2025, 4, 1), "3-К"}});
    gui::Services services;
    recordServices(services);
    CompanyOrder order(dm);
    ASSERT_TRUE(order.open('n', 0, d(2025, 4, 2)));
    order.setKind(1);
    // Kind before number again, so that "3" is not replaced by the number setKind works out.
    order.setNumber("3");
    // The order has not been saved: the list is found from the number and date it holds in memory.
    const auto rows = order.linkedOrders();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(order.openLinked(services, rows[0]));
    ASSERT_EQ(calls.records.size(), 1u);
    EXPECT_EQ(calls.records[0].kind, "KADRS");
    EXPECT_EQ(calls.records[0].subKind, "ПЕРЕВОД");
    // The linked order opens as an existing record, with the same mode letter that CompanyOrder's
    // open takes for one.
    EXPECT_EQ(calls.records[0].mode, QLatin1Char('k'));
    EXPECT_EQ(calls.records[0].recNo, int(r[0]));
    EXPECT_EQ(calls.editKinds[0], "KADRS/ПЕРЕВОД");
}

} // namespace
} // namespace orderstest
