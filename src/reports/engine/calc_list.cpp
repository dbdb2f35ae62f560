// The engine's set-up steps and the walk of the kind "SRS".
#include "reports/engine/pay_record_walk.h"
#include "reports/engine/read_ahead.h"
#include "reports/engine/report_engine.h"

#include "data/data_module.h"
#include "xbase/table.h"

namespace reports {

void ReportEngine::StartRun()
{
    columns.ClearRunTotals();
    payTypes.Clear();
    ctx.RowNumber = 0;
}

void ReportEngine::LoadColumnDefinitions(const DefinitionTexts &texts, bool compile)
{
    columns.LoadColumnDefinitions(texts, compile);
    sortList = FillSortList(ctx.def, columns);
}

void ReportEngine::DescribeColumns()
{
    layout = reports::DescribeColumns(columns, ctx.kind);
}

void ReportEngine::CloseWorkTables()
{
    ctx.dm.CloseTable(ctx.dm.TableWork);
    ctx.dm.CloseTable(ctx.dm.TableWork1);
}

void CollectPeriodRecords(ReportEngine &engine)
{
    RunContext &ctx = engine.ctx;
    WalkPeriodPayRecords(ctx, MonthKeyOf(ctx.PeriodFromKey), MonthKeyOf(ctx.PeriodToKey), true,
                         [&](xbase::Table &) {
                             if (engine.columns.AccrualCondition())
                                 engine.work.StorePayRecord();
                         });
}

bool RunCalcList(ReportEngine &engine, WalkHost &host, OutputSink &sink)
{
    data::TDMform &dm = engine.ctx.dm;
    data::TableObject &driving = engine.ctx.DrivingTable ? *engine.ctx.DrivingTable : dm.TableSR;
    xbase::Table &t = *driving.get();
    {
        ReadAhead readAhead(t);
        t.goTop();
        host.StartGauge(int(t.recCount()));
        int counted = 0;
        for (; !t.eof(); t.skip()) {
            if (!host.NextEmployee(++counted))
                return false;
            if (!host.PassesKeyFilter())
                continue;
            host.RunEmployeeCode();
            if (engine.columns.EmployeeCondition())
                CollectPeriodRecords(engine);
        }
    }
    OutputSortedRows(engine, sink, host);
    return true;
}

} // namespace reports
