// The work buffers of report documents: four rich-text documents in memory in which templates
// are filled and result documents assembled, and the tables the language's programs make and
// find there.
//
//   Work   a template being filled (one document, one sheet part)
//   Table  the tables made by CREATETABLE, until a template takes a copy
//   Hyper  a record's rich-text field on its way into a template
//   Main   the result document being assembled
//
// One workspace serves the whole process (one-employee documents, buttons, programs run outside
// a runner: ProcessWorkspace below); a runner makes its own for each run and puts its tables in
// place for the language with lang::ReportTablesScope(&workspace.scriptTables()).
//
// Messages go to the messenger; a failed load changes nothing.
#pragma once

#include "reports/workspace/script_tables.h"

#include "richtext/document.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace common {
class Messenger;
}
namespace data {
class TDMform;
}

namespace reports {

struct TInfoColumn;

enum class Buffer
{
    Work,
    Table,
    Hyper,
    Main
};

// A record's rich-text field as the workspace asks for it.
struct StoredBlob
{
    bool found = false;
    QByteArray bytes; // .rvf
    QString name;     // names the record in messages: "сотрудника 1001 (номер 2)"
};
// The field of the given element number of the record a report stands on.
using BlobReader = std::function<StoredBlob(int number)>;

// The current employee's fields (INFO rows of kind "SR", data::InfoKey).
BlobReader EmployeeBlobs(data::TDMform &dm);

// The style sheets of a workspace's buffers.
struct WorkspaceSheets
{
    // Of Work, Hyper and Main.
    richtext::StyleSheet document = richtext::StyleSheet::documentDefault();
    // Of Table: the cells of created tables use its styles 11 and 12.
    richtext::StyleSheet table = richtext::StyleSheet::tableDefault();
};

class ReportWorkspace
{
public:
    // The document sheet of a runner: 10 "SmallText" (the sheets' date and number line) in 8
    // points, the smallest type a printed page is read in; 11 "Titul" bold underlined.
    static richtext::StyleSheet RunnerDocumentStyles();

    explicit ReportWorkspace(common::Messenger &messenger, BlobReader blobs = {},
                             WorkspaceSheets sheets = {});
    ReportWorkspace(const ReportWorkspace &) = delete;
    ReportWorkspace &operator=(const ReportWorkspace &) = delete;

    richtext::Document &buffer(Buffer which);
    richtext::Document &work() { return work_; }
    richtext::Document &table() { return table_; }
    richtext::Document &hyper() { return hyper_; }
    richtext::Document &main() { return main_; }
    // What the language's report-table functions work on.
    ScriptTables &scriptTables() { return tables_; }

    // Empties all four buffers and gives them the workspace's sheets again, so a run never
    // inherits the look an earlier one set. Their tables are gone.
    void Clear();
    // Empties one buffer; its styles stay.
    void Clear(Buffer which);
    // The sheet of Work, Hyper and Main from now on (a runner's fonts), applied at once.
    void SetDocumentStyles(const richtext::StyleSheet &sheet);

    // Loads a template (.rtf or .rvf by the extension) into a buffer, replacing its content;
    // false after a message, the buffer unchanged.
    bool LoadTemplate(Buffer which, const QString &path);
    // Replaces the column's name in the buffer, searched from the start as a whole word with
    // case (words end at a blank or a comma), up to CountIn times (0: every hit); the search
    // goes on after what was put in. Puts in: for type "G" the record's field of the column's
    // Number (a hit stays when there is none); for NumberTable n above 0 a copy of the
    // program's table n when it has one; otherwise the value text in the hit's look. Returns
    // the number of hits replaced.
    int SubstituteField(Buffer which, const TInfoColumn &column, const QString &value);
    // Empties Hyper and loads the record's field of that element number into it; false when
    // there is none, or after a message when it cannot be read.
    bool LoadInfoBlob(int number);
    // The whole content of one buffer at the caret of another, or at its end.
    void InsertFromEditor(Buffer source, Buffer target);
    void AppendFromEditor(Buffer source, Buffer target, bool pageBreak = false);

private:
    common::Messenger &messenger_;
    BlobReader blobs_;
    WorkspaceSheets sheets_;
    richtext::Document work_;
    richtext::Document table_;
    richtext::Document hyper_;
    richtext::Document main_;
    ScriptTables tables_;
};

// The process's workspace, made and plugged into the language by the program at start
// (SetProcessWorkspace also sets lang::SetProcessReportTables); nullptr before that or after
// it was taken out.
ReportWorkspace *ProcessWorkspace();
void SetProcessWorkspace(ReportWorkspace *workspace);

} // namespace reports
