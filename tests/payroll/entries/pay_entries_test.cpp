// One employee's pay-month entries headless: what a save writes and the recalculation that
// follows, the rows of the main calculation, the entry's defaults, the employee the window
// keeps, and failures that must lose nothing.
#include "entries_fixture.h"

#include "data/lookups.h"
#include "data/record_services.h"
#include "data/run_lock.h"
#include "payroll/entries/entry_rules.h"

namespace entriestest {
namespace {

using payroll::EntryFields;
using payroll::PayEntries;

// Drives PayEntries without a window: open an employee, start a new entry, copy or correction,
// save or remove, then ask for the totals, and compare the tables, marks and messages afterwards.
// A written save leaves the employee's mark at "F"; the totals run the calculation that brings it
// back to "T", unless a run holds the lock or he is not calculated. Most tests lean on the same
// people: employee 1 has three rows (110 of the main calculation, 130 under NP 99998, 555 entered
// by hand), 2 is not calculated, and 12 has neither rows nor a cost code.
EntryFields bonus(const char *vop = "120", double amount = 500)
{
    EntryFields f;
    f.days = QStringLiteral("3");
    f.hours = 24.5;
    f.amount = amount;
    f.vop = QString::fromLatin1(vop);
    f.costCode = QStringLiteral("Z9");
    f.statementKind = QStringLiteral("Касса");
    f.documentNumber = QStringLiteral("7");
    f.documentDate = QDate(2025, 3, 15);
    return f;
}

TEST(PayEntries, SaveWritesTheRowAndTheTotalsRecalculateTheEmployee)
{
    Session s;
    s.open(1);
    ASSERT_EQ(s.entries->rowCount(), 3);
    s.entries->startNew();
    ASSERT_EQ(s.entries->save(bonus(), {}), PayEntries::Saved::Written) << s.lastMessage();
    // The mark has to drop with the save itself, before the totals are asked for; otherwise an
    // interrupted session would leave changed rows under a mark that says calculated.
    EXPECT_EQ(s.calculatedMark(1), "F");

    const auto written = rowsWhere(s.rowsOfEmployee(1), {{"VOP", "120"}});
    ASSERT_EQ(written.size(), 1u);
    const TableRow &r = written[0];
    // NP 0 marks a row entered by hand. The name, NC and the author are not among the typed
    // fields, so the save has to supply them.
    const std::map<std::string, std::string> expected = {{"TN", "1"},
                                                         {"FIO", "Антонов Андрей Ильич"},
                                                         {"NC", "5"},
                                                         {"NP", "0"},
                                                         {"DEN", "3"},
                                                         {"CHAS", "24.50"},
                                                         {"SM", "500.00"},
                                                         {"ZT", "Z9"},
                                                         {"IDDOC", "Касса"},
                                                         {"NUMDOC", "7"},
                                                         {"DATDOC", "15.03.2025"},
                                                         {"AUTHOR", "Тест"},
                                                         {"LABEL", ""}};
    for (const auto &[field, value] : expected)
        EXPECT_EQ(r.at(field), value) << field;
    EXPECT_EQ(QString::fromStdString(r.at("DATTIME")), data::StampText(s.dm().CalcStamp));
    EXPECT_EQ(s.entries->lastVop(), QStringLiteral("120"));

    // The totals run the main calculation: its rows are written anew and he is calculated.
    const PayEntries::Totals t = s.entries->totals();
    EXPECT_TRUE(t.calculated);
    EXPECT_EQ(s.calculatedMark(1), "T");
    const auto mainRows = rowsWhere(s.rowsOfEmployee(1), {{"NP", "99999"}});
    // The main calculation had one row before, 110; now it has that and the tax, 302. The changed
    // stamp proves 110 was written anew, which its unchanged amount could not show.
    ASSERT_EQ(mainRows.size(), 2u);
    for (const TableRow &m : mainRows)
        EXPECT_NE(m.at("DATTIME"), "01.03.2025 10:00:00");
    // Accruals 1000 (110) + 150 (130) + 500 (120); deductions 55 (555, which SPRVOP lacks) and
    // the tax the calculation wrote.
    const double tax = std::stod(rowsWhere(mainRows, {{"VOP", "302"}}).at(0).at("SM"));
    EXPECT_GT(tax, 0);
    // The figures are whole kopecks: 1650.00 is 165000. The tax is read back from its row and
    // rounded to kopecks, so the check does not depend on how the tax is worked out.
    EXPECT_EQ(t.figures.accrued, 165000);
    EXPECT_EQ(t.figures.deducted, 5000 + std::llround(tax * 100));
    EXPECT_EQ(t.figures.toPay, 165000 - t.figures.deducted);
    EXPECT_EQ(t.heading.name, QStringLiteral("Антонов Андрей Ильич"));
    EXPECT_EQ(t.heading.department, QStringLiteral("Бухгалтерия"));
    EXPECT_EQ(t.caption, QStringLiteral("Начисления расчетного месяца: Антонов Андрей Ильич"));
    EXPECT_TRUE(t.counted);
    // The three rows he had, the bonus 120 and the tax 302: the entries object has picked up the
    // rows the calculation wrote.
    EXPECT_EQ(s.entries->rowCount(), 5);
}

TEST(PayEntries, MainCalculationRowsAreCopiedButNeverCorrectedOrDeleted)
{
    Session s;
    s.open(1);
    s.entries->setCurrentRow(s.rowWith(99999, 110));
    EXPECT_FALSE(s.entries->startEdit({}));
    EXPECT_EQ(s.entries->editMode(), PayEntries::NoEntry);
    EXPECT_FALSE(s.entries->removeCurrent({}));
    // One message for each refusal, in the order of the calls: the correction gives text 2, the
    // delete text 1.
    ASSERT_EQ(s.errors().size(), 2u);
    EXPECT_EQ(s.errors()[0], data::RetMsg(2));
    EXPECT_EQ(s.errors()[1], data::RetMsg(1));
    EXPECT_EQ(s.calculatedMark(1), "T"); // nothing changed

    // A copy takes its values from the current row but is saved as a hand-entered one. So type 110
    // ends up twice, with NP 0 and with 99999, and the source row stays as it was.
    EntryFields copy;
    ASSERT_TRUE(s.entries->startCopy(copy));
    EXPECT_EQ(copy.vop, QStringLiteral("110"));
    EXPECT_EQ(copy.amount, 1000);
    ASSERT_EQ(s.entries->save(copy, {}), PayEntries::Saved::Written);
    EXPECT_EQ(rowsWhere(s.rowsOfEmployee(1), {{"VOP", "110"}, {"NP", "0"}}).size(), 1u);
    EXPECT_EQ(rowsWhere(s.rowsOfEmployee(1), {{"VOP", "110"}, {"NP", "99999"}}).size(), 1u);
}

TEST(PayEntries, OtherAlgorithmsAndManualRowsAreCorrectedAndDeleted)
{
    Session s;
    s.open(1);
    // A correction keeps the row's NP.
    s.entries->setCurrentRow(s.rowWith(99998, 130));
    ASSERT_TRUE(s.entries->startEdit({}));
    EXPECT_EQ(PayEntries::heading(s.entries->editMode()),
              QStringLiteral("Редактирование текущего документа"));
    ASSERT_EQ(s.entries->save(bonus("130", 175), {}), PayEntries::Saved::Written);
    const auto corrected = rowsWhere(s.rowsOfEmployee(1), {{"VOP", "130"}});
    // Exactly one 130 row shows that the correction rewrote the record in place and did not append
    // a second one.
    ASSERT_EQ(corrected.size(), 1u);
    EXPECT_EQ(corrected[0].at("NP"), "99998");
    EXPECT_EQ(corrected[0].at("SM"), "175.00");

    // A delete asks first; "Нет" keeps the row.
    s.calc.reset(); // the marks below are the delete's own
    s.entries = std::make_unique<PayEntries>(s.dm(), s.messenger, nullptr);
    s.open(1);
    // The correction above left the mark at "F". It is set back to "T" here, on the record SPRRAB
    // is first moved to, so that the "F" after the delete can only come from the delete.
    data::FindSR(s.dm(), 1);
    data::CheckPer(s.dm(), s.dm().TableSR, true);
    s.entries->setCurrentRow(s.rowWith(0, 555));
    // The answer has to be scripted before the call, because the question is asked inside
    // removeCurrent. After "No" both the row and the mark must be untouched.
    s.messenger.scriptAnswer(common::DialogResult::No);
    EXPECT_FALSE(s.entries->removeCurrent({}));
    EXPECT_EQ(s.messenger.messages.back().text,
              QStringLiteral("Документ \"ВОП=555, нет в справочнике\"\n на сумму 50.00 руб. "
                             "будет удален !!!\nПодтвердите удаление документа !"));
    EXPECT_EQ(rowsWhere(s.rowsOfEmployee(1), {{"VOP", "555"}}).size(), 1u);
    EXPECT_EQ(s.calculatedMark(1), "T");
    s.messenger.scriptAnswer(common::DialogResult::Yes);
    EXPECT_TRUE(s.entries->removeCurrent({}));
    EXPECT_TRUE(rowsWhere(s.rowsOfEmployee(1), {{"VOP", "555"}}).empty());
    EXPECT_EQ(s.calculatedMark(1), "F");
    EXPECT_EQ(s.entries->rowCount(), 2);
}

TEST(PayEntries, ANewEntryStartsWithTheLastTypeAndItsCostCode)
{
    Session s;
    s.open(1);
    EntryFields first = s.entries->startNew();
    EXPECT_TRUE(first.vop.isEmpty());
    EXPECT_EQ(first.costCode, QStringLiteral("E1")); // the employee's
    // The type is saved with a leading space, yet the next entry offers "120" without it. The cost
    // code offered is the type's Z120, not the Z9 saved with this row.
    ASSERT_EQ(s.entries->save(bonus(" 120"), {}), PayEntries::Saved::Written);
    EntryFields next = s.entries->startNew();
    EXPECT_EQ(next.vop, QStringLiteral("120"));
    EXPECT_EQ(next.costCode, QStringLiteral("Z120")); // the type's before the employee's
    EXPECT_EQ(next.amount, 0);

    // Employee 12 has no cost code: the new entry keeps an empty one even for type 120; leaving
    // the type field takes the type's.
    ASSERT_EQ(s.entries->selectEmployee(QStringLiteral("12"), true), PayEntries::Selected::Found);
    // The last type outlives the change of employee, so a series of entries of one type can go on
    // from person to person.
    EntryFields his = s.entries->startNew();
    EXPECT_EQ(his.vop, QStringLiteral("120"));
    EXPECT_TRUE(his.costCode.isEmpty());
    EXPECT_EQ(payroll::VopCostCode(s.dm(), his.vop), QStringLiteral("Z120"));
}

TEST(PayEntries, TheTypeIsCheckedOnEverySave)
{
    Session s;
    s.open(1);
    // Empty, blank, zero and a type missing from SPRVOP are all refused. 555 is the telling case:
    // one of his stored rows has it, but that does not make it valid for a new entry.
    for (const char *vop : {"", "  ", "555", "0"}) {
        SCOPED_TRACE(vop);
        // Cleared for each case, so the message checked below cannot be left over from the one
        // before.
        s.messenger.messages.clear();
        s.entries->startNew();
        EXPECT_EQ(s.entries->save(bonus(vop), {}), PayEntries::Saved::Refused);
        EXPECT_EQ(s.lastMessage(), "Не выбран вид оплаты");
        EXPECT_EQ(s.entries->editMode(), PayEntries::New); // the entry stays as typed
    }
    EXPECT_EQ(s.rowsOfEmployee(1).size(), 3u);
    EXPECT_EQ(s.calculatedMark(1), "T");

    const payroll::VopCheck known = payroll::CheckVop(s.dm(), QStringLiteral("120"));
    EXPECT_TRUE(known.known);
    EXPECT_EQ(known.name, QStringLiteral("Премия"));
    const payroll::VopCheck missing = payroll::CheckVop(s.dm(), QStringLiteral("555"));
    EXPECT_FALSE(missing.known);
    EXPECT_TRUE(missing.name.isEmpty());
}

TEST(PayEntries, EveryTypedPrefixThatIsANumberSwitchesTheEmployee)
{
    Session s;
    // Starts on employee 2, so that typing "1" is a real switch. The number 12 is reached through
    // 1, and both steps must load their own rows. The second argument tells a finished number
    // (true) from one still being typed (false); only the finished one reports that nobody was
    // found.
    s.open(2);
    EXPECT_EQ(s.entries->selectEmployee(QStringLiteral("1"), false), PayEntries::Selected::Found);
    EXPECT_EQ(s.entries->employee(), 1);
    EXPECT_EQ(s.entries->rowCount(), 3);
    EXPECT_EQ(s.entries->selectEmployee(QStringLiteral("12"), false), PayEntries::Selected::Found);
    EXPECT_EQ(s.entries->employee(), 12);
    EXPECT_EQ(s.entries->rowCount(), 0);
    // Without rows there is nothing to correct, copy or delete, and nothing is said.
    payroll::EntryFields none;
    EXPECT_FALSE(s.entries->startEdit({}));
    EXPECT_FALSE(s.entries->startCopy(none));
    EXPECT_FALSE(s.entries->removeCurrent({}));
    EXPECT_EQ(s.entries->editMode(), PayEntries::NoEntry);
    // A number nobody has changes nothing, says nothing while typing and leaves SPRRAB on him.
    EXPECT_EQ(s.entries->selectEmployee(QStringLiteral("123"), false),
              PayEntries::Selected::NotFound);
    EXPECT_TRUE(s.messenger.messages.empty());
    EXPECT_EQ(s.entries->employee(), 12);
    EXPECT_EQ(data::pFio(s.dm(), 0), QStringLiteral("Волков Глеб Ильич"));
    EXPECT_EQ(s.entries->selectEmployee(QStringLiteral("123"), true),
              PayEntries::Selected::NotFound);
    EXPECT_EQ(s.lastMessage(), "Не найден табельный номер 123");
    // An empty field is a result of its own, not a number that was not found, even when the input
    // is finished.
    EXPECT_EQ(s.entries->selectEmployee(QString(), true), PayEntries::Selected::Empty);
}

TEST(PayEntries, AnEmployeeWhoIsNotCalculatedOnlyLosesHisMainCalculationRows)
{
    Session s;
    s.open(2);
    s.entries->startNew();
    ASSERT_EQ(s.entries->save(bonus(), {}), PayEntries::Saved::Written);
    const PayEntries::Totals t = s.entries->totals();
    EXPECT_FALSE(t.counted);
    EXPECT_TRUE(rowsWhere(s.rowsOfEmployee(2), {{"NP", "99999"}}).empty());
    // The bonus is the one row left: no main calculation rows remain and none are written. The
    // totals still add up what is stored, 500.00 as 50000, while his mark stays at "F".
    EXPECT_EQ(s.rowsOfEmployee(2).size(), 1u);
    EXPECT_EQ(s.calculatedMark(2), "F");
    EXPECT_EQ(t.figures.accrued, 50000);
    EXPECT_EQ(t.figures.toPay, 50000);
    // Employee 1 was not touched.
    EXPECT_EQ(s.rowsOfEmployee(1).size(), 3u);
}

TEST(PayEntries, TheRowCarriesTheWindowsEmployeeWhereverSprrabStands)
{
    const struct
    {
        const char *what;
        qint64 elsewhere; // where another window left SPRRAB; 999: past the end
    } cases[] = {{"on another employee", 12}, {"past the end", 999}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.open(1);
        s.entries->startNew();
        // Moved after the entry has started and before it is saved, so the save has to find the
        // window's employee itself. If it used the record SPRRAB stands on, the name and the mark
        // would belong to 12, or to nobody.
        data::FindSR(s.dm(), c.elsewhere);
        ASSERT_EQ(s.entries->save(bonus(), {}), PayEntries::Saved::Written);
        const auto written = rowsWhere(s.rowsOfEmployee(1), {{"VOP", "120"}});
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].at("FIO"), "Антонов Андрей Ильич");
        EXPECT_EQ(s.calculatedMark(1), "F");
        EXPECT_EQ(s.calculatedMark(12), "T");
        // Moved away once more, because the totals must find him on their own too and not rely on
        // where the save left the table.
        data::FindSR(s.dm(), c.elsewhere);
        s.entries->totals();
        EXPECT_EQ(s.calculatedMark(1), "T");
    }
}

