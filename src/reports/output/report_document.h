// The document a report run builds: the output sink of the sorted output on the Main buffer of
// the run's workspace, and the parts around the table. Sheet by sheet: a page break from the
// second sheet on, the date and sheet-number line, the heading lines (or the heading template),
// and a table with its heading rows (group captions merged over their columns, captions over
// two rows, column numbers), body rows and the group, sheet and report total rows. Around the
// table: the title template before it, the footer template and the sum sheet (a template with
// the sum lines filled, or the plain two-column sheet) after it; the statistics of an algorithm
// without columns; for the kind "DOC" one filled template per employee, several per page.
//
// The run drives it (issue of the run: start, parameters, employee loop):
//
//   ReportDocument doc(engine, workspace);
//   doc.heading = {...};                         caption, organisation, period, start
//   doc.masks = texts.masks;  doc.LoadTemplateMasks()      false: stop the run
//   doc.StartRun();                              buffers emptied, fonts, sheet 0, XWidth
//   "SR", "SUM", "SPI": OutputSortedRows(engine, doc, host); doc.AddClosingParts();
//   "SRS":              RunCalcList(engine, host, doc)
//   "DOC":              doc.FillTemplateForEmployee() for each admitted employee
//   an algorithm without columns: doc.AddCalcStatistics(...) when Main is still empty
//
// Table rows are appended and filled through richtext::Table, so they stay held back from Qt
// (deferred_rows.h) until the document is saved or shown. Everything works on the workspace in
// memory; saving and showing the result belong to the run.
#pragma once

#include "reports/definitions/text_entries.h"
#include "reports/engine/output_sink.h"
#include "reports/output/pay_type_tables.h"

#include "richtext/page_setup.h"
#include "richtext/table.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace reports {

class ReportEngine;
class ReportWorkspace;
struct ReportDefine;

// The heading lines of each sheet, as the run knows them.
struct DocumentHeading
{
    QString caption;      // the runner window's caption
    QString organisation; // ZSETUP.NAME_OR
    QString period;       // the period in words
    QDateTime started;    // the start of the run (the DAT_TIME line)
};

// The arithmetic of putting one-employee copies on pages: `used` grows by the copy's height and
// a gap; the copy fits while the page's height is not exceeded. One unit throughout (layout
// units: the page's text height, the copy's laid-out height, the gap).
bool FitsOnSheet(double pageHeight, double &used, double height, double gap = 10);

// The page a definition prints on (A4 by ORIENT unless PAGEHEIGHT and PAGEWIDTH are given) with
// its margins.
richtext::PageSetup DefinitionPage(const ReportDefine &look);

class ReportDocument final : public OutputSink
{
public:
    ReportDocument(ReportEngine &engine, ReportWorkspace &workspace);
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    DocumentHeading heading;
    InfoMask masks; // the definition's templates (LoadMaskDefs), names relative to the base

    // The templates a run cannot do without: the "DOC" document and the title (a run stops when
    // one is missing or cannot be read) and the sum sheet (reported, then left out). False:
    // the run must stop; the message was shown.
    bool LoadTemplateMasks();
    // A one-employee document's templates: the document (its absence stops), the sum sheet
    // (told, left out) and the title (its absence stops); whether they read is seen when they
    // are loaded. False: stop; the message was shown.
    bool CheckEmployeeDocumentTemplates();
    // Start of a run: the buffers emptied, the runner's styles with the definition's fonts,
    // the definition's page, sheet number 0, XWidth measured, the copies of "DOC" reset.
    void StartRun();

    // ---- the sink of the sorted output
    void AddTitle() override;
    void StartSheet() override;
    bool NeedsNewSheet(int rowsOnSheet) override;
    void AddBodyRow(const BodyRow &row) override;
    void AddGroupTotalRow(const TotalRow &row) override { addTotalRow(row, false); }
    void AddSheetTotalRow(const TotalRow &row) override { addTotalRow(row, false); }
    void AddReportTotalRow(const TotalRow &row) override { addTotalRow(row, true); }
    void EndSheet() override;
    void AddTextLine(const QString &line) override;

    // A sheet starts: page break from the second sheet on, the date and sheet line, the heading
    // (template or lines) and, with captions, a new table with its heading rows. Nothing with
    // "Выдавать только итоги".
    void AddSheetHeader(bool captions);

    // ---- templates and sums
    // After the sorted output of the kinds "SR", "SUM" and "SPI": the footer template and the
    // sum sheet (by its template, else the plain one).
    void AddClosingParts();
    // Loads a template into Work, fills the sum lines' markers with their sums and appends it to
    // Main. False when it could not be read (the loader's message was shown).
    bool AddTemplateWithSums(const QString &name);
    void AddHeadingTemplate() { AddTemplateWithSums(masks.MaskHeading); }
    // The sum-sheet template (only with ITOG_LIST). A workbook is not part of the document: the
    // run fills a copy of it after the output (excel_output.h).
    void AddSumSheet();
    // Without a sum-sheet template (only with ITOG_LIST): the entries with Sum as rows of a
    // two-column table, their names and GroupSum.
    void AddPlainSumSheet();
    // Replaces entry i's marker in Work by the value (or the program's table NumberTable); a
    // hypertext column's marker by nothing. The number of hits replaced.
    int ReplaceColumnMarker(int i, const QString &value);
    // The result of an algorithm without columns: its name and the pay records it wrote.
    void AddCalcStatistics(int newDocs, int fixedDocs, double sum);

    // ---- the kind "DOC"
    // The current employee's copy of the document template, every entry's marker replaced by
    // its value, appended to Main: on the same page while it fits (AUTOLIST: by height; else
    // STRLIST copies a page), else from a new page.
    void FillTemplateForEmployee();

    // What a one-employee document adds to the copies (the runner leaves them empty): its
    // hypertext entries filled from the employee's fields, its per-document code run once the
    // template is loaded, a step for every entry (the progress window), and the measures of the
    // page arrangement (tests give their own; by default the page's text height and the copy's
    // laid-out height).
    struct CopyHooks
    {
        bool fillHypertext = false;
        std::function<void()> afterLoad;
        std::function<void(int index, int count)> entryStep;
        std::function<double(richtext::Document &copy)> copyHeight;
        std::function<double()> pageHeight;
    } copyHooks;

    int SheetNumber() const { return sheet_; }
    double XWidth() const { return xWidth_; }
    int HeadingRowCount() const;

private:
    QString templatePath(const QString &name) const;
    bool checkTemplate(const QString &name, bool read = true);
    void addHeadingLines();
    void addHeadingRows();
    void addCaption(int row, int col);
    // A new row at the end of the sheet's table with the look of its first body row, or with
    // every cell's look set when it has none yet.
    int newRow(quint32 lineColor, std::optional<quint32> fill, int textStyle);
    void addTotalRow(const TotalRow &row, bool reportTotal);
    void addPayTypeCell(int row, const OutputCell &cell, bool reportTotal);
    PayTypeTables payTypeTables(bool reportTotal) const;
    void fillSumLines(bool sumSheet);

    ReportEngine &e_;
    ReportWorkspace &ws_;
    int sheet_ = 0;
    double xWidth_ = 0;
    int textLineStyle_ = 0; // the body's look in a fixed-pitch font: the lines of a text output
    std::optional<richtext::Table> table_; // the sheet's table
    int bodyPattern_ = -1;                 // its first body row
    int bodyPatternColor_ = 0;
    // "DOC": copies on the current page and the height they use; the template failed to load.
    int copies_ = 0;
    double used_ = 0;
    bool mainTemplateFailed_ = false;
};

} // namespace reports
