// The reports the base ships, run on the demonstration base as the runner window runs them:
// "Расчетная ведомость" with its main calculation first, and "Свод по видам оплат". Their
// amounts are those of the month's pay rows and of base/demo/EXPECTED.md.
#include "run_fixture.h"

#include "../../lang/payroll/demo_expected.h"
#include "../engine/demo_fixture.h"

#include "reports/definitions/report_kinds.h"

#include "data/lookups.h"
#include "data/record_services.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <set>

namespace runtest {
namespace {

double amountOf(QString cell)
{
    cell.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    return cell.isEmpty() ? 0 : cell.toDouble();
}

class DemoRunTest : public enginetest::DemoReportsTest
{
protected:
    DemoRunTest() { calculateFirst = false; } // the register's own pre-run calculates it
    void SetUp() override
    {
        DemoReportsTest::SetUp();
        calc = std::make_unique<lang::MainCalculation>(dm);
        ASSERT_TRUE(calc->FindSystemAlgorithm(kMainCalculationId));
        ASSERT_TRUE(calc->CompileMainCalc()) << calc->StartupError().toStdString();
    }

    // The definition of the base by its name.
    int definitionRecNo(const QString &name)
    {
        int recNo = 0;
        xbase::Table &ot = *dm.TableOt.get();
        for (ot.goTop(); !ot.eof(); ot.skip())
            if (QString::fromStdString(ot.text(ot.fieldIndex("NAMEOT"))).trimmed() == name &&
                QString::fromStdString(ot.text(ot.fieldIndex("ID_OT"))).trimmed() != "GRU")
                recNo = int(ot.recno());
        EXPECT_GT(recNo, 0) << name.toStdString();
        return recNo;
    }
    RunChoices choicesFor(const QString &name)
    {
        RunChoices choices;
        choices.DefRecNo = definitionRecNo(name);
        choices.SortEnabled = true;
        choices.SortIndex = -1;
        return choices;
    }

    // The report of the base by its name, run for the pay month over the enterprise.
    std::vector<QStringList> runReport(const QString &name)
    {
        ReportRun run(dm, runHost, calc.get());
        EXPECT_EQ(run.Run(choicesFor(name)), RunOutcome::Done)
            << (runHost.messages.messages.empty()
                    ? std::string()
                    : runHost.messages.messages.back().text.toStdString());
        EXPECT_EQ(runHost.shown.size(), 1u);
        richtext::Document doc;
        QString error;
        EXPECT_TRUE(
            richtext::loadDocumentFile(common::PathUnder(path, run.ResultFile()), doc, &error))
            << error.toStdString();
        shownCellPadding = 1000;
        const QTextDocument *text = doc.textDocument();
        for (QTextBlock b = text->begin(); b.isValid(); b = b.next())
            if (const QTextTable *table = QTextCursor(b).currentTable())
                shownCellPadding = std::min(shownCellPadding, table->format().cellPadding());
        return workspacetest::tableRows(doc);
    }
    // The smallest cell padding of the tables of the report run last, in pixels.
    double shownCellPadding = 0;

    // The month's pay rows: accrued and deducted, in all and by department.
    struct Sums
    {
        double accrued = 0, deducted = 0;
    };
    std::map<int, Sums> byDepartment;
    std::map<int, double> byTypeSum;
    Sums all;
    void payRows()
    {
        std::map<int, int> department;
        xbase::Table &sr = *dm.TableSR.get();
        for (sr.goTop(); !sr.eof(); sr.skip())
            department[int(sr.number(sr.fieldIndex("TN")))] = int(sr.number(sr.fieldIndex("NC")));
        xbase::Table &zar = *dm.TableZar.get();
        zar.setOrder("");
        for (zar.goTop(); !zar.eof(); zar.skip()) {
            const int vop = int(zar.number(zar.fieldIndex("VOP")));
            const double sm = zar.number(zar.fieldIndex("SM"));
            Sums &d = byDepartment[department[int(zar.number(zar.fieldIndex("TN")))]];
            byTypeSum[vop] += sm;
            const bool accrual = data::GetProp(dm, vop, QStringLiteral("PVP"));
            (accrual ? d.accrued : d.deducted) += sm;
            (accrual ? all.accrued : all.deducted) += sm;
        }
    }