TEST(PayEntries, AnEmployeeWhoWasDeletedGetsNoRows)
{
    Session s;
    s.open(1);
    s.entries->startNew();
    // remove() acts on the record the table stands on, so he has to be found first. He goes after
    // the entry was started, which is why the save must look for him again and refuse, leaving the
    // three stored rows alone.
    ASSERT_TRUE(data::FindSR(s.dm(), 1));
    s.dm().TableSR->remove();
    EXPECT_EQ(s.entries->save(bonus(), {}), PayEntries::Saved::Refused);
    EXPECT_EQ(s.lastMessage(), "Не найден табельный номер 1");
    EXPECT_EQ(s.rowsOfEmployee(1).size(), 3u);
}

TEST(PayEntries, ARowLockedByAnotherWorkstationLosesNothing)
{
    Session s;
    s.open(1);
    const int row = s.rowWith(99998, 130);
    s.entries->setCurrentRow(row);
    const uint32_t recNo = s.entries->currentRecNo();
    // Holds the lock on this one record of ZARVX for the rest of the test, so both the save and
    // the delete below run into it.
    datatest::Holder other(s.file("DBF/ZARVX.DBF"), false, recNo);
    ASSERT_TRUE(other.holding());

    ASSERT_TRUE(s.entries->startEdit({}));
    // Failed means the write did not go through, unlike Refused, where the entry itself is not
    // accepted. The stored 150.00 and the mark "T" must both survive: a mark dropped before a
    // failed write would report a change that never happened.
    EXPECT_EQ(s.entries->save(bonus("130", 999), {}), PayEntries::Saved::Failed);
    EXPECT_FALSE(s.errors().empty());
    EXPECT_EQ(s.entries->editMode(), PayEntries::Correction); // the entry stays as typed
    EXPECT_EQ(rowsWhere(s.rowsOfEmployee(1), {{"VOP", "130"}}).at(0).at("SM"), "150.00");
    EXPECT_EQ(s.calculatedMark(1), "T");

    // The answer is Yes, so the delete gets past its question and it is the lock that stops it.
    s.messenger.scriptAnswer(common::DialogResult::Yes);
    EXPECT_FALSE(s.entries->removeCurrent({}));
    EXPECT_EQ(rowsWhere(s.rowsOfEmployee(1), {{"VOP", "130"}}).size(), 1u);
    EXPECT_EQ(s.calculatedMark(1), "T");
}

