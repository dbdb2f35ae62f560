/*
 * Keeps the numbered table list and the workspace pointers in one static state; switching
 * workspaces leaves the list alone, so each entry carries its owner for callers to compare.
 */
#include "lang/payroll/report_tables.h"

namespace lang {

namespace {

struct TablesState
{
    std::vector<ReportTableEntry> list;
    ReportTables *process = nullptr;
    ReportTables *scoped = nullptr;
    // Separate from the pointer, so a scope given nullptr still hides the process workspace.
    bool inScope = false;
};

TablesState &state()
{
    static TablesState s;
    return s;
}

} // namespace

std::vector<ReportTableEntry> &reportTableList()
{
    return state().list;
}

void ClearReportTables()
{
    state().list.clear();
}

const ReportTableEntry *ReportTableAt(int number)
{
    const std::vector<ReportTableEntry> &list = state().list;
    if (number < 1 || size_t(number) > list.size())
        return nullptr;
    // Points into the vector: adding or clearing entries can leave it dangling.
    return &list[size_t(number) - 1];
}

void SetProcessReportTables(ReportTables *tables)
{
    state().process = tables;
}

ReportTables *CurrentReportTables()
{
    const TablesState &s = state();
    return s.inScope ? s.scoped : s.process;
}

ReportTablesScope::ReportTablesScope(ReportTables *tables)
    : previous_(state().scoped), hadPrevious_(state().inScope)
{
    state().scoped = tables;
    state().inScope = true;
}

ReportTablesScope::~ReportTablesScope()
{
    // Nested scopes must end in reverse order, or a stale workspace returns.
    state().scoped = previous_;
    state().inScope = hadPrevious_;
}

} // namespace lang
