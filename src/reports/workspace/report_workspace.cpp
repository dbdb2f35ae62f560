/*
 * Fills templates and assembles result documents in four in-memory buffers. A template is loaded
 * into a buffer, its field names are replaced by plain text, by a stored rich-text field that
 * passes through Hyper, or by a copy of a program's table, and the result is inserted into or
 * appended to another buffer. Clearing a buffer or loading a template also drops the records of
 * tables that went with the old content.
 */
#include "reports/workspace/report_workspace.h"

#include "reports/definitions/text_entries.h"
#include "reports/workspace/stored_documents.h"

#include "common/messenger.h"
#include "richtext/search.h"

namespace reports {

namespace {

// Not owned: only the pointer is kept, so whoever sets it must take it out before the workspace is
// destroyed.
ReportWorkspace *gProcessWorkspace = nullptr;

bool isHypertextColumn(const TInfoColumn &column)
{
    return column.Type.trimmed().compare(QLatin1String("G"), Qt::CaseInsensitive) == 0;
}

} // namespace

richtext::StyleSheet ReportWorkspace::RunnerDocumentStyles()
{
    richtext::StyleSheet sheet = richtext::StyleSheet::documentDefault();
    sheet.text[10].size = 8;
    richtext::TextStyle &title = sheet.text[11];
    title.name = QStringLiteral("Titul");
    title.bold = title.underline = true;
    return sheet;
}

// Members are built in declaration order, so the documents read sheets_, not the parameter it was
// moved from. tables_ keeps references to table_ and work_ and must stay declared after them.
ReportWorkspace::ReportWorkspace(common::Messenger &messenger, BlobReader blobs,
                                 WorkspaceSheets sheets)
    : messenger_(messenger), blobs_(std::move(blobs)), sheets_(std::move(sheets)),
      work_(sheets_.document), table_(sheets_.table), hyper_(sheets_.document),
      main_(sheets_.document), tables_(table_, work_)
{
}

richtext::Document &ReportWorkspace::buffer(Buffer which)
{
    switch (which) {
    case Buffer::Work:
        return work_;
    case Buffer::Table:
        return table_;
    case Buffer::Hyper:
        return hyper_;
    case Buffer::Main:
        break;
    }
    return main_;
}

void ReportWorkspace::Clear()
{
    for (Buffer b : {Buffer::Work, Buffer::Table, Buffer::Hyper, Buffer::Main}) {
        richtext::Document &doc = buffer(b);
        doc.clear();
        doc.setStyleSheet(b == Buffer::Table ? sheets_.table : sheets_.document);
    }
    // Only now are the pointers of the deleted tables null, which is how their records are
    // recognised.
    tables_.dropStale();
}

void ReportWorkspace::Clear(Buffer which)
{
    buffer(which).clear();
    tables_.dropStale();
}

void ReportWorkspace::SetDocumentStyles(const richtext::StyleSheet &sheet)
{
    // Kept as well as applied, so the next Clear() gives this sheet again and not the
    // constructor's.
    sheets_.document = sheet;
    for (Buffer b : {Buffer::Work, Buffer::Hyper, Buffer::Main})
        buffer(b).setStyleSheet(sheet);
}

bool ReportWorkspace::LoadTemplate(Buffer which, const QString &path)
{
    QString message;
    const bool loaded = ReadTemplateFile(path, buffer(which), &message);
    if (!loaded)
        messenger_.ErrorBox(nullptr, message);
    tables_.dropStale();
    return loaded;
}

int ReportWorkspace::SubstituteField(Buffer which, const TInfoColumn &column, const QString &value)
{
    richtext::Document &doc = buffer(which);
    const richtext::SearchOptions words; // case, whole word, blank and comma
    // A negative CountIn counts as 0: -1 replaces every hit, 2 at most two.
    const int most = std::max(column.CountIn, 0);
    doc.moveCaretToStart();
    if (isHypertextColumn(column)) {
        // The field is read only for a template that names it.
        if (!richtext::findNext(doc, column.Name, words))
            return 0;
        // The search left the caret at the first hit; replacing from there could miss it.
        doc.moveCaretToStart();
        if (!LoadInfoBlob(column.Number))
            return 0;
        return richtext::replaceWithDocument(doc, column.Name, hyper_, words, most);
    }
    // The table must belong to this workspace. A number without an entry, another owner's table or
    // one already gone falls through to the value text.
    if (column.NumberTable > 0)
        if (const lang::ReportTableEntry *e = lang::ReportTableAt(column.NumberTable);
            e && e->owner == &tables_)
            if (const std::unique_ptr<richtext::Document> copy = tables_.copyOf(e->table))
                return richtext::replaceWithDocument(doc, column.Name, *copy, words, most);
    return richtext::replaceText(doc, column.Name, value, words, most);
}

bool ReportWorkspace::LoadInfoBlob(int number)
{
    // Emptied before anything can fail, so an earlier record's field is not left for this one.
    hyper_.clear();
    if (!blobs_)
        return false;
    const StoredBlob blob = blobs_(number);
    if (!blob.found)
        return false;
    QString message;
    if (!ReadStoredDocument(blob.bytes, StoredForm::Rvf, blob.name, hyper_, &message)) {
        messenger_.ErrorBox(nullptr, message);
        return false;
    }
    return true;
}

void ReportWorkspace::InsertFromEditor(Buffer source, Buffer target)
{
    richtext::insertDocumentAtCaret(buffer(target), buffer(source));
}

void ReportWorkspace::AppendFromEditor(Buffer source, Buffer target, bool pageBreak)
{
    richtext::appendDocument(buffer(target), buffer(source), pageBreak);
}

ReportWorkspace *ProcessWorkspace()
{
    return gProcessWorkspace;
}

void SetProcessWorkspace(ReportWorkspace *workspace)
{
    gProcessWorkspace = workspace;
    // A null workspace takes the tables out of the language too, so it keeps no pointer into a
    // workspace being removed.
    lang::SetProcessReportTables(workspace ? &workspace->scriptTables() : nullptr);
}

} // namespace reports
