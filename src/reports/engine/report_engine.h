// Everything between a run's employee loop and its output document: the columns with their
// values and totals, the run's layout and order list, the work tables and the pay-type
// breakdown, the walk over pay records of the kind "SRS" and the sorted read-back into an
// OutputSink. One engine serves one run; the run (its start, parameters and employee loop)
// drives it in this order:
//
//   ReportEngine e(dm);
//   e.ctx.setDefinition(def); e.ctx.vars = ...; e.ctx.RunFileKey = ...; period, order, options
//   e.StartRun();                                     totals and payment types emptied
//   e.LoadColumnDefinitions(texts, true);             compile errors leave as ESyntaxError
//   e.DescribeColumns();                              group key, heading groups, total columns
//   e.CreateWorkTable()                               false: stop (the message was shown)
//   e.ctx.analyzer = &runAnalyzer;                    before anything runs a formula
//   "SR", "SUM", "SPI": for each employee the run admits, e.StoreWorkRow(), then
//                       OutputSortedRows(e, sink, host)
//   "SRS":              RunCalcList(e, host, sink)
//   e.CloseWorkTables();                              the files stay in WORK
//
// The document side (sheets, totals, templates) reads the columns (e.columns), the
// breakdown's cells (e.payTypes.CellData) and the totals through ColumnValueText.
#pragma once

#include "reports/engine/output_sink.h"
#include "reports/engine/pay_types.h"
#include "reports/engine/report_columns.h"
#include "reports/engine/run_context.h"
#include "reports/engine/run_layout.h"
#include "reports/engine/walk_host.h"
#include "reports/engine/work_tables.h"

namespace reports {

class ReportEngine
{
public:
    explicit ReportEngine(data::TDMform &dm)
        : ctx(dm), columns(ctx), payTypes(ctx, columns), work(ctx, columns, payTypes)
    {
    }
    ReportEngine(const ReportEngine &) = delete;
    ReportEngine &operator=(const ReportEngine &) = delete;

    RunContext ctx;
    ReportColumns columns;
    PayTypeBreakdown payTypes;
    WorkTables work;
    RunLayout layout;
    SortList sortList;

    // The start of a run: the group and running totals of every entry, the payment types met.
    void StartRun();
    // The columns and the order list (ctx.SortIndex is the run's choice in it).
    void LoadColumnDefinitions(const DefinitionTexts &texts, bool compile);
    void DescribeColumns();
    bool CreateWorkTable() { return work.CreateWorkTable(layout, sortList); }
    bool StoreWorkRow() { return work.StoreWorkRow(); }
    // Closes both work tables (their files stay).
    void CloseWorkTables();
};

// The kind "SRS": walks the driving table (SPRRAB); for each employee that passes the key
// filter the employee's code runs, and when the employee condition holds the pay records of
// the period go into the work table (CollectPeriodRecords). Then the sorted output. False when
// the user stopped the walk: nothing is output.
bool RunCalcList(ReportEngine &engine, WalkHost &host, OutputSink &sink);
// The current employee's pay records of the period that pass the accrual condition, each
// stored by the column formulas (which see it as the current row of the work area ZAR): the
// closed months from ZARARC when the period starts in one, then the pay month from ZARVX. The
// period is taken by months; the run's own keys stay as chosen.
void CollectPeriodRecords(ReportEngine &engine);

// Reads the work table back in the chosen order into the sink: body rows (or text lines),
// group total rows on a change of the KeyItog columns, new sheets, the sheet and report totals.
void OutputSortedRows(ReportEngine &engine, OutputSink &sink, WalkHost &host);
// The caption of a group's total row, `value` being the group's KeyItog values together:
// "Итого по <Name>=\"<value>\"", the names of the KeyItog entries joined by "+"; a definition
// that words its groups (ItogName) reads "Итого по <ItogName> «<value>»" instead.
QString GroupTotalCaption(const std::vector<RunColumn> &entries, const QString &value);

} // namespace reports
