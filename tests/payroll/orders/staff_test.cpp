// The staff schedule headless: the units and their writes, and the staff-change orders with
// what they do to a unit's units and free units.
#include "orders_fixture.h"

#include "payroll/staff/staff_change.h"
#include "payroll/staff/staff_schedule.h"

#include "../../xbase/child_process.h"

#include <chrono>
#include <thread>

namespace orderstest {
namespace {

using payroll::StaffChangeOrder;
using payroll::StaffSchedule;
using payroll::StaffUnit;

// A second workstation (tests/lists/list_station.cpp): one command line in, one answer line out.
class Station : public testproc::LineSession
{
public:
    Station() : LineSession(MARDIAN_BINARY_DIR "/bin/lists_station") {}
};

// Adds the staff schedule to the orders fixture. The tests put rows into MANTABLE, run the code
// under test on the fixture's data module, then read the table back by record number, so what
// counts is what reached the table and not what an object remembers.
class StaffTest : public OrdersTest
{
protected:
    // Each call opens a separate StaffSchedule on the same data module. A failed open is recorded
    // with EXPECT and does not stop the test, so the object is returned either way.
    std::unique_ptr<StaffSchedule> schedule()
    {
        auto s = std::make_unique<StaffSchedule>(dm);
        EXPECT_TRUE(s->open());
        return s;
    }
    // Cuts the units down to department and position, keeping their order, so one vector
    // comparison checks both which units are there and how they are sorted.
    static std::vector<std::pair<int, int>> pairs(const std::vector<StaffUnit> &units)
    {
        std::vector<std::pair<int, int>> out;
        for (const StaffUnit &u : units)
            out.emplace_back(u.department, u.position);
        return out;
    }
};

TEST_F(StaffTest, UnitsComeInDepartmentAndPositionOrder)
{
    // Added out of order on purpose. Department 12 has to come after 3 and position 12 after 3,
    // which a comparison of the codes as text would turn round.
    addUnits({{3, 2, 1, 0}, {1, 12, 2, 1}, {1, 3, 1, 1}, {12, 1, 1, 0}});
    EXPECT_EQ(pairs(schedule()->units()),
              (std::vector<std::pair<int, int>>{{1, 3}, {1, 12}, {3, 2}, {12, 1}}));
}

TEST_F(StaffTest, WhatTheUnitWindowStartsWith)
{
    StaffUnit current;
    current.recNo = 4;
    current.department = 3;
    current.position = 7;
    current.salaryKind = 1;
    current.from = 300;
    current.to = 400;
    current.units = 4;
    current.free = 2;
    // Mode 'n' carries over the department alone: position, salary kind and upper salary go back
    // to 0, and the unit starts with 1 unit and 0 free, whatever the current row holds.
    const StaffUnit fresh = payroll::StartUnit('n', current);
    EXPECT_EQ(fresh.department, 3);
    EXPECT_EQ(fresh.position, 0);
    EXPECT_EQ(fresh.units, 1);
    EXPECT_EQ(fresh.free, 0);
    EXPECT_EQ(fresh.salaryKind, 0);
    EXPECT_EQ(fresh.to, 0);
    // Modes 'c' and 'k' both start from the current unit's own values, including its 2 free units.
    for (QChar mode : {QChar('c'), QChar('k')}) {
        const StaffUnit same = payroll::StartUnit(mode, current);
        EXPECT_EQ(same.position, 7);
        EXPECT_EQ(same.units, 4);
        EXPECT_EQ(same.free, 2);
        EXPECT_EQ(same.to, 400);
    }
    // Each row is free, units, kept. Free units are held between 0 and the units: 5 of 4 becomes 4
    // and -1 becomes 0, while a fraction inside the range, 1.5 of 4, stays as it is.
    const std::vector<std::tuple<double, double, double>> clamps = {
        {5, 4, 4}, {4, 4, 4}, {1.5, 4, 1.5}, {-1, 4, 0}};
    for (const auto &[free, units, kept] : clamps)
        EXPECT_EQ(payroll::ClampFree(free, units), kept) << free << " of " << units;
}

TEST_F(StaffTest, SavingUnitsRefusesMissingCodesAndSecondUnitsOfAPair)
{
    const auto r = addUnits({{1, 3, 2, 1}, {1, 4, 1, 0}});
    auto s = schedule();
    struct Case
    {
        QChar mode;
        StaffUnit unit;
        QString refusal;
    };
    // The first three values are record number, department and position, so this unit has position
    // 3 and no department, and the next one has department 1 and no position.
    StaffUnit noDepartment{0, 0, 3};
    StaffUnit noPosition{0, 1, 0};
    // An exact copy of the 1/3 row, its record number included. Saved with 'c' it is refused,
    // because that mode counts the row it was copied from as holding the pair.
    StaffUnit copy = s->unit(r[0]);
    // Keeps the record number of the 1/4 row but takes the pair 1/3 of the other row. An edit may
    // keep its own pair, yet not move onto one that another row has.
    StaffUnit ontoOther = s->unit(r[1]);
    ontoOther.position = 3;
    const std::vector<Case> cases = {
        {'n', noDepartment, "Не задано подразделение!"},
        {'n', noPosition, "Не указана должность!"},
        {'c', copy, "Такая штатная единица уже есть!"},
        {'k', ontoOther, "Такая штатная единица уже есть!"},
    };
    for (const Case &c : cases) {
        // Without this, errors() would still hold the refusals of the earlier cases and the
        // comparison with a single message would fail from the second case on.
        messenger.messages.clear();
        EXPECT_FALSE(s->save(c.mode, c.unit).saved);
        EXPECT_EQ(errors(), std::vector<QString>{c.refusal});
    }
    // The four refusals left both rows in place, and the edit that aimed at position 3 did not get
    // through to the table.
    EXPECT_EQ(rowCount("MANTABLE"), 2u);
    EXPECT_EQ(number("MANTABLE", r[1], "DOLJ"), 4);

    // An edit keeping its own pair, and a new pair, are saved; free units above the units
    // are cut to them.
    StaffUnit edited = s->unit(r[1]);
    edited.units = 4;
    edited.free = 5;
    EXPECT_TRUE(s->save('k', edited).saved);
    EXPECT_EQ(number("MANTABLE", r[1], "FREES"), 4);
    // In order: record 0 as the row does not exist yet, department 2, position 9, salary kind 1,
    // salary from 100 to 200, 1 unit, 1 free.
    StaffUnit fresh{0, 2, 9, 1, 100, 200, 1, 1};
    const payroll::UnitSaveResult saved = s->save('n', fresh);
    // An assertion, because the lines below look the row up by the record number that the save
    // returned.
    ASSERT_TRUE(saved.saved);
    EXPECT_EQ(number("MANTABLE", saved.recNo, "OKL2"), 200);
    EXPECT_EQ(number("MANTABLE", saved.recNo, "TTAR"), 1);
}

TEST_F(StaffTest, OnlyAUnitWithoutUnitsIsDeletedAfterTheQuestion)
{
    // Half a unit is enough to block the deletion; the rule wants exactly 0, not less than one.
    const auto r = addUnits({{1, 3, 0.5, 0}, {1, 4, 0, 0}});
    auto s = schedule();
    EXPECT_FALSE(s->remove(r[0]));
    EXPECT_EQ(errors(),
              std::vector<QString>{"Можно удалить запись в штатном расписании только в том случае, "
                                   "\nесли количество штатных единиц = 0"});
    // The same row is tried twice. After No it must still be there, which the later successful
    // deletion with Yes confirms.
    messenger.scriptAnswer(common::DialogResult::No);
    EXPECT_FALSE(s->remove(r[1]));
    messenger.scriptAnswer(common::DialogResult::Yes);
    EXPECT_TRUE(s->remove(r[1]));
    EXPECT_EQ(pairs(s->units()), (std::vector<std::pair<int, int>>{{1, 3}}));
}

// Another workstation holds MANTABLE's header lock and adds the pair while this one saves it:
// this one waits, then sees the pair taken.
TEST_F(StaffTest, TwoWorkstationsAddingOnePairWriteItOnce)
{
    auto s = schedule();
    Station station;
    // The lock has to be confirmed as held before the saving thread starts, or the save could
    // finish before the other station adds its row.
    ASSERT_EQ(station.ask("hold " + path("MANTABLE")), "held");
    // Far longer than the 300 ms pause below, so the save outlasts the other station's hold and
    // does not give up with a lock message, which would fail the check on the error text.
    env.settings().lockWaitMs = 10000;
    payroll::UnitSaveResult mine;
    // The save blocks while the header is locked, so it runs in its own thread and leaves this one
    // free to tell the station to append. The result goes to a local by reference and is read
    // after the join.
    std::thread saving([&] { mine = s->save('n', StaffUnit{0, 2, 5, 0, 0, 0, 1, 0}); });
    // Gives the save time to reach the lock. Should the thread be slower than that, it finds the
    // pair already added and is refused in the same way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(station.ask("append NC=2|DOLJ=5|KOLS=3").substr(0, 3), "ok ");
    saving.join();
    EXPECT_FALSE(mine.saved);
    EXPECT_EQ(errors(), std::vector<QString>{"Такая штатная единица уже есть!"});
    EXPECT_EQ(rowCount("MANTABLE"), 1u);
}

// The free units move by the same amount as the units and stop at 0. With 1 free of 2 going to 5
// the result is 1 + 3 = 4; with 1 free of 4 going to 0 it would be -3 and becomes 0.
TEST(StaffChange, FreeUnitsFollowTheUnits)
{
    const std::vector<std::tuple<double, double, double, double>> cases = {
        // free, old units, new units, free after
        {2, 4, 2, 0}, {4, 4, 2, 2}, {1, 2, 5, 4}, {0, 3, 3, 0}, {1, 4, 0, 0},
    };
    for (const auto &[free, oldUnits, newUnits, after] : cases)
        EXPECT_EQ(payroll::FreeAfterChange(free, oldUnits, newUnits), after)
            << free << " free of " << oldUnits << " to " << newUnits;
}

class StaffChangeTest : public StaffTest
{
protected:
    // Returns an opened but unsaved order. The units are set after openNew, so the caller's value
    // stands over anything the opening put there; the number and the unit come from the opening.
    std::unique_ptr<StaffChangeOrder> change(uint32_t unit, const QDate &date, double units)
    {
        auto o = std::make_unique<StaffChangeOrder>(dm);
        EXPECT_TRUE(o->openNew(unit, date));
        o->units = units;
        return o;
    }
};

TEST_F(StaffChangeTest, NewOrderStartsFromTheUnitAndIsNumberedInItsYear)
{
    // The next number follows the highest one among orders of the same kind: 4-Ш leads to 5-Ш, and
    // the 9-К of the other kind does not count.
    addOrders({{"ШТАТ", "4-Ш", QDate(2025, 3, 1)}, {"ПРИЕМ", "9-К", QDate(2025, 3, 1)}});
    const auto r = addUnits({{2, 5, 3, 1}});
    dm.AuthorName = QStringLiteral("supervisor");
    auto o = change(r[0], QDate(2025, 12, 3), 3);
    EXPECT_EQ(o->number, "5-Ш");
    EXPECT_EQ(o->units, 3);
    EXPECT_EQ(o->unit().department, 2);
    o->units = 4;
    o->comment = QStringLiteral("Расширение цеха");
    ASSERT_TRUE(o->save());
    const uint32_t k = o->recNo();
    EXPECT_EQ(field("KADRS", k, "ID"), "ШТАТ");
    EXPECT_EQ(field("KADRS", k, "NUMP"), "5-Ш");
    EXPECT_EQ(field("KADRS", k, "DATP"), "03.12.2025");
    EXPECT_EQ(number("KADRS", k, "NC1"), 2);
    EXPECT_EQ(number("KADRS", k, "DOLJ1"), 5);
    EXPECT_EQ(number("KADRS", k, "KOLS"), 4);
    EXPECT_EQ(field("KADRS", k, "MSG"), "Расширение цеха");
    EXPECT_EQ(field("KADRS", k, "AUTHOR"), "supervisor");
}

TEST_F(StaffChangeTest, TheNumberIsCountedInTheDatesYearAndUsedOnceThere)
{
    addOrders({{"ШТАТ", "1-Ш", QDate(2025, 3, 1)},
               {"ШТАТ", "1-Ш", QDate(2024, 5, 1)},
               {"ШТАТ", "2-Ш", QDate(2024, 6, 1)}});
    const auto r = addUnits({{2, 5, 3, 1}});
    // No order is dated 2026, so counting starts at 1 although earlier years have orders.
    auto o = change(r[0], QDate(2026, 1, 10), 4);
    EXPECT_EQ(o->number, "1-Ш");
    // The dates go back and forth between years on one unsaved order. 2025 holds 1-Ш, giving 2-Ш;
    // 2024 holds 1-Ш and 2-Ш, giving 3-Ш; returning to 2025 gives 2-Ш again, since a number merely
    // shown is not used up.
    const struct
    {
        QDate date;
        const char *number;
    } dates[] = {
        {QDate(2025, 12, 3), "2-Ш"},
        {QDate(2024, 12, 3), "3-Ш"},
        {QDate(2025, 12, 4), "2-Ш"},
    };
    for (const auto &d : dates) {
        o->setDate(d.date);
        EXPECT_EQ(o->number, d.number) << d.date.toString(Qt::ISODate).toStdString();
    }
    // A number typed by hand stays while the date stays in its year.
    o->number = QStringLiteral("1-Ш");
    o->setDate(QDate(2025, 12, 5));
    EXPECT_EQ(o->number, "1-Ш");

    // The year's own 1-Ш is there already: nothing is written.
    EXPECT_FALSE(o->save());
    EXPECT_EQ(errors(), std::vector<QString>{"Приказ № 1-Ш за 2025 год уже есть!"});
    EXPECT_EQ(rowCount("KADRS"), 3u);
    EXPECT_EQ(number("MANTABLE", r[0], "KOLS"), 3);

    // The refused order stays usable: correcting the number on the same object is enough to save
    // it.
    o->number = QStringLiteral("2-Ш");
    ASSERT_TRUE(o->save());
    EXPECT_EQ(field("KADRS", o->recNo(), "NUMP"), "2-Ш");
    EXPECT_EQ(number("MANTABLE", r[0], "KOLS"), 4);
    // Saved again, the order does not collide with itself.
    o->comment = QStringLiteral("Исправлено");
    EXPECT_TRUE(o->save());
    EXPECT_EQ(rowCount("KADRS"), 4u);
}

TEST_F(StaffChangeTest, OnlyOrdersOfThePayMonthOnChangeTheUnit)
{
    struct Case
    {
        QDate date;
        double units, free, newUnits;
        double unitsAfter, freeAfter;
    };
    // The first day of the month already counts. On 20 December, 2 units with 1 free going to 5
    // give 1 + 3 = 4 free. The November order is saved as well but leaves its unit at 4 and 2.
    const std::vector<Case> cases = {
        {QDate(2025, 12, 1), 4, 2, 2, 2, 0},
        {QDate(2025, 12, 1), 4, 4, 2, 2, 2},
        {QDate(2025, 12, 20), 2, 1, 5, 5, 4},
        {QDate(2025, 11, 30), 4, 2, 2, 4, 2}, // before the pay month: no change
    };
    for (const Case &c : cases) {
        // Department and position are made from the case: 4 units with 2 free give 40 and 21. The
        // first and last cases share that pair, so the checks read the row by its record number.
        const auto r = addUnits({{int(c.units * 10), int(c.free * 10) + 1, c.units, c.free}});
        ASSERT_TRUE(change(r[0], c.date, c.newUnits)->save());
        EXPECT_EQ(number("MANTABLE", r[0], "KOLS"), c.unitsAfter)
            << c.date.toString().toStdString();
        EXPECT_EQ(number("MANTABLE", r[0], "FREES"), c.freeAfter)
            << c.date.toString().toStdString();
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(StaffChangeTest, OrderForAUnitDeletedMeanwhileIsSavedAndChangesNoUnit)
{
    // The first unit has 0 units so that the schedule lets it be deleted; the second is there to
    // show that the save does not fall onto a neighbouring row.
    const auto r = addUnits({{1, 3, 0, 0}, {1, 4, 2, 2}});
    auto o = change(r[0], QDate(2025, 12, 2), 3);
    messenger.scriptAnswer(common::DialogResult::Yes);
    ASSERT_TRUE(schedule()->remove(r[0]));
    ASSERT_TRUE(o->save());
    EXPECT_EQ(field("KADRS", o->recNo(), "ID"), "ШТАТ");
    EXPECT_EQ(number("MANTABLE", r[1], "KOLS"), 2);
}

TEST_F(StaffChangeTest, ExistingOrderOpensOnItselfAndSavingRewritesIt)
{
    const auto r = addUnits({{1, 3, 4, 2}, {2, 5, 1, 0}});
    // Going from 4 units to 3 takes one of the 2 free units, which leaves 1.
    auto first = change(r[0], QDate(2025, 12, 2), 3);
    ASSERT_TRUE(first->save());
    EXPECT_EQ(number("MANTABLE", r[0], "FREES"), 1);
    const uint32_t k = first->recNo();

    StaffChangeOrder again(dm);
    // The KADRS row's number is no staff unit's: the order is found as itself.
    ASSERT_TRUE(again.openOrder(k));
    EXPECT_EQ(again.unit().recNo, r[0]);
    EXPECT_EQ(again.unit().department, 1);
    EXPECT_EQ(again.units, 3);
    EXPECT_EQ(again.number, first->number);
    // The second save counts from what the unit holds now, not from what it held before the order:
    // 3 units with 1 free going to 4 give 2 free.
    again.units = 4;
    again.comment = QStringLiteral("Исправлено");
    ASSERT_TRUE(again.save());
    EXPECT_EQ(again.recNo(), k);
    EXPECT_EQ(rowCount("KADRS"), 1u);
    EXPECT_EQ(number("KADRS", k, "KOLS"), 4);
    EXPECT_EQ(field("KADRS", k, "MSG"), "Исправлено");
    EXPECT_EQ(number("MANTABLE", r[0], "KOLS"), 4);
    EXPECT_EQ(number("MANTABLE", r[0], "FREES"), 2);
    EXPECT_EQ(number("MANTABLE", r[1], "KOLS"), 1);

    // Another kind of order is not opened as a staff change.
    const auto other = addOrders({{"ПРИЕМ", "1-К", QDate(2025, 12, 1)}});
    EXPECT_FALSE(StaffChangeOrder(dm).openOrder(other[0]));
}

TEST_F(StaffChangeTest, UnitHeldByAnotherWorkstationRefusesTheSaveWithNothingWritten)
{
    const auto r = addUnits({{1, 3, 4, 2}});
    auto o = change(r[0], QDate(2025, 12, 2), 2);
    Station station;
    // The other station locks just this unit's record and keeps it until the test ends. The
    // order's row and the unit's change belong together, so a unit that cannot be locked must
    // leave KADRS without a row too.
    ASSERT_EQ(station.ask("lock " + path("MANTABLE") + " " + std::to_string(r[0])), "ok");
    EXPECT_FALSE(o->save());
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(rowCount("KADRS"), 0u);
    EXPECT_EQ(number("MANTABLE", r[0], "KOLS"), 4);
}

TEST_F(StaffChangeTest, PrintingAndTheStaffForm)
{
    gui::Services services;
    // Puts recorders in place of the real services, so a print shows up in calls and no report is
    // run.
    recordServices(services);
    forgetReport("ШТАТ");
    const auto r = addUnits({{1, 3, 4, 2}});
    auto o = change(r[0], QDate(2025, 12, 2), 4);
    ASSERT_TRUE(o->save());
    EXPECT_FALSE(o->print(services));
    EXPECT_EQ(errors(), std::vector<QString>{"Не нахожу отчет \"ШТАТ\""});
    const uint32_t report = addReport("ШТАТ");
    EXPECT_TRUE(o->print(services));
    // One entry after two attempts: the first print, made while the report was missing, never
    // reached the services.
    EXPECT_EQ(calls.printed, std::vector<int>{int(report)});
    EXPECT_EQ(calls.kadrsAtPrint, std::vector<uint32_t>{o->recNo()});
}

} // namespace
} // namespace orderstest
