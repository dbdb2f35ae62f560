// The employee archive headless: the month list with its columns and totals, adding a month
// (the year and pay-month refusals, a month twice, a copy that carries every field and its own
// memo text), the delete rules of a month and of its rows, and the demonstration base's
// archive.
#include "archive_fixture.h"

#include "payroll/closing/closing_tables.h"
#include "payroll/entries/pay_totals.h"
#include "payroll/history/archive_month_add.h"
#include "payroll/history/archive_month_rows.h"
#include "payroll/history/employee_archive.h"
#include "richtext/document.h"

#include <QTextDocument>

namespace archivetest {
namespace {

using common::DialogResult;
using payroll::ArchiveMonthAdd;
using payroll::ArchiveMonthRows;
using payroll::EmployeeArchive;

// Keeps the column order, so comparing the result checks both which columns are shown and their
// sequence.
std::vector<QString> titles(const std::vector<payroll::EntryColumn> &columns)
{
    std::vector<QString> out;
    for (const auto &c : columns)
        out.push_back(c.title);
    return out;
}

TEST(EmployeeArchive, ListsHisMonthsWithTheConfiguredColumnsAndTheLastCurrent)
{
    entriestest::Session s(archiveBase());
    EmployeeArchive archive(s.dm(), s.messenger);
    ASSERT_TRUE(archive.open(QStringLiteral("1")));
    EXPECT_EQ(archive.caption(), QStringLiteral("Архив данных: Антонов Андрей Ильич"));
    // "Дата", then the employee fields copied into the archive and shown there, in field order.
    const std::vector<QString> expected = {
        QStringLiteral("Дата"),    QStringLiteral("Подразделение"), QStringLiteral("Должность"),
        QStringLiteral("Оклад"),   QStringLiteral("Дней"),          QStringLiteral("Часов"),
        QStringLiteral("Премия%"), QStringLiteral("Детей")};
    EXPECT_EQ(titles(archive.columns()), expected);
    // The width of a title is in pixels or in letters, and the pixels flag says which: the date
    // column is 50 pixels, while a configured column such as the salary is 12 letters.
    EXPECT_EQ(archive.columns()[0].titleSpi, 50);
    EXPECT_TRUE(archive.columns()[0].pixels);
    EXPECT_EQ(archive.columns()[3].titleSpi, 12); // TITLE_LEN in letters
    EXPECT_FALSE(archive.columns()[3].pixels);

    ASSERT_EQ(archive.rowCount(), 2);
    // Rows run from the oldest month to the newest, so the last one, index 1, is January 2025 and
    // October 2024 is row 0.
    EXPECT_EQ(archive.currentRow(), 1);
    EXPECT_EQ(archive.currentMonth(), QStringLiteral("202501"));

    // The model turns stored values into display text: MES 202410 becomes "2024.10" and a salary
    // stored as 1000 gets two decimals.
    payroll::EntriesModel model(s.dm(), archive, archive.columns());
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("2024.10"));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("2025.01"));
    EXPECT_EQ(model.data(model.index(1, 3), Qt::DisplayRole).toString(), QStringLiteral("1000.00"));
    // A department is shown by its name, a month without one shows none.
    EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(),
              QStringLiteral("Бухгалтерия"));
    // The fixture's October row sets no NC, whereas January has NC 5, shown as a name in the check
    // before.
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QString());
    // This setting marks the column as one that shows a name from a reference book in place of the
    // stored code.
    EXPECT_EQ(archive.columns()[1].display, payroll::EntryColumn::Display::BookName);
}

