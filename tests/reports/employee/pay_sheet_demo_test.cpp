// The pay sheet the base ships, on the demonstration base: for every employee worked out by hand
// in base/demo/EXPECTED.md, the sheet's table shows each payment type's amount and the sheet the
// amount to pay, as read back from the saved document.
#include "../../lang/payroll/demo_expected.h"
#include "../engine/demo_fixture.h"
#include "../workspace/workspace_fixture.h"
#include "scripted_document_host.h"

#include "reports/definitions/report_kinds.h"
#include "reports/workspace/report_workspace.h"

#include "common/paths.h"
#include "data/record_services.h"
#include "richtext/document_io.h"

namespace {

using employeetest::ScriptedDocumentHost;
using namespace reports;

double amountOf(QString text)
{
    text.remove(QLatin1Char(' ')).remove(QChar(0x00A0));
    return text.isEmpty() ? 0 : text.toDouble();
}

class PaySheetDemoTest : public enginetest::DemoReportsTest
{
protected:
    PaySheetDemoTest() { calculateFirst = false; } // the sheet calculates the employee itself
    void SetUp() override
    {
        DemoReportsTest::SetUp();
        calc = std::make_unique<lang::MainCalculation>(dm);
        ASSERT_TRUE(calc->FindSystemAlgorithm(kMainCalculationId));
        ASSERT_TRUE(calc->CompileMainCalc()) << calc->StartupError().toStdString();
        host.messages = &messenger;
    }

    // The pay sheet of the employee (the row with TYPEOT 1), its text and its table's rows.
    struct Sheet
    {
        QString text;
        std::vector<QStringList> rows;
    };
    Sheet print(int tn)
    {
        EXPECT_TRUE(data::FindSR(dm, tn));
        EmployeeDocumentSetup setup;
        setup.mainCalculation = calc.get();
        setup.workspace = &workspace;
        host.shown.clear();
        EXPECT_TRUE(PrintEmployeeDocument(dm, host, setup, 0))
            << (messenger.messages.empty() ? std::string()
                                           : messenger.messages.back().text.toStdString());
        EXPECT_EQ(host.shown.size(), 1u);
        Sheet sheet;
        richtext::Document doc;
        QString error;
        EXPECT_TRUE(richtext::loadDocumentFile(
            common::PathUnder(path, EmployeeDocumentFile(dm.TempFileNumber)), doc, &error))
            << error.toStdString();
        sheet.text = doc.textDocument()->toPlainText();
        sheet.rows = workspacetest::tableRows(doc);
        return sheet;
    }