    std::unique_ptr<lang::MainCalculation> calc;
    ScriptedRunHost runHost;
};

// Columns of the register: №, Таб. №, Фамилия и инициалы, Подразделение, Начислено, Удержано,
// К выплате.
TEST_F(DemoRunTest, ThePayRegisterShowsTheMonthsPayRowsByDepartment)
{
    const std::vector<QStringList> rows = runReport(QStringLiteral("Расчетная ведомость"));
    payRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], QStringList({"№", "Таб. №", "Фамилия и инициалы", "Подразделение",
                                    "Начислено", "Удержано", "К выплате"}));
    const std::map<int, demoexpected::Expected> expected = demoexpected::expectedRows();
    ASSERT_FALSE(expected.empty());
    int employeesShown = 0, departmentTotals = 0, reportTotals = 0;
    std::map<QString, Sums> shownByDepartment;
    for (const QStringList &r : rows) {
        if (r[0].startsWith("Итого по подразделению «")) {
            ++departmentTotals;
            continue;
        }
        if (r[0] == "Итого по ведомости") {
            ++reportTotals;
            EXPECT_NEAR(amountOf(r[4]), all.accrued, 0.005);
            EXPECT_NEAR(amountOf(r[5]), all.deducted, 0.005);
            EXPECT_NEAR(amountOf(r[6]), all.accrued - all.deducted, 0.005);
            continue;
        }
        const int tn = r[1].toInt();
        if (tn == 0)
            continue; // the heading and the sheet's total
        ++employeesShown;
        EXPECT_EQ(r[0].toInt(), employeesShown) << "rows are numbered in the order shown";
        shownByDepartment[r[3]].accrued += amountOf(r[4]);
        shownByDepartment[r[3]].deducted += amountOf(r[5]);
        if (auto e = expected.find(tn); e != expected.end())
            EXPECT_NEAR(amountOf(r[6]), e->second.toPay, 0.005) << "TN " << tn;
    }
    EXPECT_GE(employeesShown, int(expected.size()));
    // A number aligned right and the name beside it stay apart on paper ("1001 Волков А.П."):
    // each cell keeps its text off its lines.
    EXPECT_GE(shownCellPadding, 2);
    EXPECT_EQ(departmentTotals, int(shownByDepartment.size()));
    EXPECT_EQ(reportTotals, 1);
    // Each department's subtotal row follows its employees and reads as words.
    for (const QStringList &r : rows)
        if (r[0].startsWith("Итого по подразделению «")) {
            const QString name = r[0].section(u'«', 1).chopped(1);
            EXPECT_EQ(r[0], QStringLiteral("Итого по подразделению «") + name + u'»');
            ASSERT_TRUE(shownByDepartment.count(name)) << name.toStdString();
            const int column = r.size() == 7 ? 4 : r.size() - 3;
            EXPECT_NEAR(amountOf(r[column]), shownByDepartment[name].accrued, 0.005);
        }
    std::map<int, double> accruedByDepartment;
    for (const auto &[nc, sums] : byDepartment)
        if (sums.accrued != 0)
            accruedByDepartment[nc] = sums.accrued;
    EXPECT_EQ(shownByDepartment.size(), accruedByDepartment.size());
}

TEST_F(DemoRunTest, TheSummaryByPaymentTypeAgreesWithTheRegister)
{
    const std::vector<QStringList> rows = runReport(QStringLiteral("Свод по видам оплат"));
    payRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], QStringList({"Код", "Наименование", "Начислено", "Удержано"}));
    std::map<int, double> shown;
    bool total = false;
    for (const QStringList &r : rows) {
        if (r[0] == "Итого по ведомости") {
            total = true;
            EXPECT_NEAR(amountOf(r[2]), all.accrued, 0.005);
            EXPECT_NEAR(amountOf(r[3]), all.deducted, 0.005);
        } else if (const int vop = r[0].toInt(); vop > 0) {
            EXPECT_FALSE(shown.count(vop)) << "one row a payment type: " << vop;
            shown[vop] = amountOf(r[2]) + amountOf(r[3]);
            EXPECT_FALSE(r[1].isEmpty()) << vop;
        }
    }
    EXPECT_TRUE(total);
    ASSERT_EQ(shown.size(), byTypeSum.size());
    for (const auto &[vop, sum] : byTypeSum)
        EXPECT_NEAR(shown[vop], sum, 0.005) << "type " << vop;
}