TEST(EmployeeArchive, TotalsTheCurrentMonthAndShowNothingWithoutMonths)
{
    entriestest::Session s(archiveBase());
    EmployeeArchive archive(s.dm(), s.messenger);
    ASSERT_TRUE(archive.open(QStringLiteral("1")));
    const payroll::ArchiveTotals t = archive.totals();
    ASSERT_TRUE(t.shown);
    EXPECT_EQ(t.heading.monthText, QStringLiteral("Январь 2025 года"));
    // The fixture's January row sets no patronymic, so the full name in the heading can't come
    // from that archive row alone.
    EXPECT_EQ(t.heading.name, QStringLiteral("Антонов Андрей Ильич"));
    EXPECT_EQ(t.heading.department, QStringLiteral("Бухгалтерия"));
    // In kopecks: saldo 1000 - 300, accrued 5000, deducted 650 + 300, to pay 1000 + 5000 - 950,
    // and no debt.
    EXPECT_EQ(t.figures, (payroll::PayTotals{70000, 500000, 95000, 505000, 0}));

    // October: the one row's type is missing from SPRVOP, so it counts as a deduction.
    archive.setCurrentRow(0);
    // The single row of 50.00 is deducted with nothing accrued against it, so the same 5000
    // kopecks appear again as debt.
    EXPECT_EQ(archive.totals().figures, (payroll::PayTotals{0, 0, 5000, 0, 5000}));

    // Another employee without months: nothing to total, no current month.
    EXPECT_EQ(archive.selectEmployee(QStringLiteral("12")), payroll::PayEntries::Selected::Found);
    // Being found and having months are separate: employee 12 is in the directory, so selecting
    // him succeeds and leaves an empty list. Record number 0 then means there is no current month,
    // and the totals and the deletion must both cope with that.
    EXPECT_EQ(archive.rowCount(), 0);
    EXPECT_EQ(archive.currentRecNo(), 0u);
    EXPECT_FALSE(archive.totals().shown);
    EXPECT_FALSE(archive.deleteMonth({}));

    // A number the directory lacks keeps the list where it was.
    EXPECT_EQ(archive.selectEmployee(QStringLiteral("77")),
              payroll::PayEntries::Selected::NotFound);
    EXPECT_EQ(errors(s.messenger).back(), QStringLiteral("Не найден табельный номер 77"));
    // The failed selection must not change the employee either, so he is still 12 from the call
    // before and not 77.
    EXPECT_EQ(archive.employee(), 12);
}

TEST(ArchiveMonthAdd, TakesOnlyAFourDigitYearAndAMonthBeforeThePayMonth)
{
    const QString badYear = QStringLiteral("Год задан неверно!!!");
    const QString notBefore =
        QStringLiteral("Архив можно вносить только за дату,\nпредшествующую текущей расчетной "
                       "дате!!!");
    // The pay month is March 2025, so February is the latest month accepted in that year, and
    // March itself is refused. A year after the pay year, such as 2026, is reported as a wrong
    // year and not as a late month. Spaces around the year are accepted.
    const struct
    {
        const char *year;
        int month;
        QString refusal; // empty: added
    } cases[] = {
        {"2025", 2, {}},       {"2025", 3, notBefore}, {"2025", 4, notBefore}, {"2024", 12, {}},
        {"20245", 1, badYear}, {"99", 1, badYear},     {"abcd", 1, badYear},   {"2026", 1, badYear},
        {"1899", 5, badYear},  {" 2024 ", 11, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.year) + "/" + std::to_string(c.month));
        // Session and window logic are made anew for each case, so the error list compared below
        // holds only the messages of this one.
        entriestest::Session s(archiveBase());
        ArchiveMonthAdd add(s.dm(), s.messenger);
        // The arguments are the employee, the record to copy from and the mode. Mode 'n' makes an
        // empty month and has no source record, hence the 0; the copy test passes a real record
        // with 'c'.
        ASSERT_TRUE(add.open(1, 0, QLatin1Char('n')));
        // The form starts at the pay month, which save() refuses, so the month has to be changed
        // before anything can be added.
        EXPECT_EQ(add.startYear(), 2025);
        EXPECT_EQ(add.startMonth(), 3);
        const auto before = rowsOf(s.path(), "DBF/ARCHIV");
        const uint32_t added = add.save(QString::fromLatin1(c.year), c.month);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(added, 0u);
            // Compares the whole list, so a refusal must give exactly one message. The table and
            // NewArchivRecNo must also be as they were before.
            EXPECT_EQ(errors(s.messenger), std::vector<QString>{c.refusal});
            EXPECT_EQ(rowsOf(s.path(), "DBF/ARCHIV"), before);
            EXPECT_EQ(s.dm().NewArchivRecNo, 0);
            continue;
        }
        // The failure text takes the last error only if there is one, as back() on an empty vector
        // is undefined.
        ASSERT_NE(added, 0u) << (errors(s.messenger).empty()
                                     ? std::string()
                                     : errors(s.messenger).back().toStdString());
        // The new record number is both returned and left in the data module, where the archive
        // window can pick it up to make the new month current.
        EXPECT_EQ(s.dm().NewArchivRecNo, int(added));
        // Record numbers start at 1 and the vector at 0, hence the minus one.
        const TableRow row = rowsOf(s.path(), "DBF/ARCHIV").at(added - 1);
        // Rebuilds the key as the trimmed year and a two-digit month: " 2024 " with 11 gives
        // "202411", and "2025" with 2 gives "202502".
        const std::string mes = QStringLiteral("%1%2")
                                    .arg(QString::fromLatin1(c.year).trimmed())
                                    .arg(c.month, 2, 10, QLatin1Char('0'))
                                    .toStdString();
        EXPECT_EQ(row.at("MES"), mes);
        EXPECT_EQ(row.at("TN"), "1");
        // Even an empty month carries the employee's name, which save() fills in although no
        // source record was given.
        EXPECT_EQ(row.at("FAM"), "Антонов");
        EXPECT_EQ(row.at("IMIA"), "Андрей");
        EXPECT_EQ(row.at("OKLAD"), ""); // an empty month: nothing of another month
    }
}

