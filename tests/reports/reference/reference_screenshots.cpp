// Pictures of the reference windows, taken under an X server (not a test): on the demonstration
// base, the reference documents of a report with one document shown, the formula reference with
// the employees' group open, and the copy dialog with a text file and a table a run made. Each
// stays on screen for a few seconds and is also written to <folder>/<name>.png.
#include "../screenshot_pause.h"
#include "fake_window_host.h"

#include "base_copies.h"

#include "data/data_module.h"
#include "gui/editors/code_editor.h"
#include "reports/copying/copy_disk_form.h"
#include "reports/definitions/definition_record.h"
#include "reports/reference/formula_reference_window.h"
#include "reports/reference/ref_doc_window.h"
#include "xbase/environment.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

using reportstest::keep;

namespace {

// Builds a demonstration base in a temporary folder, appends a report definition with four
// reference documents, and then opens the windows one after another, handing each to keep. The
// fake host carries the data module and the base folder to the windows, so both are set before the
// first one opens. The small window declared here plays the caller of the formula reference, which
// needs a code editor to refer to. The target folder is the first argument, or the current folder
// without one, and a definition or documents window that cannot be made ends the run with code 1.
class EditorWindow : public gui::ChildWindow
{
public:
    EditorWindow() : gui::ChildWindow(QStringLiteral("FormOtParms"))
    {
        auto *box = new QVBoxLayout(this);
        editor = new gui::CodeEditor;
        // Adding the editor to the layout makes this window its parent, so it is deleted together
        // with the window.
        box->addWidget(editor);
    }
    gui::CodeEditor *editor;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // Declared before the data module, so it is destroyed after it: the folder is removed only
    // once dm is gone.
    QTemporaryDir baseDir;
    const std::filesystem::path folder = baseDir.path().toStdString();
    testbase::writeDemoBase(folder);
    const QString base = baseDir.path();

    xbase::Environment env;
    gui::FakeWindowHost host;
    data::TDMform dm(env, host.messages, base);
    dm.SetBaseFolder(base);
    host.dm = &dm;
    host.folder = base;

    reports::ReportDefinition d;
    d.ID = QStringLiteral("OT");
    d.ID_OT = QStringLiteral("SR");
    d.NO_OT = 1;
    d.NAMEOT = QStringLiteral("Список работников по отделам");
    d.INFO = QStringLiteral("Name=\"Карточка работника\", Path=\"Sablon\\SR.rtf\";\r\n"
                            "Name=\"Приказ о приеме\", Path=\"Sablon\\Prikaz_priem.rtf\";\r\n"
                            "Name=\"Положение о премировании\", Path=\"docs\\premia.rtf\";\r\n"
                            "Name=\"Свод\", Path=\"Sablon\\Svod.xlsx\";\r\n");
    const int recNo = reports::AppendDefinition(dm, d);
    if (recNo == 0)
        return 1;

    reports::TFormInfoDoc *docs = reports::TFormInfoDoc::Open(host, recNo);
    if (!docs)
        return 1;
    docs->resize(860, 520);
    docs->move(30, 30);
    // Row 1 is shown as a document; row 2, chosen below, points to a file that is not in the base,
    // which gives the second picture.
    docs->entryList()->setCurrentRow(1);
    keep(docs, out, QStringLiteral("reference_documents"));
    docs->entryList()->setCurrentRow(2);
    keep(docs, out, QStringLiteral("reference_documents_missing"));

    auto *caller = new EditorWindow;
    caller->showInHost(host);
    caller->editor->setCode(QStringLiteral("СУММА = \r\n"));
    reports::TFormHelp *help =
        reports::TFormHelp::Execute(host, caller->objectName(), caller->editor);
    help->resize(760, 560);
    help->move(60, 60);
    // Choosing a group only opens it. Choosing an entry inside it would insert into the editor and
    // close the window before the picture is taken.
    help->chooseItem(help->fieldTree()->topLevelItem(0));
    keep(help, out, QStringLiteral("formula_reference_fields"));
    help->pages()->setCurrentIndex(1);
    help->chooseItem(help->functionTree()->topLevelItem(0));
    keep(help, out, QStringLiteral("formula_reference_functions"));

    QDir(base).mkpath(QStringLiteral("TXT"));
    QFile text(base + QStringLiteral("/TXT/spisok.txt"));
    text.open(QIODevice::WriteOnly);
    text.write("1001 Иванов\r\n");
    text.close();
    // One line of the dialog can stand for several files: the table is listed once but brings its
    // index file along.
    std::vector<reports::FileToCopy> files = {
        {QStringLiteral("spisok.txt"), {base + QStringLiteral("/TXT/spisok.txt")}},
        {QStringLiteral("SPRRAB.dbf"),
         {base + QStringLiteral("/DBF/SPRRAB.dbf"), base + QStringLiteral("/DBF/SPRRAB.cdx")}}};
    reports::TCopyDiskForm copy(files, base, QStringLiteral("A:\\"), host.messages);
    copy.move(120, 120);
    copy.show();
    keep(&copy, out, QStringLiteral("copy_dialog"));
    return 0;
}
