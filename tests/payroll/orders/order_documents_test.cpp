// The HR order documents the base ships: each definition reads and compiles; a company-wide
// order of every kind prints its linked orders of its own year through the company-order
// window's print path; a staff-change order prints its unit; the staff schedule gives
// department subtotals and a total.
#include "order_documents_fixture.h"

#include "../../reports/run/run_fixture.h"

#include "payroll/orders/order_print.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/definition_texts.h"
#include "reports/definitions/report_kinds.h"
#include "reports/run/report_run.h"

#include "data/lookups.h"
#include "data/record_services.h"
#include "gui/services.h"
#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/vars.h"

#include <QFileInfo>

namespace orderdocs {
namespace {

const QStringList kDocumentIds = {"ПРИЕМ_СП",   "ПЕРЕВОД_СП", "ОТПУСК_СП", "УВОЛЬНЕ_СП",
                                  "КОМАНДИ_СП", "ШТАТ",       "ШТАТСП"};

// Every entry name of a definition: none may be left in a printed document.
QStringList entryNames(const reports::DefinitionTexts &texts)
{
    QStringList names;
    for (const reports::TInfoColumn &c : texts.columns)
        names << c.Name;
    for (const reports::TInfoColumn &c : texts.sums)
        names << c.Name;
    return names;
}

class DefinitionsTest : public OrderDocumentsTest
{
};

// Each document is found by its identifier, reads through the definition readers without a
// complaint, names a template the base ships, and its programs and entries compile.
TEST_F(DefinitionsTest, EachDocumentReadsAndCompiles)
{
    open();
    std::set<int> numbers;
    for (const QString &id : kDocumentIds) {
        SCOPED_TRACE(id.toStdString());
        const int recNo = reports::FindDefinition(dm, id);
        ASSERT_GT(recNo, 0);
        const std::optional<reports::ReportDefinition> def = reports::LoadDefinition(dm, recNo);
        ASSERT_TRUE(def);
        EXPECT_EQ(def->ID, reports::kFamilyReport);
        EXPECT_EQ(def->ID_OT.trimmed(), id == "ШТАТСП" ? "SPI" : "DOC");
        EXPECT_GE(def->NO_OT, 7);
        EXPECT_TRUE(numbers.insert(def->NO_OT).second) << "number " << def->NO_OT;
        const reports::DefinitionTexts texts = reports::ReadDefinitionTexts(
            *def, reports::MaskMode::Run, reports::ConditionMode::Run, messenger);
        EXPECT_TRUE(messenger.messages.empty());
        const QString mask =
            id == "ШТАТСП" ? texts.masks.MaskSumSheet.trimmed() : texts.masks.MaskMain.trimmed();
        ASSERT_FALSE(mask.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(common::PathUnder(path, mask))) << mask.toStdString();
        ASSERT_FALSE(entryNames(texts).isEmpty());

        // The variables both a run and the one-employee document give their code.
        lang::TVars vars;
        for (const char *name : {"Дата", "ТекДата", "ДатНач", "ДатКон"})
            vars.Add(QString::fromUtf8(name), lang::Value());
        lang::CurrentVarsScope current(&vars);
        for (const QString &code : {def->FORMULA, def->BEFOR}) {
            lang::TLexicalAnalyzer analyzer;
            EXPECT_NO_THROW(analyzer.CompileText(code));
        }
        std::vector<reports::TInfoColumn> entries = texts.columns;
        entries.insert(entries.end(), texts.sums.begin(), texts.sums.end());
        for (const reports::TInfoColumn &c : entries) {
            lang::TLexicalAnalyzer analyzer;
            try {
                analyzer.CompileText(c.Formula);
            } catch (const lang::Error &e) {
                ADD_FAILURE() << c.Name.toStdString() << ": " << e.message().toStdString();
            }
        }
    }
}

// ---- company-wide orders

// An individual order linked to a company-wide one; the fields each kind prints.
struct Linked
{
    int tn;
    const char *fio;
    const char *datp; // yyyy-mm-dd
    int nc1 = 0, dolj1 = 0, nc2 = 0, dolj2 = 0;
    const char *dat1 = "", *dat2 = "";
    int days = 0;
    const char *target = "";
};

struct KindCase
{
    int typepr;
    const char *kind;        // KADRS.ID of the linked orders
    const char *documentId;  // MASSOT.ID_SYSTEM
    const char *heading;     // the kind's description
    QStringList header;      // the table's first row
    std::vector<Linked> now; // linked, dated in the company order's year
    Linked otherYear;        // linked by number, dated a year before
};

// Demo employees: 1001 department 1, 1012 department 2, 1020 department 3 (their places are
// read from SPRRAB where an order keeps none).
std::vector<KindCase> kindCases()
{
    const QStringList common = {"Таб. номер", "Фамилия, имя, отчество"};
    return {
        {0,
         "ПРИЕМ",
         "ПРИЕМ_СП",
         "О приеме сотрудников на работу",
         common + QStringList{"Подразделение", "Должность", "Дата приема"},
         {{1001, "Первый Принятый", "2025-11-10", 1, 3, 0, 0, "2025-11-11"},
          {1012, "Второй Принятый", "2025-11-12", 2, 4}},
         {1020, "Прошлогодний Принятый", "2024-11-10", 3, 5, 0, 0, "2024-11-11"}},
        {1,
         "ПЕРЕВОД",
         "ПЕРЕВОД_СП",
         "О переводе сотрудников на другую работу",
         common + QStringList{"Прежнее подразделение", "Прежняя должность", "Новое подразделение",
                              "Новая должность", "Дата перевода"},
         {{1001, "Первый Переведенный", "2025-11-10", 1, 3, 2, 4, "2025-11-15"},
          {1012, "Второй Переведенный", "2025-11-12", 2, 4, 3, 5}},
         {1020, "Прошлогодний Переведенный", "2024-11-10", 3, 5, 1, 3}},
        {2,
         "ОТПУСК",
         "ОТПУСК_СП",
         "О предоставлении отпуска сотрудникам",
         common +
             QStringList{"Подразделение", "Должность", "Первый день", "Последний день", "Дней"},
         {{1001, "Первый Отпускник", "2025-11-10", 0, 0, 0, 0, "2025-12-01", "2025-12-14", 14},
          {1012, "Второй Отпускник", "2025-11-12", 2, 4, 0, 0, "2025-12-05", "2025-12-11", 7}},
         {1020, "Прошлогодний Отпускник", "2024-11-10", 0, 0, 0, 0, "2024-12-01", "2024-12-14",
          14}},
        {3,
         "УВОЛЬНЕНИЕ",
         "УВОЛЬНЕ_СП",
         "О прекращении действия трудового договора (контракта) с сотрудниками",
         common + QStringList{"Подразделение", "Должность", "Дата увольнения"},
         {{1001, "Первый Уволенный", "2025-11-10", 1, 3, 0, 0, "2025-11-30"},
          {1012, "Второй Уволенный", "2025-11-12", 2, 4}},
         {1020, "Прошлогодний Уволенный", "2024-11-10", 3, 5, 0, 0, "2024-11-30"}},
        {4,
         "КОМАНДИРОВКА",
         "КОМАНДИ_СП",
         "О направлении сотрудников в командировку",
         common + QStringList{"Подразделение", "Должность", "Первый день", "Последний день",
                              "Цель командировки"},
         {{1001, "Первый Командированный", "2025-11-10", 0, 0, 0, 0, "2025-11-17", "2025-11-21", 0,
           "Монтаж оборудования"},
          {1012, "Второй Командированный", "2025-11-12", 2, 4, 0, 0, "2025-11-18", "2025-11-19", 0,
           "Переговоры"}},
         {1020, "Прошлогодний Командированный", "2024-11-10", 0, 0, 0, 0, "2024-11-17",
          "2024-11-21", 0, "Выставка"}},
    };
}

QString dmy(const char *isoDate)
{
    const QString s = QString::fromLatin1(isoDate);
    return s.isEmpty() ? QString() : s.mid(8, 2) + "." + s.mid(5, 2) + "." + s.left(4);
}

class CompanyOrderDocumentTest : public OrderDocumentsTest
{
protected:
    uint32_t addCompanyOrder(const KindCase &k, const std::string &number, const char *datp)
    {
        return addRow("KADRS", {{"ID", "ПО ПРЕДПРИЯТИЮ"},
                                {"NUMP", number},
                                {"DATP", datp},
                                {"TYPEPR", std::to_string(k.typepr)},
                                {"FIO", k.heading}});
    }
    void addLinked(const KindCase &k, const std::string &parent, const Linked &o)
    {
        Row row = {{"ID", k.kind},
                   {"NUMP", parent},
                   {"DATP", o.datp},
                   {"TN", std::to_string(o.tn)},
                   {"FIO", o.fio},
                   {"PARENT", parent},
                   {"NC1", std::to_string(o.nc1)},
                   {"DOLJ1", std::to_string(o.dolj1)},
                   {"NC2", std::to_string(o.nc2)},
                   {"DOLJ2", std::to_string(o.dolj2)},
                   {"DAT1", o.dat1},
                   {"DAT2", o.dat2},
                   {"DAYOTP", std::to_string(o.days)},
                   {"TARGET", o.target}};
        addRow("KADRS", std::move(row));
    }

