// The HR order documents the base ships, on a fresh copy of the demonstration base with rows
// of the test's own added to its source before it is written: the language's work areas over
// it, the department and position names of its books, and the one-employee document read back
// from the file it saved.
#pragma once

#include "../../data/data_fixture.h"
#include "../../reports/employee/scripted_document_host.h"
#include "../../reports/workspace/workspace_fixture.h"

#include "base_source.h"
#include "base_writer.h"
#include "demo_source.h"

#include "reports/employee/employee_document.h"
#include "reports/workspace/report_workspace.h"

#include "common/dates.h"
#include "common/paths.h"
#include "data/data_module.h"
#include "gui/services.h"
#include "lang/tables/base_work_areas.h"
#include "richtext/document_io.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orderdocs {

namespace fs = std::filesystem;
using Row = std::vector<std::pair<std::string, std::string>>;

// The one-employee document as the program's windows reach it: services whose
// PrintEmployeeDocument builds it headless on a workspace of its own; what it showed is in
// `host.shown`.
class DocumentPrinting
{
public:
    DocumentPrinting(data::TDMform &dm, common::RecordingMessenger &messenger)
        : workspace{messenger}
    {
        host.messages = &messenger;
        gui::Services::Handlers h;
        h.PrintEmployeeDocument = [this, &dm](int massot) {
            reports::EmployeeDocumentSetup setup;
            setup.workspace = &workspace;
            return reports::PrintEmployeeDocument(dm, host, setup, massot);
        };
        services.provide(h);
    }

    employeetest::ScriptedDocumentHost host;
    reports::ReportWorkspace workspace;
    gui::Services services;
};

// A document as the user sees it: its text and the rows of its tables, cells trimmed.
struct Printed
{
    QString text;
    std::vector<QStringList> rows;
    QString caption; // of the document window
};

class OrderDocumentsTest : public ::testing::Test
{
protected:
    OrderDocumentsTest()
    {
        source = mkbase::loadBaseSource(MARDIAN_SOURCE_DIR "/base");
        mkbase::addDemoRows(source, MARDIAN_SOURCE_DIR "/base/demo");
    }
    ~OrderDocumentsTest() override
    {
        dm.CloseAllFiles();
        lang::SetDefaultWorkAreas(nullptr);
        common::SetPayMonthProvider({});
    }

    mkbase::TableSpec &table(const char *name)
    {
        for (mkbase::TableSpec &t : source.tables)
            if (t.folder == "DBF" && t.name == name)
                return t;
        throw std::runtime_error(std::string("no table ") + name);
    }
    // Adds a row to the source (an empty value leaves the field blank, as an empty cell of a
    // rows file does); its record number in the written table.
    uint32_t addRow(const char *name, Row values)
    {
        std::erase_if(values, [](const auto &v) { return v.second.empty(); });
        mkbase::TableSpec &t = table(name);
        t.rows.push_back({std::move(values), "test"});
        mkbase::checkRows(t, t.rows.size() - 1);
        return uint32_t(t.rows.size());
    }

    // Writes the base and opens it as the program does, pay month December 2025.
    void open()
    {
        mkbase::writeBase(source, base);
        fs::create_directories(base / "WORK");
        fs::create_directories(base / "TXT");
        common::SetPayMonthProvider([] { return QStringLiteral("202512"); });
        dm.SetBaseFolder(path);
        ASSERT_TRUE(dm.OpenAll());
        ASSERT_TRUE(lang::OpenWorkAreaTables(dm));
        areas = std::make_unique<lang::BaseWorkAreas>(dm);
        lang::SetDefaultWorkAreas(areas.get());
        readBooks();
    }

    // The name of a book's row as the base keeps it.
    QString department(int code) const { return names.at({"NC", code}); }
    QString position(int code) const { return names.at({"DOLJ", code}); }

    // The employee's department and position in SPRRAB.
    std::pair<int, int> placeOf(int tn)
    {
        xbase::Table &sr = *dm.TableSR.get();
        const uint32_t back = sr.recno();
        std::pair<int, int> place{-1, -1};
        for (sr.goTop(); !sr.eof(); sr.skip())
            if (int(sr.number(sr.fieldIndex("TN"))) == tn)
                place = {int(sr.number(sr.fieldIndex("NC"))),
                         int(sr.number(sr.fieldIndex("DOLJ")))};
        sr.goTo(back);
        return place;
    }

    static Printed read(const QString &file)
    {
        Printed printed;
        richtext::Document doc;
        QString error;
        EXPECT_TRUE(richtext::loadDocumentFile(file, doc, &error)) << error.toStdString();
        printed.text = doc.textDocument()->toPlainText();
        printed.rows = workspacetest::tableRows(doc);
        return printed;
    }

    // The last document the one-employee document saved.
    Printed lastEmployeeDocument()
    {
        return read(common::PathUnder(path, reports::EmployeeDocumentFile(dm.TempFileNumber)));
    }

    std::vector<QString> errors() const { return messenger.texts(common::MessageKind::Error); }

    mkbase::BaseSource source;
    datatest::TempFolder folder;
    const fs::path base = folder.path() / "base";
    const QString path = QString::fromStdString(base.string());
    xbase::Environment env;
    common::RecordingMessenger messenger;
    data::TDMform dm{env, messenger, path};
    std::unique_ptr<lang::BaseWorkAreas> areas;

private:
    void readBooks()
    {
        xbase::OpenOptions o;
        o.path = (base / "DBF" / "SPRONE").string();
        std::unique_ptr<xbase::Table> table = env.open(o);
        xbase::Table &one = *table;
        for (one.goTop(); !one.eof(); one.skip())
            names[{QString::fromStdString(one.text(one.fieldIndex("ID"))).trimmed(),
                   int(one.number(one.fieldIndex("NPP")))}] =
                QString::fromStdString(one.text(one.fieldIndex("NAME"))).trimmed();
    }
    std::map<std::pair<QString, int>, QString> names;
};

} // namespace orderdocs