    std::unique_ptr<lang::MainCalculation> calc;
    ReportWorkspace workspace{messenger};
    ScriptedDocumentHost host;
};

TEST_F(PaySheetDemoTest, EachSheetShowsTheHandWorkedAmounts)
{
    const std::map<int, demoexpected::Expected> expected = demoexpected::expectedRows();
    ASSERT_FALSE(expected.empty());
    for (const auto &[tn, e] : expected) {
        SCOPED_TRACE(tn);
        const Sheet sheet = print(tn);
        ASSERT_FALSE(sheet.rows.empty());
        EXPECT_EQ(sheet.rows.front(), QStringList({"Код", "Вид оплаты", "Дни", "Часы", "Сумма"}));
        std::map<int, double> byType;
        double accrued = -1, deducted = -1;
        for (const QStringList &row : sheet.rows) {
            if (row.value(1) == QStringLiteral("Итого начислено"))
                accrued = amountOf(row.value(4));
            else if (row.value(1) == QStringLiteral("Итого удержано"))
                deducted = amountOf(row.value(4));
            else if (bool ok = false; row.value(0).toInt(&ok), ok)
                byType[row.value(0).toInt()] += amountOf(row.value(4));
        }
        for (const auto &[vop, amount] : e.amounts)
            EXPECT_NEAR(byType[vop], amount, 0.005) << "type " << vop;
        for (int vop : e.absent)
            EXPECT_EQ(byType.count(vop), 0u) << "type " << vop;
        EXPECT_GE(accrued, 0);
        EXPECT_GE(deducted, 0);
        EXPECT_NEAR(accrued - deducted, e.toPay, 0.005);

        // The amount to pay and the employee's particulars in the sheet's text.
        const QStringList lines = sheet.text.split(QLatin1Char('\n'));
        const QStringList toPay = lines.filter(QStringLiteral("К выплате: "));
        ASSERT_EQ(toPay.size(), 1);
        EXPECT_NEAR(amountOf(toPay[0].mid(toPay[0].indexOf(QLatin1Char(':')) + 1)), e.toPay, 0.005);
        EXPECT_TRUE(sheet.text.contains(QStringLiteral("Расчетный листок за декабрь 2025 года")));
        EXPECT_EQ(lines.filter(QStringLiteral("Табельный номер: ") + QString::number(tn)).size(),
                  1);
        EXPECT_FALSE(sheet.text.contains(QStringLiteral("ТАБЛИЦА_ОПЛАТ")));
        EXPECT_FALSE(lines.filter(QStringLiteral("Должность: ")).value(0).trimmed().endsWith(':'));
        EXPECT_TRUE(host.shown.at(0).caption.startsWith(QStringLiteral("Расчетный листок: ")));
    }
}

// The pay sheet asked for a quarter month by month: one sheet a month, the closed months read
// from the archive; each sheet's totals are those of its month's pay rows.
TEST_F(PaySheetDemoTest, MonthByMonthTheClosedMonthsComeFromTheArchive)
{
    const int recNo = FindStandardStatement(dm);
    std::optional<ReportDefinition> def = LoadDefinition(dm, recNo);
    ASSERT_TRUE(def);
    ReportDefinition changed = *def;
    changed.PUT_DATE = true;
    changed.MONTH = true;
    ASSERT_TRUE(WriteDefinition(dm, changed, *def));
    host.chosenFrom = QStringLiteral("202510");
    host.chosenTo = QStringLiteral("202512");

    const int tn = 1010;
    const Sheet sheet = print(tn);
    const QStringList lines = sheet.text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.filter(QStringLiteral("Расчетный листок за ")),
              QStringList({"Расчетный листок за октябрь 2025 года",
                           "Расчетный листок за ноябрь 2025 года",
                           "Расчетный листок за декабрь 2025 года"}));

    // Accrued and deducted of each month, from its rows.
    std::map<QString, std::pair<double, double>> months;
    auto add = [&](const QString &month, int vop, double sm) {
        auto &m = months[month];
        (data::GetProp(dm, vop, QStringLiteral("PVP")) ? m.first : m.second) += sm;
    };
    xbase::Table &arc = *dm.TableZarArc.get();
    for (arc.goTop(); !arc.eof(); arc.skip())
        if (int(arc.number(arc.fieldIndex("TN"))) == tn)
            add(QString::fromStdString(arc.text(arc.fieldIndex("MES"))),
                int(arc.number(arc.fieldIndex("VOP"))), arc.number(arc.fieldIndex("SM")));
    xbase::Table &zar = *dm.TableZarRas.get();
    zar.setOrder("");
    for (zar.goTop(); !zar.eof(); zar.skip())
        if (int(zar.number(zar.fieldIndex("TN"))) == tn)
            add(QStringLiteral("202512"), int(zar.number(zar.fieldIndex("VOP"))),
                zar.number(zar.fieldIndex("SM")));
    std::vector<double> accrued, deducted;
    for (const QStringList &row : sheet.rows) {
        if (row.value(1) == QStringLiteral("Итого начислено"))
            accrued.push_back(amountOf(row.value(4)));
        else if (row.value(1) == QStringLiteral("Итого удержано"))
            deducted.push_back(amountOf(row.value(4)));
    }
    ASSERT_EQ(accrued.size(), 3u);
    ASSERT_EQ(deducted.size(), 3u);
    const char *keys[] = {"202510", "202511", "202512"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_GT(months[keys[i]].first, 0);
        EXPECT_NEAR(accrued[size_t(i)], months[keys[i]].first, 0.005);
        EXPECT_NEAR(deducted[size_t(i)], months[keys[i]].second, 0.005);
    }
}

} // namespace
