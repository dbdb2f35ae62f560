// Fixture of the payroll function tests: the data module on a fresh copy of the empty base with
// pay month March 2024, three employees, payment types with properties, two archived months
// (January and February 2024) and pay-month rows; helpers to run a program and read rows back.
#pragma once

#include "../../data/data_fixture.h"
#include "../lang_test_util.h"

#include "common/dates.h"
#include "lang/payroll/pay_run_state.h"

#include <QDateTime>

#include <cmath>

namespace paytest {

// One row of a pay table as the tests compare it.
struct Row
{
    int tn = 0, vop = 0, np = 0, den = 0;
    double sm = 0, chas = 0;
    QString zt, numdoc, fio, dattime, author;
    bool deleted = false;
};

class PayTest : public datatest::DataTest
{
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        common::SetPayMonthProvider([] { return QStringLiteral("202403"); });
        addEmployees();
        addPaymentTypes();
        addArchive();
        addPayMonth();
        dm.InitDbSet();
        dm.PeriodFrom = dm.PeriodTo = QStringLiteral("202403");
        dm.PeriodFromDate = dm.PeriodToDate = QDate(2024, 3, 1);
        dm.AuthorName = QStringLiteral("Бухгалтер");
        dm.CalcStamp = QDateTime(QDate(2024, 3, 20), QTime(9, 5, 7));
        dm.CalcNp = 99998;
        lang::payRunState() = lang::PayRunState();
        standOn(1);
    }
    void TearDown() override
    {
        common::SetPayMonthProvider({});
        lang::payRunState() = lang::PayRunState();
    }

    void add(const char *table, const std::map<std::string, std::string> &values)
    {
        appendRow(std::string("DBF/") + table, values);
    }

    void addEmployees()
    {
        add("SPRRAB", {{"TN", "1"},
                       {"FAM", "Иванов"},
                       {"IMIA", "Иван"},
                       {"OTCH", "Иванович"},
                       {"NC", "3"},
                       {"ZT", "Z-EMP1"},
                       {"YES_RAS", "T"},
                       {"NO_RAS", "F"},
                       {"OKLAD", "10000"}});
        add("SPRRAB", {{"TN", "2"},
                       {"FAM", "Петров"},
                       {"IMIA", "Петр"},
                       {"NC", "4"},
                       {"ZT", "Z-EMP2"},
                       {"YES_RAS", "T"},
                       {"NO_RAS", "F"},
                       {"OKLAD", "20000"}});
        add("SPRRAB", {{"TN", "3"}, {"FAM", "Сидоров"}, {"YES_RAS", "F"}, {"NO_RAS", "F"}});
    }

    // 10 and 20 accruals (10 with the district coefficient), 30 and 40 deductions (30 the
    // income tax); only 20 has its own cost code.
    void addPaymentTypes()
    {
        add("SPRVOP", {{"VOP", "10"}, {"NAMEO", "Оклад"}, {"PVP", "T"}, {"PPK", "T"}});
        add("SPRVOP",
            {{"VOP", "20"}, {"NAMEO", "Премия"}, {"PVP", "T"}, {"ZT", "Z-VOP20"}, {"PPREM", "T"}});
        add("SPRVOP", {{"VOP", "30"}, {"NAMEO", "НДФЛ"}, {"PVP", "F"}, {"PNAL", "T"}});
        add("SPRVOP", {{"VOP", "40"}, {"NAMEO", "Аванс"}, {"PVP", "F"}});
    }

    void addPayRow(const char *table, const char *mes, int tn, int vop, const char *sm,
                   int np = 99999)
    {
        std::map<std::string, std::string> v{{"TN", std::to_string(tn)},
                                             {"VOP", std::to_string(vop)},
                                             {"NP", std::to_string(np)},
                                             {"SM", sm}};
        if (*mes)
            v["MES"] = mes;
        add(table, v);
    }