TEST(PayEntries, ASaveWhileARunHoldsTheLockLeavesHimMarked)
{
    Session s;
    s.open(1);
    s.entries->startNew();
    // The lock is taken before the save to show that a save does not need it; only the
    // recalculation inside totals() does, and it gives up with a warning.
    data::RunLock run(QStringLiteral("отчет"));
    ASSERT_TRUE(run.owned());
    ASSERT_EQ(s.entries->save(bonus(), {}), PayEntries::Saved::Written);
    const PayEntries::Totals t = s.entries->totals();
    EXPECT_FALSE(t.calculated);
    EXPECT_EQ(s.messenger.texts(common::MessageKind::Warning),
              std::vector<QString>{data::RunLock::BusyMessage()});
    EXPECT_EQ(s.calculatedMark(1), "F");
    EXPECT_EQ(t.figures.accrued, 165000); // the stored rows: the old 110, 130 and the new 120
    run.release();
    // The mark stayed at "F" while the lock was held, so asking for the totals again is enough to
    // make up the missed calculation.
    s.entries->totals();
    EXPECT_EQ(s.calculatedMark(1), "T");
}

// The calculation writes an employee's rows around the one he stands on: the window stays on
// that row (his advance, alone before the calculation), not on the place it had.
TEST(PayEntries, TheCurrentRowFollowsItsRecordWhenTheCalculationAddsRows)
{
    Session s(demoBase());
    s.open(1005);
    ASSERT_EQ(s.calculatedMark(1005), "F");
    ASSERT_EQ(s.entries->rowCount(), 1);
    // Remembered by record number, since the row's place in the list may shift when the
    // calculation adds rows around it.
    const uint32_t advance = s.entries->currentRecNo();
    s.entries->totals();
    EXPECT_EQ(s.calculatedMark(1005), "T");
    EXPECT_GT(s.entries->rowCount(), 1);
    EXPECT_EQ(s.entries->currentRecNo(), advance);
    EXPECT_EQ(s.entries->readRow(advance).fields.vop, QStringLiteral("310"));
}

