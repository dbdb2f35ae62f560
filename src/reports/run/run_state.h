// The working state of one run (ReportRun::State) and the steps that use it, split over the
// files of this folder: report_run.cpp (the start and the end), run_variables.cpp (the standard
// variables, parameters and compiling), employee_walks.cpp (the main calculation, the employee
// list, the "DOC" copies) and run_result.cpp (the result saved and shown).
#pragma once

#include "reports/run/report_run.h"
#include "reports/run/run_host.h"

#include "reports/definitions/definition_record.h"
#include "reports/definitions/definition_texts.h"
#include "reports/engine/report_engine.h"
#include "reports/output/report_document.h"
#include "reports/runner/runner_rules.h"
#include "reports/workspace/report_workspace.h"

#include "lang/analyzer.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/program.h"
#include "lang/vars.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <memory>

namespace data {
class TableObject;
}

namespace reports {

// Indices of the standard variables: compiled code refers to them by position.
enum StandardVar
{
    kVarDate = 0,       // "Дата"
    kVarToday = 1,      // "ТекДата"
    kVarNpp = 2,        // "Npp"
    kVarPeriodFrom = 3, // "ДатНач"
    kVarPeriodTo = 4,   // "ДатКон"
    kVarSheet = 5,      // "Лист"
    kVarKeyIndex = 6,   // "ИдОтчета"
    kVarReportKey = 7,  // "КлючОтчета"
    kStandardVarCount = 8,
};

// A compiled memo of the definition.
struct CompiledCode
{
    lang::Program program;
    int count = 0;
};

struct ReportRun::State final : WalkHost
{
    State(data::TDMform &module, RunHost &runHost, lang::MainCalculation *calc)
        : dm(module), host(runHost), mainCalc(calc)
    {
    }

    data::TDMform &dm;
    RunHost &host;
    lang::MainCalculation *mainCalc;

    bool active = false;
    bool stopRequested = false;
    // The user confirmed a stop from inside a running program (the poll hook): the program
    // ends with an error that is the stop.
    bool stopConfirmed = false;
    int filesMade = 0;
    QString resultFile;
    // The month run of the main calculation before a report, while it walks: what it holds is
    // let go before the user is asked anything.
    lang::MainCalculation::MonthRun *monthRun = nullptr;

    // ---- one run
    RunChoices choices;
    ReportDefinition def;
    bool algorithm = false;
    ReportKind kind = ReportKind::Unknown;
    QString caption;
    QString fileKey;
    QString periodFrom, periodTo, periodCaption;
    KeyList keys;
    int keyIndex = 0;
    bool oneEmployee = false;
    bool hasFolders = false;
    bool stopped = false; // the user confirmed a stop between employees
    data::TableObject *driving = nullptr;
    QString statusPrefix;
    DefinitionTexts texts;
    std::vector<int> parameterVars; // the variable of each parameter, -1 for none
    std::unique_ptr<lang::TVars> vars;
    CompiledCode before, loop;
    std::unique_ptr<ReportWorkspace> workspace;
    std::unique_ptr<ReportEngine> engine;
    std::unique_ptr<ReportDocument> doc;
    std::unique_ptr<lang::TLexicalAnalyzer> analyzer;
    QElapsedTimer clock;
    QDateTime startTime;
    int gaugeMaximum = 0;
    bool started = false; // RunStarted was called

    common::Messenger &messenger() { return host.messenger(); }

    // ---- report_run.cpp
    RunOutcome run(const RunChoices &c);
    bool loadDefinition();
    bool chooseDrivingTable();
    void chooseKeys();
    void writeBackOptions();
    RunOutcome prepareAndWalk();
    template <class F> bool compiled(F &&f);
    template <class F> RunOutcome guarded(F &&f);
    bool prepareOutput();
    bool openDrivingTable();
    void walkByKind();
    void finish(uint32_t srRecord);
    RunOutcome output();
    void offerCopy();
    void releaseRun();
    QString employeeNumber() const;
    void startHost();
    // Asks the user to confirm a stop he requested; true when he did.
    bool confirmStop();

    // ---- run_variables.cpp
    void addStandardVariables();
    void LoadParameters();
    void CompileReportCode();
    bool AskParameters();
    void compileMemo(const QString &text, const QString &name, CompiledCode &code);
    void runCode(CompiledCode &code);

    // ---- employee_walks.cpp
    void RunMainCalculation();
    bool RunEmployeeList();
    bool RunDocumentReport();
    void RunDocumentForEmployee();
    void documentMonths();
    bool walkStep(int counted);
    void progress(int position);

    // ---- run_result.cpp
    RunOutcome ShowReportResult();

    // ---- WalkHost
    void StartGauge(int maximum) override;
    void ShowStatus(const QString &text) override { host.ShowStatus(text); }
    bool NextEmployee(int counted) override;
    bool PassesKeyFilter() override;
    void RunEmployeeCode() override;
    void NextOutputRow(int counted) override;
};

} // namespace reports
