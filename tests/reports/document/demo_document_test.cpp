// End to end on the demonstration base: a list of its employees saved into the base's TXT
// folder opens through the Services entry with the caption, margins and orientation of a
// definition row, and prints to PDF with its sheet captions.
#include "document_fixtures.h"
#include "fake_window_host.h"

#include "demo_staff.h"

#include "common/messenger.h"
#include "data/data_module.h"
#include "gui/editors/rich_text_editor.h"
#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_look.h"
#include "reports/document/document_window_service.h"
#include "reports/document/print_form.h"
#include "richtext/rvf_format.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <QDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace reports;
using namespace doctest;

namespace fs = std::filesystem;

TEST(DemoDocument, EmployeesOfTheDemoBaseOpenWithADefinitionsPageAndPrintWithSheetCaptions)
{
    const fs::path folder =
        fs::temp_directory_path() / ("reports_doc_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    testbase::writeDemoBase(folder);
    const QString base = QString::fromStdString(folder.string());
    QDir(base).mkpath(QStringLiteral("TXT"));

    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm(env, messenger, base);
    dm.SetBaseFolder(base);

    // The employees, read from SPRRAB.
    std::vector<DemoEmployee> staff;
    ASSERT_TRUE(ReadDemoEmployees(dm, staff));
    QStringList names;
    for (const DemoEmployee &e : staff)
        names << e.surname + QLatin1Char(' ') + e.name;
    ASSERT_EQ(names.size(), 25);

    // A definition row made landscape with margins of its own.
    data::OpenRequest massot{QStringLiteral("DBF\\"), QStringLiteral("MASSOT"),
                             QStringLiteral("ot1")};
    ASSERT_TRUE(dm.OpenApDBF(dm.TableOt, massot).ok());
    dm.TableOt->goTop();
    const int recNo = int(dm.TableOt->recno());
    const std::optional<ReportDefinition> asRead = LoadDefinition(dm, recNo);
    ASSERT_TRUE(asRead);
    ReportDefinition def = *asRead;
    def.ORIENT = 1;
    def.LEFT = 25;
    def.RIGHT = 12;
    def.TOP = 30;
    def.BOTTOM = 18;
    ASSERT_TRUE(WriteDefinition(dm, def, *asRead));
    const ReportDefine look = SetReport(*LoadDefinition(dm, recNo));

    // The document: a heading and a table of the employees, big enough for several sheets.
    richtext::Document doc(richtext::StyleSheet::tableDefault());
    doc.addParagraph(QStringLiteral("Список сотрудников"), 9, 1);
    richtext::Table t = doc.addTable(1, 3);
    t.setCellText(0, 0, QStringLiteral("№"), 8);
    t.setCellText(0, 1, QStringLiteral("Сотрудник"), 8);
    t.setCellText(0, 2, QStringLiteral("Подпись"), 8);
    t.appendRows(int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        t.setCellText(i + 1, 0, QString::number(i + 1), 0);
        t.setCellText(i + 1, 1, names[i], 0);
        t.setCellText(i + 1, 2, QStringLiteral("\r\r"), 0); // room to sign in
    }
    ASSERT_TRUE(writeBytes(base + QStringLiteral("/TXT/staff.rvf"), richtext::writeRvf(doc)));

    gui::FakeWindowHost host;
    host.folder = base;
    host.dm = &dm;
    host.serviceSet.provide(DocumentWindowHandlers(host));
    richtext::PageSetup page;
    DefMargin(page, look);
    gui::DocumentWindowRequest request;
    request.caption = QStringLiteral("Отчет: ") + look.NAMEOT;
    request.loadFile = QStringLiteral("txt\\STAFF.rvf");
    request.marginsMm = QMarginsF(page.leftMm, page.topMm, page.rightMm, page.bottomMm);
    request.landscape = look.ORIENT == 1;
    request.pageNumbers = true;
    ASSERT_EQ(host.services().OpenDocumentWindow(request), gui::ServiceAnswer::Done);
    auto *w = qobject_cast<TPrintForm *>(host.childWindows().last());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Отчет: ") + look.NAMEOT);
    EXPECT_EQ(host.tabs[w->handle()], w->windowTitle());
    const richtext::PageSetup &shown = w->editor().document().pageSetup();
    EXPECT_EQ(shown.leftMm, 25);
    EXPECT_EQ(shown.rightMm, 12);
    EXPECT_EQ(shown.topMm, 30);
    EXPECT_EQ(shown.bottomMm, 18);
    EXPECT_TRUE(w->logic().printedPage().landscape);
    EXPECT_TRUE(w->editor().document().textDocument()->toPlainText().contains(names.last()));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = base + QStringLiteral("/staff.pdf");
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(w->logic().print(printer, {}));
    const QStringList pages = pdfPageTexts(pdf);
    ASSERT_GE(pages.size(), 2);
    for (int p = 0; p < pages.size(); ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Лист %1 из %2").arg(p + 1).arg(pages.size())))
            << pages[p].toStdString();
    EXPECT_TRUE(pages.join(QLatin1Char('\n')).contains(names.first()));
    EXPECT_TRUE(messenger.messages.empty());
    EXPECT_TRUE(host.messages.messages.empty());
    EXPECT_TRUE(w->close());
    fs::remove_all(folder);
}