// The demonstration base: employee 1003's December as base/demo/EXPECTED.md works it out, and
// a bonus entered by hand recalculated into it.
TEST(PayEntries, DemoEmployeeWithAHandEnteredBonus)
{
    Session s(demoBase());
    s.open(1003);
    PayEntries::Totals t = s.entries->totals();
    EXPECT_EQ(payroll::TotalsFigure(t.figures.accrued), QStringLiteral("40 000.00"));
    EXPECT_EQ(payroll::TotalsFigure(t.figures.deducted), QStringLiteral("21 200.00"));
    EXPECT_EQ(payroll::TotalsFigure(t.figures.toPay), QStringLiteral("18 800.00"));

    s.entries->startNew();
    ASSERT_EQ(s.entries->save(bonus("120", 10000), {}), PayEntries::Saved::Written);
    EXPECT_EQ(s.calculatedMark(1003), "F");
    // The bonus of 10 000 raises accruals from 40 000 to 50 000 and deductions by 1 300, from 21
    // 200 to 22 500. That leaves 27 500 to pay, 8 700 more than before, and no debt.
    t = s.entries->totals();
    EXPECT_EQ(s.calculatedMark(1003), "T");
    EXPECT_EQ(payroll::TotalsFigure(t.figures.accrued), QStringLiteral("50 000.00"));
    EXPECT_EQ(payroll::TotalsFigure(t.figures.deducted), QStringLiteral("22 500.00"));
    EXPECT_EQ(payroll::TotalsFigure(t.figures.toPay), QStringLiteral("27 500.00"));
    EXPECT_TRUE(t.figures.debt == 0);
}

} // namespace
} // namespace entriestest