// The register's calculation before its run writes every employee the rows the month's
// calculation writes (field for field, but for the calculation's stamp), each the amounts
// base/demo/EXPECTED.md promises, and marks everyone it calculated.
TEST_F(DemoRunTest, TheRegistersCalculationWritesTheRowsOfTheMonthsCalculation)
{
    // The month's pay rows of the main calculation, one text a row without its stamp.
    const auto mainRows = [&] {
        xbase::Environment reader;
        xbase::OpenOptions o;
        o.readOnly = true;
        o.openIndex = false;
        o.path = (base / "DBF" / "ZARVX.dbf").string();
        auto z = reader.open(o);
        const int stamp = z->fieldIndex("DATTIME");
        std::multiset<std::string> rows;
        for (z->goTop(); !z->eof(); z->skip()) {
            if (z->number(z->fieldIndex("NP")) != 99999)
                continue;
            std::string row;
            for (int i = 0; i < int(z->fields().size()); ++i)
                if (i != stamp)
                    row += z->text(i) + '|';
            rows.insert(row);
        }
        return rows;
    };
    const auto unmarked = [&] {
        std::vector<int> out;
        xbase::Table &sr = *dm.TableSR.get();
        for (sr.goTop(); !sr.eof(); sr.skip())
            if (sr.logical(sr.fieldIndex("YES_RAS")) && !sr.logical(sr.fieldIndex("NO_RAS")))
                out.push_back(int(sr.number(sr.fieldIndex("TN"))));
        return out;
    };

    ASSERT_TRUE(data::CheckPerAll(dm));
    {
        lang::MainCalculation::MonthRun month(*calc);
        xbase::Table &sr = *dm.TableSR.get();
        for (sr.goTop(); !sr.eof(); sr.skip())
            ASSERT_NE(calc->RunMainCalc(), lang::MainCalculation::RunResult::Failed);
    }
    const std::multiset<std::string> byMonth = mainRows();
    ASSERT_FALSE(byMonth.empty());

    ASSERT_TRUE(data::CheckPerAll(dm));
    runReport(QStringLiteral("Расчетная ведомость"));
    EXPECT_TRUE(unmarked().empty()) << testing::PrintToString(unmarked());
    EXPECT_EQ(mainRows(), byMonth);

    std::map<int, std::map<int, double>> amounts; // by employee and payment type
    xbase::Table &zar = *dm.TableZar.get();
    zar.setOrder("");
    for (zar.goTop(); !zar.eof(); zar.skip())
        amounts[int(zar.number(zar.fieldIndex("TN")))][int(zar.number(zar.fieldIndex("VOP")))] +=
            zar.number(zar.fieldIndex("SM"));
    const std::map<int, demoexpected::Expected> expected = demoexpected::expectedRows();
    ASSERT_FALSE(expected.empty());
    for (const auto &[tn, e] : expected) {
        for (const auto &[vop, sum] : e.amounts)
            EXPECT_NEAR(amounts[tn][vop], sum, 0.005) << "TN " << tn << ", type " << vop;
        for (int vop : e.absent)
            EXPECT_EQ(amounts[tn].count(vop), 0u) << "TN " << tn << ", type " << vop;
    }
}

// Two live employees of one personnel number (a base written by another program): neither the
// main calculation run from the menu nor the register's own calculation before it calculates
// anyone; the message names the number and its rows, and the pay tables stay as they were.
TEST_F(DemoRunTest, ARepeatedPersonnelNumberCalculatesNobody)
{
    xbase::Table &sr = *dm.TableSR.get();
    ASSERT_TRUE(data::FindSR(dm, 1001));
    const uint32_t first = sr.recno();
    sr.append();
    sr.setNumber(sr.fieldIndex("TN"), 1001);
    sr.setLogical(sr.fieldIndex("YES_RAS"), true);
    sr.post();
    const QString message =
        QStringLiteral("Основной расчет зарплаты не выполнен!!!\nТабельный номер 1001 "
                       "повторяется в справочнике сотрудников (записи ") +
        QString::number(first) + QStringLiteral(" и ") + QString::number(sr.recno()) +
        QLatin1Char(')');
    const auto tables = [&] {
        std::vector<QByteArray> bytes;
        for (const char *name : {"ZARVX", "SPRRAB"}) {
            QFile f(path + QStringLiteral("/DBF/") + QString::fromLatin1(name) +
                    QStringLiteral(".dbf"));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
            bytes.push_back(f.readAll());
        }
        return bytes;
    };
    const auto before = tables();
    for (const char *name : {"Основной расчет зарплаты", "Расчетная ведомость"}) {
        SCOPED_TRACE(name);
        runHost.messages.messages.clear();
        ReportRun run(dm, runHost, calc.get());
        EXPECT_EQ(run.Run(choicesFor(QString::fromUtf8(name))), RunOutcome::Refused);
        EXPECT_EQ(runHost.messages.texts(common::MessageKind::Error),
                  std::vector<QString>{message});
        EXPECT_EQ(tables(), before);
    }
}

} // namespace
} // namespace runtest
