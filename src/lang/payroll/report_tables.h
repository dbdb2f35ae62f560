// The tables a report's program builds itself or finds in its template (CREATETABLE, FINDTABLE
// and the other report-table functions), and where they live.
//
// The language does not know documents. It talks to an implementation of ReportTables, the
// report workspace (src/reports/workspace), which keeps the documents and hands out opaque
// table ids. The language keeps the numbered list that programs see: table number n is entry
// n - 1, with the workspace that made it, its id and its style (-1 for a created table, the
// text style of the found label otherwise).
//
// Which workspace programs talk to: the one a runner puts in place for its run
// (ReportTablesScope), else the process workspace the program plugs in at start. With none
// (a batch run), the functions end the run with a message.
//
// Rows and columns count from 0. Calls with a row or column outside the table return false and
// change nothing; the functions turn that into a run-time error.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace lang {

using ReportTableId = qint64;

// Text that SETVALUECELL adds to a cell, and its look.
struct ReportCellText
{
    QString text;    // further lines after "\r", "\r\n" or "\n" start paragraphs of paraStyle
    double size = 0; // points; for a created table above 0 resizes every created table's text
    bool bold = false;
    int paraStyle = 0;
    // -1: a table made by CREATETABLE; else the text style of the label FINDTABLE found.
    int labelStyle = -1;
    // A found table: a copy of the label's style with `bold` set in place of the label's own
    // (the call gave five or more arguments).
    bool styleCopy = false;
};

class ReportTables
{
public:
    virtual ~ReportTables() = default;

    // A new table in the workspace's table document, with the classic look in `borderWidth`.
    virtual ReportTableId createTable(int rows, int columns, int borderWidth) = 0;
    struct Found
    {
        ReportTableId table = 0;
        int labelStyle = 0;
    };
    // The innermost table of the work document holding `label` (case and whole word matched,
    // searched from the start); the label's cell becomes the table's selection. None when the
    // label is not found or stands outside any table.
    virtual std::optional<Found> findTable(const QString &label) = 0;
    // False once the table is gone (its document was cleared or loaded anew).
    virtual bool isValid(ReportTableId table) const = 0;

    virtual int rowCount(ReportTableId table) const = 0;
    virtual int columnCount(ReportTableId table) const = 0;
    virtual void setBorderWidth(ReportTableId table, int width) = 0;
    // The fixed width (layout units) of a column; 0 or less makes it automatic.
    virtual void setColumnWidth(ReportTableId table, int column, int width) = 0;
    // `count` rows before row `position` (rows() appends), looking like the row above; they
    // become the selection.
    virtual bool insertRows(ReportTableId table, int position, int count) = 0;
    // `count` rows below the selection's bottom row, looking like it; they become the
    // selection. A table without a selection gets none.
    virtual void insertRowsBelowSelection(ReportTableId table, int count) = 0;

    virtual bool addCellText(ReportTableId table, int row, int column,
                             const ReportCellText &text) = 0;
    // Paragraph style of every paragraph of the cell.
    virtual bool setCellAlign(ReportTableId table, int row, int column, int paraStyle) = 0;
    // 0 top, 1 middle, 2 bottom.
    virtual bool setCellVAlign(ReportTableId table, int row, int column, int align) = 0;
    // Colours are Windows colour numbers (0x00BBGGRR).
    virtual bool setCellFill(ReportTableId table, int row, int column, quint32 color) = 0;
    virtual void setBorderColor(ReportTableId table, quint32 color) = 0;
    virtual bool canMerge(ReportTableId table, int top, int left, int columnSpan,
                          int rowSpan) const = 0;
    virtual void merge(ReportTableId table, int top, int left, int columnSpan, int rowSpan) = 0;
};

// ---- the numbered list of the running program

struct ReportTableEntry
{
    ReportTables *owner = nullptr;
    ReportTableId table = 0;
    int style = -1; // -1 created; else the found label's text style
};

// The list, in number order. Emptied by DELETETABLES, by every new analyzer and by
// ClearReportTables; emptying forgets the tables, it does not remove them from any document.
std::vector<ReportTableEntry> &reportTableList();
// What the one-employee document calls before it runs a program.
void ClearReportTables();
// Table number n (from 1) when the list has it; nullptr otherwise.
const ReportTableEntry *ReportTableAt(int number);

// ---- the workspace programs talk to

// The workspace of programs run outside a runner (one-employee documents, buttons); the program
// plugs it in at start and takes it out (nullptr) before it is destroyed.
void SetProcessReportTables(ReportTables *tables);
// The runner's workspace while a scope is alive, else the process workspace; may be nullptr.
ReportTables *CurrentReportTables();

// Puts a workspace in place for the life of the scope (a runner's run), then the previous one.
class ReportTablesScope
{
public:
    explicit ReportTablesScope(ReportTables *tables);
    ~ReportTablesScope();
    ReportTablesScope(const ReportTablesScope &) = delete;
    ReportTablesScope &operator=(const ReportTablesScope &) = delete;

private:
    ReportTables *previous_;
    bool hadPrevious_;
};

} // namespace lang