TEST(ArchiveMonthAdd, RefusesAMonthTwiceAndAnEmployeeTheDirectoryLacks)
{
    entriestest::Session s(archiveBase());
    ArchiveMonthAdd add(s.dm(), s.messenger);
    ASSERT_TRUE(add.open(1, 0, QLatin1Char('n')));
    ASSERT_NE(add.save(QStringLiteral("2025"), 2), 0u);
    // Taken after the first save, so the comparisons below show that neither the repeated month
    // nor the unknown employee adds a row.
    const auto before = rowsOf(s.path(), "DBF/ARCHIV");
    EXPECT_EQ(add.save(QStringLiteral("2025"), 2), 0u);
    EXPECT_EQ(errors(s.messenger).back(),
              QStringLiteral("Архив за Февраль 2025 года\nуже существует!!!"));
    EXPECT_EQ(rowsOf(s.path(), "DBF/ARCHIV"), before);

    ArchiveMonthAdd stranger(s.dm(), s.messenger);
    // Opening succeeds for a number the directory lacks; it is save() that looks the employee up
    // and refuses.
    ASSERT_TRUE(stranger.open(777, 0, QLatin1Char('n')));
    EXPECT_EQ(stranger.save(QStringLiteral("2024"), 5), 0u);
    EXPECT_EQ(errors(s.messenger).back(), QStringLiteral("Не найден табельный номер 777"));
    EXPECT_EQ(rowsOf(s.path(), "DBF/ARCHIV"), before);
}

TEST(ArchiveMonthAdd, ACopyCarriesEveryFieldAndAMemoOfItsOwnButNoRows)
{
    entriestest::Session s(archiveBase());
    // The number must be looked up first, because open() takes the source month as an ARCHIV
    // record number.
    const uint32_t january = archiveRecNo(s.path(), "1", "202501");
    ArchiveMonthAdd add(s.dm(), s.messenger);
    ASSERT_TRUE(add.open(1, january, QLatin1Char('c')));
    EXPECT_EQ(add.caption(), QStringLiteral("Новый месяц архива Антонов Андрей Ильич : копия"));
    const uint32_t february = add.save(QStringLiteral("2025"), 2);
    ASSERT_NE(february, 0u);

    auto rows = rowsOf(s.path(), "DBF/ARCHIV");
    TableRow copy = rows.at(february - 1);
    TableRow source = rows.at(january - 1);
    EXPECT_EQ(copy.at("MES"), "202502");
    // The month is the one field that has to differ. With it taken out of both rows, one
    // comparison covers all the others, the memo text included.
    copy.erase("MES");
    source.erase("MES");
    EXPECT_EQ(copy, source);
    // Only the ARCHIV row is copied; January's pay rows in ZARARC get no February counterparts.
    EXPECT_TRUE(rowsWhere(rowsOf(s.path(), "DBF/ZARARC"), {{"MES", "202502"}}).empty());

    // The copy's memo text changed: January keeps its own.
    {
        // The block limits the cursor's life, so it is destroyed before the table is read again
        // below.
        payroll::OwnCursor cursor(s.dm(), QStringLiteral("TestArchiv"));
        xbase::Table &t = cursor.open(QStringLiteral("ARCHIV"), QStringLiteral("ARC_1"));
        t.goTo(february);
        // The record is put into edit mode, changed and then posted; the new text is looked for in
        // the files only after that.
        t.edit();
        t.setText(t.fieldIndex("PRIM"), "февральская заметка");
        t.post();
    }
    rows = rowsOf(s.path(), "DBF/ARCHIV");
    EXPECT_EQ(rows.at(february - 1).at("PRIM"), "февральская заметка");
    // The earlier comparison would also pass if both records pointed to one shared memo text.
    // Changing the copy and finding January's note as it was tells the two cases apart.
    EXPECT_EQ(rows.at(january - 1).at("PRIM"), "январская заметка");
}

