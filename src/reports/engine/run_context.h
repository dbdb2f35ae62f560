// What the parts of a report run share: the definition being run with its look and kind, the
// data module, the run's variable store and analyzer, the chosen period, order and options, and
// the counters of the output. The run fills it before the walk (the analyzer once it has made
// it); the engine's parts read it and advance RowNumber.
#pragma once

#include "reports/definitions/definition_record.h"
#include "reports/definitions/report_kinds.h"
#include "reports/definitions/report_look.h"

#include <QString>

namespace data {
class TDMform;
class TableObject;
} // namespace data
namespace lang {
class TLexicalAnalyzer;
class TVars;
} // namespace lang

namespace reports {

struct RunContext
{
    explicit RunContext(data::TDMform &module) : dm(module) {}

    data::TDMform &dm;
    ReportDefinition def; // the MASSOT row run
    ReportDefine look;    // SetReport(def)
    ReportKind kind = ReportKind::Unknown;

    // The run's variables: every program of the run is compiled and run against them.
    lang::TVars *vars = nullptr;
    // The run's analyzer: column formulas and the two conditions run on it, and its archive
    // mode says which pay table the work area ZAR reads. Set before the walk.
    lang::TLexicalAnalyzer *analyzer = nullptr;

    // NO_OT + "_" + the workstation's number: names work\Sp<k>_<n>.dbf and work\SpR<k>.dbf.
    QString RunFileKey;
    // The period as chosen: month keys (yyyymm) or, in day mode, day keys (yyyymmdd).
    QString PeriodFromKey;
    QString PeriodToKey;
    // The chosen entry of the order list (SortList) and "По убыванию".
    int SortIndex = 0;
    bool Descending = false;
    // "Выдавать только итоги": no table rows, only the templates and the sum sheet.
    bool TotalsOnly = false;
    // The walked employees' table: SPRRAB (TableSR) unless the run says otherwise.
    data::TableObject *DrivingTable = nullptr;

    // Output rows so far; "ПОРНОМ" and "NPP" columns show it.
    int RowNumber = 0;

    // The definition's kind and look, from `def`.
    void setDefinition(const ReportDefinition &definition)
    {
        def = definition;
        look = SetReport(definition);
        kind = KindOf(definition.ID_OT);
    }
};

} // namespace reports