    // Employee 1: January nets 5000 (6000 - 1000), February -300 (700 - 1000). Employee 2 has
    // a January row that no sum of employee 1 may count.
    void addArchive()
    {
        addPayRow("ZARARC", "202401", 1, 10, "6000");
        addPayRow("ZARARC", "202401", 1, 30, "1000");
        addPayRow("ZARARC", "202402", 1, 10, "700");
        addPayRow("ZARARC", "202402", 1, 30, "1000");
        addPayRow("ZARARC", "202401", 2, 10, "99999");
        add("ARCHIV", {{"TN", "1"}, {"MES", "202401"}, {"OKLAD", "10000"}});
        add("ARCHIV", {{"TN", "1"}, {"MES", "202402"}, {"OKLAD", "12000"}});
        add("ARCHIV", {{"TN", "2"}, {"MES", "202401"}, {"OKLAD", "77777"}});
        add("PARM", {{"DTTAR", "01.01.2024"}, {"MROT", "100"}});
        add("PARM", {{"DTTAR", "01.02.2024"}, {"MROT", "200"}});
        add("PARM", {{"DTTAR", "01.03.2024"}, {"MROT", "300"}});
    }

    // Employee 1 in March: accruals 10 (3000) and 20 (500), deductions 30 (400) and 40 (100).
    void addPayMonth()
    {
        addPayRow("ZARVX", "", 1, 10, "3000");
        addPayRow("ZARVX", "", 1, 20, "500", 99998);
        addPayRow("ZARVX", "", 1, 30, "400");
        addPayRow("ZARVX", "", 1, 40, "100", 99998);
        addPayRow("ZARVX", "", 2, 10, "55555");
    }

    // Puts TableSR on the employee.
    void standOn(int tn)
    {
        ASSERT_TRUE(dm.OpenApDBF(dm.TableSR, datatest::request(QStringLiteral("DBF\\"),
                                                               QStringLiteral("SPRRAB"),
                                                               QStringLiteral("SR_1")))
                        .ok());
        ASSERT_TRUE(dm.TableSR->seek(QString::number(tn).rightJustified(6).toStdString()));
    }

    void setPeriod(const char *from, const char *to)
    {
        dm.PeriodFrom = QString::fromLatin1(from);
        dm.PeriodTo = QString::fromLatin1(to);
        dm.PeriodFromDate = common::KeyToDate(dm.PeriodFrom, QStringLiteral("min"));
        dm.PeriodToDate = common::KeyToDate(dm.PeriodTo, QStringLiteral("min"));
    }

    // Runs a program text; a compile or run error fails the test.
    lang::Value run(const QString &text)
    {
        langtest::Outcome o = langtest::compileAndRun(text);
        EXPECT_TRUE(o.ran) << text.toStdString() << ": " << o.error.toStdString();
        return o.value;
    }
    double number(const QString &text) { return run(text).toNumber(); }

    // Every row of a pay table, deleted ones included, in record order.
    std::vector<Row> rows(const char *table)
    {
        xbase::OpenOptions o;
        o.path = file(std::string("DBF/") + table).string();
        auto t = env.open(o);
        std::vector<Row> out;
        auto text = [&](const char *f) {
            return QString::fromStdString(t->text(t->fieldIndex(f))).trimmed();
        };
        auto num = [&](const char *f) { return t->number(t->fieldIndex(f)); };
        for (uint32_t r = 1; r <= t->recCount(); ++r) {
            t->goTo(r);
            Row row;
            row.tn = int(num("TN"));
            row.vop = int(num("VOP"));
            row.np = int(num("NP"));
            row.den = int(num("DEN"));
            row.sm = num("SM");
            row.chas = num("CHAS");
            row.zt = text("ZT");
            row.numdoc = text("NUMDOC");
            row.fio = text("FIO");
            row.dattime = text("DATTIME");
            row.author = text("AUTHOR");
            row.deleted = t->isDeleted();
            out.push_back(row);
        }
        return out;
    }

    // The live rows of an employee and payment type.
    std::vector<Row> liveRows(int tn, int vop, const char *table = "ZARVX")
    {
        std::vector<Row> out;
        for (const Row &r : rows(table))
            if (!r.deleted && r.tn == tn && r.vop == vop)
                out.push_back(r);
        return out;
    }

    bool noRas(int tn)
    {
        xbase::OpenOptions o;
        o.path = file("DBF/SPRRAB").string();
        auto t = env.open(o);
        for (uint32_t r = 1; r <= t->recCount(); ++r) {
            t->goTo(r);
            if (int(t->number(t->fieldIndex("TN"))) == tn)
                return t->logical(t->fieldIndex("NO_RAS"));
        }
        ADD_FAILURE() << "no employee " << tn;
        return false;
    }

    void setNoRas(int tn, bool flag)
    {
        standOn(tn);
        dm.TableSR->edit();
        dm.TableSR->setLogical(dm.TableSR->fieldIndex("NO_RAS"), flag);
        dm.TableSR->post();
    }
};

} // namespace paytest