TEST(EmployeeArchive, AMonthWithRowsIsDeletedOnlyAfterItsRows)
{
    entriestest::Session s(archiveBase());
    EmployeeArchive archive(s.dm(), s.messenger);
    ASSERT_TRUE(archive.open(QStringLiteral("1")));
    archive.setCurrentRow(0); // October 2024, one row
    // This answer is queued to show that the refusal comes before any question. It stays unused
    // here and is then taken by deleteRow() below.
    s.messenger.scriptAnswer(DialogResult::Yes);
    EXPECT_FALSE(archive.deleteMonth({}));
    EXPECT_EQ(errors(s.messenger).back(),
              QStringLiteral("За Октябрь 2024 года есть расчетные данные, \nПоэтому данный архив "
                             "не может быть удален!!!"));
    EXPECT_EQ(s.messenger.scriptedAnswersLeft(), 1); // nothing was asked
    EXPECT_NE(archiveRecNo(s.path(), "1", "202410"), 0u);

    // The rows are deleted through a separate object while the archive stays open, so
    // deleteMonth() has to notice afterwards that the month has become empty.
    ArchiveMonthRows rows(s.dm(), s.messenger);
    ASSERT_TRUE(rows.open(QStringLiteral("202410"), 1));
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_TRUE(rows.deleteRow({}));
    // For a type missing from the directory the question says so in place of a name, and it still
    // gives the amount, 50.00.
    EXPECT_EQ(s.messenger.texts(common::MessageKind::Confirm).back(),
              QStringLiteral("Вид оплаты 555 (ВОП=555, нет в справочнике )\nна сумму 50.00 руб. "
                             "будет удален. Подтвердите удаление !"));
    EXPECT_EQ(rows.rowCount(), 0);

    // "Нет" keeps the month; "Да" deletes it and the list moves on.
    EXPECT_FALSE(archive.deleteMonth({}));
    // No answer is queued for this attempt, and the messenger then counts as not confirming, so
    // both months remain.
    EXPECT_EQ(archive.rowCount(), 2);
    s.messenger.scriptAnswer(DialogResult::Yes);
    EXPECT_TRUE(archive.deleteMonth({}));
    EXPECT_EQ(s.messenger.texts(common::MessageKind::Confirm).back(),
              QStringLiteral("Архив за Октябрь 2024 года будет удален !!!\nПодтвердите удаление "
                             "архивных данных !"));
    EXPECT_EQ(archive.rowCount(), 1);
    // Row 0 was current when it was deleted; the month that is left, January 2025, takes its
    // place.
    EXPECT_EQ(archive.currentMonth(), QStringLiteral("202501"));
    EXPECT_EQ(archiveRecNo(s.path(), "1", "202410"), 0u);
}

