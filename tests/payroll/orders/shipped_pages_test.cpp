// Every document the base ships prints on a page with margins of at least 10 mm, in type of at
// least 8 pt and with its table cells' texts apart: each report and one-employee document of
// MASSOT printed on the demonstration base as its window prints it (the pages it is shown with,
// the document it saved), and every template and description the base carries.
#include "order_documents_fixture.h"

#include "../../reports/run/run_fixture.h"

#include "payroll/orders/order_print.h"

#include "reports/definitions/definition_record.h"
#include "reports/run/report_run.h"

#include "data/lookups.h"
#include "gui/services.h"

#include <QDirIterator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include <set>

namespace orderdocs {
namespace {

constexpr double kLeastMarginMm = 10;
constexpr double kLeastTypePt = 8;
// Pixels between a cell's lines and its text in the tables a report run lays out itself:
// neighbouring cells' texts (a number aligned right, a name aligned left) never run together.
// Tables a program makes (CREATETABLE) have no padding; their columns keep their texts apart.
constexpr double kLeastCellPaddingPx = 2;

// What a document prints in: its smallest type (blanks print nothing) and the smallest cell
// padding of its tables.
struct PrintedLook
{
    double type = 1000;
    double cellPadding = 1000;
};

PrintedLook lookOf(const QString &file)
{
    richtext::Document doc;
    QString error;
    EXPECT_TRUE(richtext::loadDocumentFile(file, doc, &error)) << error.toStdString();
    const QTextDocument *text = doc.textDocument();
    PrintedLook look;
    for (QTextBlock b = text->begin(); b.isValid(); b = b.next()) {
        if (const QTextTable *table = QTextCursor(b).currentTable())
            look.cellPadding = std::min(look.cellPadding, table->format().cellPadding());
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextFragment fragment = f.fragment();
            if (fragment.text().trimmed().isEmpty())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            look.type = std::min(look.type, format.hasProperty(QTextFormat::FontPointSize)
                                                ? format.fontPointSize()
                                                : text->defaultFont().pointSizeF());
        }
    }
    return look;
}

void expectMargins(const QMarginsF &mm, const std::string &what)
{
    EXPECT_GE(mm.left(), kLeastMarginMm) << what << " left";
    EXPECT_GE(mm.right(), kLeastMarginMm) << what << " right";
    EXPECT_GE(mm.top(), kLeastMarginMm) << what << " top";
    EXPECT_GE(mm.bottom(), kLeastMarginMm) << what << " bottom";
}

class ShippedPagesTest : public OrderDocumentsTest
{
protected:
    // The record number of the demonstration base's first order of the kind.
    uint32_t orderOfKind(const char *kind)
    {
        const mkbase::TableSpec &kadrs = table("KADRS");
        for (size_t i = 0; i < kadrs.rows.size(); ++i)
            if (mkbase::valueOf(kadrs.rows[i], "ID") == kind)
                return uint32_t(i + 1);
        return 0;
    }

    // A one-employee document as the toolbar, or for an order its window, prints it: the
    // current employee 1001, KADRS on an order of the document's kind.
    std::pair<gui::DocumentWindowRequest, QString> printDocument(int recNo, const QString &systemId)
    {
        DocumentPrinting printing(dm, messenger);
        EXPECT_TRUE(data::FindSR(dm, 1001));
        if (systemId.isEmpty())
            printing.services.PrintEmployeeDocument(recNo);
        else
            payroll::PrintOrderDocument(
                dm, printing.services, systemId,
                orderOfKind(systemId == QLatin1String("ШТАТ") ? "ШТАТ" : "ПО ПРЕДПРИЯТИЮ"));
        if (printing.host.shown.size() != 1u) {
            ADD_FAILURE() << "no document shown";
            return {};
        }
        return {printing.host.shown[0],
                common::PathUnder(path, reports::EmployeeDocumentFile(dm.TempFileNumber))};
    }

    // A report as the runner window runs it for the pay month over the enterprise.
    std::pair<gui::DocumentWindowRequest, QString> runReport(int recNo)
    {
        runtest::ScriptedRunHost host;
        reports::ReportRun report(dm, host, nullptr);
        reports::RunChoices choices;
        choices.DefRecNo = recNo;
        EXPECT_EQ(report.Run(choices), reports::RunOutcome::Done);
        if (host.shown.empty())
            return {}; // a workbook or a text file: no page of ours
        return {host.shown[0], common::PathUnder(path, report.ResultFile())};
    }
};

// Each report and document of MASSOT, printed as its window prints it.
TEST_F(ShippedPagesTest, EveryShippedReportAndDocumentPrintsWithMarginsAndReadableType)
{
    open();
    std::set<QString> printed;
    const mkbase::TableSpec &massot = table("MASSOT");
    for (size_t i = 0; i < massot.rows.size(); ++i) {
        const auto &row = massot.rows[i];
        const QString name = QString::fromStdString(mkbase::valueOf(row, "NAMEOT"));
        const std::string kind = mkbase::valueOf(row, "ID_OT");
        if (mkbase::valueOf(row, "ID") != "OT" || kind == "GRU")
            continue;
        SCOPED_TRACE(name.toStdString());
        const QString systemId = QString::fromStdString(mkbase::valueOf(row, "ID_SYSTEM"));
        const auto [request, file] =
            kind == "DOC" ? printDocument(int(i + 1), systemId) : runReport(int(i + 1));
        if (file.isEmpty())
            continue;
        printed.insert(name);
        ASSERT_TRUE(request.marginsMm.has_value());
        expectMargins(*request.marginsMm, "page");
        const PrintedLook look = lookOf(file);
        EXPECT_GE(look.type, kLeastTypePt);
        if (kind == "SR" || kind == "SRS" || kind == "SUM")
            EXPECT_GE(look.cellPadding, kLeastCellPaddingPx);
    }
    // Every document that prints a page was printed, so none escaped the check.
    for (const char *document :
         {"Расчетная ведомость", "Свод по видам оплат", "Расчетный листок",
          "Приказ по предприятию о приеме", "Приказ по предприятию о переводе",
          "Приказ по предприятию об отпуске", "Приказ по предприятию об увольнении",
          "Приказ по предприятию о командировке", "Приказ об изменении штатного расписания",
          "Штатное расписание (форма Т-3)"})
        EXPECT_EQ(printed.count(QString::fromUtf8(document)), 1u) << document;
}

// The templates and object descriptions the base carries keep their own page when they are
// opened and printed in the document window.
TEST_F(ShippedPagesTest, EveryShippedTemplateHasMarginsAndReadableType)
{
    open();
    int files = 0;
    QDirIterator it(path + QStringLiteral("/Sablon"), {"*.rtf", "*.rvf"}, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        SCOPED_TRACE(file.toStdString());
        ++files;
        richtext::Document doc;
        QString error;
        ASSERT_TRUE(richtext::loadDocumentFile(file, doc, &error)) << error.toStdString();
        const richtext::PageSetup &page = doc.pageSetup();
        expectMargins(QMarginsF(page.leftMm, page.topMm, page.rightMm, page.bottomMm), "page");
        EXPECT_GE(lookOf(file).type, kLeastTypePt);
    }
    EXPECT_GE(files, 15);
}

} // namespace
} // namespace orderdocs