    // The row the document should show for a linked order.
    QStringList expectedRow(const KindCase &k, const Linked &o)
    {
        int nc = o.nc1, dolj = o.dolj1;
        if (nc == 0 && dolj == 0)
            std::tie(nc, dolj) = placeOf(o.tn);
        QStringList row = {QString::number(o.tn), QString::fromUtf8(o.fio), department(nc),
                           position(dolj)};
        const QString since = dmy(*o.dat1 ? o.dat1 : o.datp);
        switch (k.typepr) {
        case 0:
        case 3:
            row << since;
            break;
        case 1:
            row << department(o.nc2) << position(o.dolj2) << since;
            break;
        case 2:
            row << dmy(o.dat1) << dmy(o.dat2) << QString::number(o.days);
            break;
        default:
            row << dmy(o.dat1) << dmy(o.dat2) << QString::fromUtf8(o.target);
        }
        return row;
    }

    // Prints the order as the company-order window's "Печать" does: the document found by the
    // kind's identifier, TableKadrs on the order, the one-employee document run for it.
    Printed print(const QString &documentId, uint32_t order)
    {
        DocumentPrinting printing(dm, messenger);
        EXPECT_TRUE(payroll::PrintOrderDocument(dm, printing.services, documentId, order))
            << (errors().empty() ? std::string() : errors().back().toStdString());
        EXPECT_EQ(printing.host.shown.size(), 1u);
        EXPECT_TRUE(dm.DocumentSubject.isEmpty()) << "the next document is an employee's again";
        Printed printed = lastEmployeeDocument();
        if (!printing.host.shown.empty())
            printed.caption = printing.host.shown.back().caption;
        return printed;
    }
};

TEST_F(CompanyOrderDocumentTest, EachKindListsItsOrdersOfTheOrdersYear)
{
    const std::vector<KindCase> cases = kindCases();
    std::vector<uint32_t> orders;
    for (size_t i = 0; i < cases.size(); ++i) {
        const KindCase &k = cases[i];
        const std::string number = std::to_string(70 + i) + (k.typepr == 2 ? "-О" : "-К");
        orders.push_back(addCompanyOrder(k, number, "2025-11-10"));
        addLinked(k, number, k.now[0]);
        addLinked(k, number, k.otherYear);
        addLinked(k, number, k.now[1]);
    }
    open();
    const int employee = 1005; // the current employee, who has no part in the orders
    ASSERT_TRUE(data::FindSR(dm, employee));

    for (size_t i = 0; i < cases.size(); ++i) {
        const KindCase &k = cases[i];
        SCOPED_TRACE(k.documentId);
        const Printed doc = print(QString::fromUtf8(k.documentId), orders[i]);
        const QStringList lines = doc.text.split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(QStringLiteral("Акционерное общество \"Уралприбор\"")));
        EXPECT_TRUE(lines.contains(QStringLiteral("ПРИКАЗ № ") + QString::number(70 + i) +
                                   (k.typepr == 2 ? "-О" : "-К")));
        EXPECT_TRUE(lines.contains(QStringLiteral("от 10.11.2025")));
        EXPECT_TRUE(lines.contains(QString::fromUtf8(k.heading)));
        // The window is captioned by the order, not by the employee the list stands on.
        EXPECT_TRUE(doc.caption.endsWith(QStringLiteral(": ") + QString::fromUtf8(k.heading) +
                                         QStringLiteral(" № ") + QString::number(70 + i) +
                                         (k.typepr == 2 ? "-О" : "-К") +
                                         QStringLiteral(" от 10.11.2025")))
            << doc.caption.toStdString();
        EXPECT_FALSE(doc.caption.contains(data::pFio(dm, 0)));
        ASSERT_EQ(doc.rows.size(), 3u);
        EXPECT_EQ(doc.rows[0], k.header);
        EXPECT_EQ(doc.rows[1], expectedRow(k, k.now[0]));
        EXPECT_EQ(doc.rows[2], expectedRow(k, k.now[1]));
        EXPECT_FALSE(doc.text.contains(QString::fromUtf8(k.otherYear.fio)));
        for (const char *marker : {"ОРГАНИЗАЦИЯ", "НОМЕР_ПРИКАЗА", "ДАТА_ПРИКАЗА",
                                   "ЗАГОЛОВОК_ПРИКАЗА", "ТАБЛИЦА_ПРИКАЗОВ"})
            EXPECT_FALSE(doc.text.contains(QString::fromUtf8(marker))) << marker;
        // The document's own walk leaves the current employee where he was.
        EXPECT_EQ(int(dm.TableSR->number(dm.TableSR->fieldIndex("TN"))), employee);
    }
    EXPECT_TRUE(errors().empty());
}

// A company order without linked orders prints its heading and a table of its header alone; a
// business-trip company order that linked itself and a staff-change order of its number (as
// "Заполнить по номеру приказа" does for kind 4) lists neither.
TEST_F(CompanyOrderDocumentTest, OnlyIndividualOrdersOfItsKindAreListed)
{
    const std::vector<KindCase> cases = kindCases();
    const uint32_t empty = addCompanyOrder(cases[0], "90-К", "2025-12-01");
    const KindCase &trip = cases[4];
    const uint32_t trips = addRow("KADRS", {{"ID", "ПО ПРЕДПРИЯТИЮ"},
                                            {"NUMP", "91-К"},
                                            {"DATP", "2025-12-01"},
                                            {"TYPEPR", "4"},
                                            {"PARENT", "91-К"},
                                            {"FIO", trip.heading}});
    addRow("KADRS", {{"ID", "ШТАТ"}, {"NUMP", "91-К"}, {"DATP", "2025-12-01"}, {"PARENT", "91-К"}});
    addLinked(trip, "91-К", trip.now[0]);
    open();
    ASSERT_TRUE(data::FindSR(dm, 1005));

    const Printed none = print(QStringLiteral("ПРИЕМ_СП"), empty);
    EXPECT_TRUE(none.text.contains(QStringLiteral("О приеме сотрудников на работу")));
    EXPECT_TRUE(none.text.contains(QStringLiteral("ПРИКАЗ № 90-К")));
    ASSERT_EQ(none.rows.size(), 1u);
    EXPECT_EQ(none.rows[0], cases[0].header);

    const Printed one = print(QStringLiteral("КОМАНДИ_СП"), trips);
    ASSERT_EQ(one.rows.size(), 2u);
    EXPECT_EQ(one.rows[1], expectedRow(trip, trip.now[0]));
    EXPECT_TRUE(errors().empty());
}

// Started on an individual order (from the report list, say), the document says no company-wide
// order is chosen and lists nothing, rather than passing the order off as a company-wide one.
TEST_F(CompanyOrderDocumentTest, AnIndividualOrderIsNoCompanyOrder)
{
    const std::vector<KindCase> cases = kindCases();
    const KindCase &hiring = cases[0];
    const uint32_t company = addCompanyOrder(hiring, "92-К", "2025-12-01");
    addLinked(hiring, "92-К", hiring.now[0]);
    open();
    ASSERT_TRUE(data::FindSR(dm, 1005));
    const Printed doc = print(QStringLiteral("ПРИЕМ_СП"), company + 1);
    EXPECT_TRUE(doc.text.contains(
        QStringLiteral("Не выбран приказ по предприятию: его печатает окно приказа")));
    EXPECT_FALSE(doc.text.contains(QStringLiteral("92-К")));
    EXPECT_FALSE(doc.text.contains(QStringLiteral("от 01.12.2025")));
    ASSERT_EQ(doc.rows.size(), 1u);
    EXPECT_EQ(doc.rows[0], hiring.header);
}

// The demonstration base's company hiring order 63-К lists Новикова's hiring.
TEST_F(CompanyOrderDocumentTest, DemoHiringOrderListsItsHiring)
{
    open();
    ASSERT_TRUE(data::FindSR(dm, 1001));
    uint32_t order = 0;
    const mkbase::TableSpec &kadrs = table("KADRS");
    for (size_t i = 0; i < kadrs.rows.size(); ++i)
        if (mkbase::valueOf(kadrs.rows[i], "ID") == "ПО ПРЕДПРИЯТИЮ")
            order = uint32_t(i + 1);
    ASSERT_GT(order, 0u);
    const Printed doc = print(QStringLiteral("ПРИЕМ_СП"), order);
    EXPECT_TRUE(doc.text.contains(QStringLiteral("ПРИКАЗ № 63-К")));
    ASSERT_EQ(doc.rows.size(), 2u);
    EXPECT_EQ(doc.rows[1], QStringList({"1025", "Новикова Анна Сергеевна", department(1),
                                        position(17), "16.12.2025"}));
}

// ---- the staff-change order

TEST_F(CompanyOrderDocumentTest, StaffChangeOrderShowsItsUnitAndCount)
{
    const uint32_t order = addRow("KADRS", {{"ID", "ШТАТ"},
                                            {"NUMP", "4-Ш"},
                                            {"DATP", "2025-12-05"},
                                            {"NC1", "2"},
                                            {"DOLJ1", "5"},
                                            {"KOLS", "3.5"},
                                            {"MSG", "Половина ставки на сезон"}});
    open();
    ASSERT_TRUE(data::FindSR(dm, 1001));
    const Printed doc = print(QStringLiteral("ШТАТ"), order);
    const QStringList lines = doc.text.split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("ПРИКАЗ № 4-Ш")));
    EXPECT_TRUE(lines.contains(QStringLiteral("от 05.12.2025")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Структурное подразделение: ") + department(2)));
    EXPECT_TRUE(lines.contains(QStringLiteral("Должность: ") + position(5)));
    EXPECT_TRUE(lines.contains(QStringLiteral("Количество штатных единиц: 3.50")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Примечание: Половина ставки на сезон")));
    EXPECT_TRUE(doc.caption.endsWith(
        QStringLiteral(": Изменения в штатном расписании № 4-Ш от 05.12.2025")))
        << doc.caption.toStdString();
    for (const char *marker : {"ОРГАНИЗАЦИЯ", "НОМЕР_ПРИКАЗА", "ДАТА_ПРИКАЗА", "ПОДРАЗДЕЛЕНИЕ",
                               "ДОЛЖНОСТЬ", "СТАВОК", "КОММЕНТАРИЙ"})
        EXPECT_FALSE(doc.text.contains(QString::fromUtf8(marker))) << marker;
    EXPECT_TRUE(errors().empty());
}

// ---- the staff schedule

class StaffScheduleReportTest : public OrderDocumentsTest
{
protected:
    // The report as the runner window runs it over the enterprise, for the months given (none:
    // the pay month).
    Printed run(const QString &fromKey = {}, const QString &toKey = {})
    {
        runtest::ScriptedRunHost host;
        reports::ReportRun report(dm, host, nullptr);
        reports::RunChoices choices;
        choices.PeriodFromKey = fromKey;
        choices.PeriodToKey = toKey;
        choices.DefRecNo = reports::FindDefinition(dm, reports::kStaffReportId);
        EXPECT_GT(choices.DefRecNo, 0);
        EXPECT_EQ(report.Run(choices), reports::RunOutcome::Done)
            << (host.messages.messages.empty() ? std::string()
                                               : host.messages.messages.back().text.toStdString());
        EXPECT_EQ(host.shown.size(), 1u);
        return read(common::PathUnder(path, report.ResultFile()));
    }
};

double number(const QString &cell)
{
    return cell.isEmpty() ? 0 : cell.toDouble();
}

// Units of the demonstration base's schedule and three of the test's: a department listed
// after a higher one in the table, a fractional unit and a tariff-rate range. Every unit is one
// row under its department; each department ends with its subtotal; the total is the sum of all.
TEST_F(StaffScheduleReportTest, DepartmentSubtotalsAndTotalAreTheSumsOfTheirUnits)
{
    addRow("MANTABLE", {{"NC", "3"},
                        {"DOLJ", "4"},
                        {"KOLS", "0.5"},
                        {"FREES", "0.5"},
                        {"TTAR", "1"},
                        {"OKL1", "300"},
                        {"OKL2", "350"}});
    addRow("MANTABLE", {{"NC", "1"}, {"DOLJ", "4"}, {"KOLS", "2"}, {"FREES", "1"}});
    open();
    struct Unit
    {
        int dolj;
        double kols, frees;
    };
    std::map<int, std::vector<Unit>> byDepartment;
    size_t unitCount = 0;
    xbase::Table &st = *dm.TableManTable.get();
    for (st.goTop(); !st.eof(); st.skip(), ++unitCount)
        byDepartment[int(st.number(st.fieldIndex("NC")))].push_back(
            {int(st.number(st.fieldIndex("DOLJ"))), st.number(st.fieldIndex("KOLS")),
             st.number(st.fieldIndex("FREES"))});
    ASSERT_EQ(unitCount, 22u);

    const Printed doc = run();
    EXPECT_TRUE(doc.text.contains(QStringLiteral("ШТАТНОЕ РАСПИСАНИЕ")));
    EXPECT_TRUE(doc.text.contains(QStringLiteral("Акционерное общество \"Уралприбор\"")));
    for (const char *marker : {"ОРГАНИЗАЦИЯ", "СОСТОЯНИЕ_НА", "ТАБЛИЦА_ШТАТА"})
        EXPECT_FALSE(doc.text.contains(QString::fromUtf8(marker))) << marker;
    ASSERT_EQ(doc.rows.size(), 1 + unitCount + byDepartment.size() + 1);
    EXPECT_EQ(doc.rows[0],
              QStringList({"Структурное подразделение", "Код", "Должность",
                           "Оклад (тарифная ставка), руб.", "Штатных единиц", "Свободно"}));
    size_t r = 1;
    double allUnits = 0, allFree = 0;
    for (const auto &[nc, units] : byDepartment) {
        SCOPED_TRACE(nc);
        double kols = 0, frees = 0;
        std::multiset<QString> expected, shown;
        for (const Unit &u : units) {
            kols += u.kols;
            frees += u.frees;
            expected.insert(position(u.dolj));
        }
        for (size_t i = 0; i < units.size(); ++i, ++r) {
            EXPECT_EQ(doc.rows[r].value(0), department(nc));
            EXPECT_EQ(doc.rows[r].value(1), QString::number(nc));
            shown.insert(doc.rows[r].value(2));
        }
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(doc.rows[r].value(0), QStringLiteral("Итого по подразделению"));
        EXPECT_NEAR(number(doc.rows[r].value(4)), kols, 0.001);
        EXPECT_NEAR(number(doc.rows[r].value(5)), frees, 0.001);
        ++r;
        allUnits += kols;
        allFree += frees;
    }
    EXPECT_EQ(doc.rows[r].value(0), QStringLiteral("Всего"));
    EXPECT_NEAR(number(doc.rows[r].value(4)), allUnits, 0.001);
    EXPECT_NEAR(number(doc.rows[r].value(5)), allFree, 0.001);

    // The tariff-rate unit shows its range as a rate.
    bool rate = false;
    for (const QStringList &row : doc.rows)
        rate = rate || (row.value(3) == QStringLiteral("300.00 - 350.00 (ставка)") &&
                        row.value(4) == QStringLiteral("0.50"));
    EXPECT_TRUE(rate);
}

// The schedule is dated by the first day of the month it is run for (the last of its period),
// whatever day it is printed on.
TEST_F(StaffScheduleReportTest, IsDatedByTheMonthItIsRunFor)
{
    open();
    const struct
    {
        const char *from, *to, *date;
    } cases[] = {
        {"", "", "01.12.2025"}, // the pay month
        {"202511", "202511", "01.11.2025"},
        {"202510", "202512", "01.12.2025"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.to);
        const Printed doc = run(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        EXPECT_TRUE(doc.text.split(QLatin1Char('\n'))
                        .contains(QStringLiteral("по состоянию на ") + QLatin1String(c.date)))
            << doc.text.toStdString();
    }
}

// An empty schedule gives the header and a zero total, without an error.
TEST_F(StaffScheduleReportTest, EmptyScheduleGivesAZeroTotal)
{
    table("MANTABLE").rows.clear();
    open();
    const Printed doc = run();
    ASSERT_EQ(doc.rows.size(), 2u);
    EXPECT_EQ(doc.rows[1].value(0), QStringLiteral("Всего"));
    EXPECT_EQ(doc.rows[1].value(4), QStringLiteral("0.00"));
}

} // namespace
} // namespace orderdocs