TEST(ArchiveMonthRows, ShowsTheMonthsRowsByTypeWithTheirTotals)
{
    entriestest::Session s(archiveBase());
    ArchiveMonthRows rows(s.dm(), s.messenger);
    ASSERT_TRUE(rows.open(QStringLiteral("202501"), 1));
    EXPECT_EQ(rows.caption(),
              QStringLiteral("Архив начислений: Антонов Андрей Ильич Январь 2025 года"));
    const std::vector<QString> expected = {
        QStringLiteral("Воп"),    QStringLiteral("Наименование"), QStringLiteral("Документ"),
        QStringLiteral("НомДок"), QStringLiteral("ДатДок"),       QStringLiteral("ШПЗ"),
        QStringLiteral("Дни"),    QStringLiteral("Часы"),         QStringLiteral("Сумма")};
    EXPECT_EQ(titles(rows.columns()), expected);
    ASSERT_EQ(rows.rowCount(), 4);
    payroll::EntriesModel model(s.dm(), rows, rows.columns());
    std::vector<QString> types;
    // The fixture adds the rows as 299, 100, 200, 325, so this order shows the sorting by type.
    // The sign is part of the displayed type and is not what the totals go by: 200 has none, yet
    // its 650.00 is in the deducted 950.00.
    for (int r = 0; r < 4; ++r)
        types.push_back(model.data(model.index(r, 0), Qt::DisplayRole).toString());
    EXPECT_EQ(types, (std::vector<QString>{QStringLiteral("+100"), QStringLiteral("200"),
                                           QStringLiteral("+299"), QStringLiteral("-325")}));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(),
              QStringLiteral("Облагаемый доход"));

    const payroll::ArchiveTotals t = rows.totals();
    // The same figures as the archive window logic gives for January, so both views of the month
    // must agree.
    EXPECT_EQ(t.figures, (payroll::PayTotals{70000, 500000, 95000, 505000, 0}));
    // Carries the totals through to the rendered panel, to check that the heading and the figures
    // reach its text together.
    richtext::Document panel(payroll::TotalsStyleSheet());
    payroll::RenderPayTotals(panel, t.figures, t.heading, Qt::lightGray);
    const QString text = panel.textDocument()->toPlainText();
    for (const char *part : {"Итоги за Январь 2025 года", "Антонов Андрей Ильич", "700.00",
                             "5 000.00", "950.00", "5 050.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();

    // A type SPRVOP lacks has an empty name here.
    ArchiveMonthRows october(s.dm(), s.messenger);
    ASSERT_TRUE(october.open(QStringLiteral("202410"), 1));
    payroll::EntriesModel octoberModel(s.dm(), october, october.columns());
    // The list leaves the name blank for type 555, unlike the deletion question, which states that
    // the directory lacks it.
    EXPECT_EQ(octoberModel.data(octoberModel.index(0, 1), Qt::DisplayRole).toString(), QString());
}

TEST(EmployeeArchiveDemo, Employee1003HasTheYearUpToNovemberPaidOutInFull)
{
    entriestest::Session s(demoBase());
    EmployeeArchive archive(s.dm(), s.messenger);
    ASSERT_TRUE(archive.open(QStringLiteral("1003")));
    // One row for each month from January to November 2025, so index 0 is the first and index 10
    // the last.
    ASSERT_EQ(archive.rowCount(), 11);
    archive.setCurrentRow(0);
    EXPECT_EQ(archive.currentMonth(), QStringLiteral("202501"));
    archive.setCurrentRow(10);
    EXPECT_EQ(archive.currentMonth(), QStringLiteral("202511"));
    const payroll::ArchiveTotals t = archive.totals();
    EXPECT_EQ(t.heading.monthText, QStringLiteral("Ноябрь 2025 года"));
    EXPECT_EQ(payroll::TotalsFigure(t.figures.accrued), QStringLiteral("40 000.00"));
    // An empty text stands for zero, so blanks for both to pay and debt mean that the month
    // balances exactly.
    EXPECT_EQ(payroll::TotalsFigure(t.figures.toPay), QString());
    EXPECT_EQ(payroll::TotalsFigure(t.figures.debt), QString());

    ArchiveMonthRows rows(s.dm(), s.messenger);
    ASSERT_TRUE(rows.open(QStringLiteral("202511"), 1003));
    payroll::EntriesModel model(s.dm(), rows, rows.columns());
    // Keyed by the displayed type with its sign. Looking up a type that isn't there yields an
    // empty string, so a missing row fails the comparisons below and doesn't stop the test.
    std::map<QString, QString> sums;
    for (int r = 0; r < rows.rowCount(); ++r)
        sums[model.data(model.index(r, 0), Qt::DisplayRole).toString()] =
            model.data(model.index(r, int(rows.columns().size()) - 1), Qt::DisplayRole).toString();
    // The three deductions use up the accrued sum: 4654 + 16000 + 19346 = 40000, which is why
    // nothing is left to pay or owed. Amounts in the list have no digit grouping, unlike those of
    // TotalsFigure().
    EXPECT_EQ(sums[QStringLiteral("-302")], QStringLiteral("4654.00"));
    EXPECT_EQ(sums[QStringLiteral("-310")], QStringLiteral("16000.00"));
    EXPECT_EQ(sums[QStringLiteral("-320")], QStringLiteral("19346.00"));
}

} // namespace
} // namespace archivetest
