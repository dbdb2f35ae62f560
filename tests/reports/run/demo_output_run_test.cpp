// The base's workbook and text reports run on the demonstration base as the runner window runs
// them, each with its main calculation first: "Свод начислений и удержаний (EXCEL)" fills the
// copy of Sablon\Svod.xlsx for the month and "Реестр сумм к выплате (текстовый файл)" writes one
// fixed-width line per calculated employee. Their figures are those of "Расчетная ведомость".
#include "run_fixture.h"

#include "../../platform/xlsx_fixtures.h"
#include "../engine/demo_fixture.h"

#include "reports/definitions/report_kinds.h"

#include "lang/text_format.h"

namespace runtest {
namespace {

double amountOf(QString cell)
{
    cell.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    return cell.isEmpty() ? 0 : cell.toDouble();
}

class DemoOutputRunTest : public enginetest::DemoReportsTest
{
protected:
    DemoOutputRunTest() { calculateFirst = false; } // each report's pre-run calculates
    void SetUp() override
    {
        DemoReportsTest::SetUp();
        calc = std::make_unique<lang::MainCalculation>(dm);
        ASSERT_TRUE(calc->FindSystemAlgorithm(kMainCalculationId));
        ASSERT_TRUE(calc->CompileMainCalc()) << calc->StartupError().toStdString();
    }

    int recordOf(const QString &name)
    {
        xbase::Table &ot = *dm.TableOt.get();
        int recNo = 0;
        for (ot.goTop(); !ot.eof(); ot.skip())
            if (QString::fromStdString(ot.text(ot.fieldIndex("NAMEOT"))).trimmed() == name &&
                QString::fromStdString(ot.text(ot.fieldIndex("ID_OT"))).trimmed() != "GRU")
                recNo = int(ot.recno());
        EXPECT_GT(recNo, 0) << name.toStdString();
        return recNo;
    }
    RunOutcome run(const QString &name)
    {
        ReportRun r(dm, runHost, calc.get());
        RunChoices choices;
        choices.DefRecNo = recordOf(name);
        choices.SortEnabled = true;
        choices.SortIndex = -1;
        const RunOutcome outcome = r.Run(choices);
        lastResult = r.ResultFile();
        return outcome;
    }
    // The report total row of "Расчетная ведомость": accrued, deducted, to pay.
    std::vector<double> registerTotals()
    {
        runHost.shown.clear();
        EXPECT_EQ(run(QStringLiteral("Расчетная ведомость")), RunOutcome::Done);
        richtext::Document doc;
        QString error;
        EXPECT_TRUE(richtext::loadDocumentFile(common::PathUnder(path, lastResult), doc, &error))
            << error.toStdString();
        for (const richtext::Table &t : workspacetest::tablesIn(doc))
            for (int r = 0; r < t.rows(); ++r)
                if (t.cellText(r, 0).trimmed() == QStringLiteral("Итого по ведомости")) {
                    const int c = t.columns();
                    return {amountOf(t.cellText(r, c - 3)), amountOf(t.cellText(r, c - 2)),
                            amountOf(t.cellText(r, c - 1))};
                }
        ADD_FAILURE() << "no report total";
        return {0, 0, 0};
    }
    // Employees with accruals in the month's pay rows, and the income tax (302) withheld.
    std::set<int> calculated;
    double tax = 0;
    void payRows()
    {
        xbase::Table &zar = *dm.TableZar.get();
        zar.setOrder("");
        for (zar.goTop(); !zar.eof(); zar.skip()) {
            const int vop = int(zar.number(zar.fieldIndex("VOP")));
            if (vop == 302)
                tax += zar.number(zar.fieldIndex("SM"));
            if (data::GetProp(dm, vop, QStringLiteral("PVP")) &&
                zar.number(zar.fieldIndex("SM")) != 0)
                calculated.insert(int(zar.number(zar.fieldIndex("TN"))));
        }
    }

    std::unique_ptr<lang::MainCalculation> calc;
    ScriptedRunHost runHost;
    QString lastResult;
};

TEST_F(DemoOutputRunTest, TheWorkbookHoldsTheRegistersTotalsTheOrganisationAndThePeriod)
{
    ASSERT_EQ(run(QStringLiteral("Свод начислений и удержаний (EXCEL)")), RunOutcome::Done)
        << (runHost.messages.messages.empty()
                ? std::string()
                : runHost.messages.messages.back().text.toStdString());
    const QString book = QDir(path).filePath(QStringLiteral("doc/Svod_202512_202512.xlsx"));
    EXPECT_EQ(runHost.opened, QStringList{book});
    EXPECT_TRUE(runHost.shown.empty()) << "the rich-text result is not shown";
    EXPECT_TRUE(runHost.messages.messages.empty())
        << runHost.messages.messages[0].text.toStdString();
    payRows();

    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    const auto value = [&](const char *ref) {
        return QString::fromStdString(xlsxtest::cellAt(book, sheet, ref).value).toDouble();
    };
    const std::vector<double> totals = registerTotals();
    EXPECT_NEAR(value("B6"), totals[0], 0.005);
    EXPECT_NEAR(value("B7"), totals[1], 0.005);
    EXPECT_NEAR(value("B9"), totals[2], 0.005);
    EXPECT_NEAR(value("B8"), tax, 0.005);
    EXPECT_GT(tax, 0);
    EXPECT_EQ(value("B10"), double(calculated.size()));
    EXPECT_EQ(QString::fromStdString(xlsxtest::cellAt(book, sheet, "B2").text),
              QStringLiteral("АО \"Уралприбор\""));
    EXPECT_EQ(xlsxtest::cellAt(book, sheet, "B3").text, "01.12.2025 - 31.12.2025");
    EXPECT_TRUE(xlsxtest::cellAt(book, sheet, "B12").formula) << "the template's own formula";
}

TEST_F(DemoOutputRunTest, TheTextRegisterHasALinePerCalculatedEmployeeAddingUpToPay)
{
    fs::create_directories(base / "TXT"); // as the program's start makes it
    const QString chosen = QDir(path).filePath(QStringLiteral("TXT/reestr_bank.txt"));
    runHost.textFile = chosen;
    ASSERT_EQ(run(QStringLiteral("Реестр сумм к выплате (текстовый файл)")), RunOutcome::Done);
    EXPECT_EQ(runHost.suggestedTextFiles,
              QStringList{QDir(path).filePath(QStringLiteral("TXT/reestr.txt"))});
    EXPECT_TRUE(runHost.shown.empty()) << "\"Показать текстовый файл\" is off";
    payRows();
    QFile f(chosen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    double sum = 0;
    std::set<int> numbers;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        EXPECT_EQ(line.size(), 76) << line.constData();
        numbers.insert(line.left(6).trimmed().toInt());
        sum += line.right(15).trimmed().toDouble();
        EXPECT_EQ(line.mid(6, 1), " ");
    }
    EXPECT_EQ(numbers, calculated);
    EXPECT_NEAR(sum, registerTotals()[2], 0.005);
}

} // namespace
} // namespace runtest
