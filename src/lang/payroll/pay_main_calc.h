// The main pay calculation: the algorithm whose system identifier is "ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ",
// compiled once (at start, after its definition is saved, after month closing) and run for one
// employee at a time. The main window owns one; the report runner calculates its employees
// through it too (CalculateInWalk, in a MonthRun).
//
// Every run starts from the compile-time values of the variables and from the pay month as the
// calculation period, so an employee's result never depends on the employee calculated before.
// A run that fails leaves the employee marked for recalculation (NO_RAS false).
#pragma once

#include "lang/program.h"
#include "lang/vars.h"
#include "xbase/table.h"

#include <QString>

#include <memory>

namespace data {
class TDMform;
}

namespace lang {

// Walks MASSOT (the module's TableOt, in its current order) for the first row whose ID_SYSTEM,
// upper-cased and trimmed, is the identifier; TableOt stays on it. Not found: the messages of the
// main calculation and of month closing are shown, for any other identifier nothing.
bool FindSystemAlgorithm(data::TDMform &dm, const QString &identifier);

class MainCalculation
{
public:
    explicit MainCalculation(data::TDMform &dm);
    ~MainCalculation();
    MainCalculation(const MainCalculation &) = delete;
    MainCalculation &operator=(const MainCalculation &) = delete;

    // lang::FindSystemAlgorithm on the calculation's data module.
    bool FindSystemAlgorithm(const QString &identifier);
    // Compiles the FORMULA memo of TableOt's current row. False after a compile error, whose
    // text is kept in StartupError (the start-up road shows it); the program is then empty.
    bool CompileMainCalc();
    // The same for a program text.
    bool CompileText(const QString &text);

    enum class RunResult
    {
        UpToDate,   // NO_RAS was true: nothing was done
        NotCounted, // YES_RAS false: the old rows were deleted, nothing written
        Calculated, // the employee is marked calculated
        NoProgram,  // nothing compiled: nothing changed (reported once per compile)
        Repeated,   // another live employee has the personnel number: shown, nothing changed
        Failed      // a run-time error, shown; the employee stays to be recalculated
    };
    // Runs the main calculation for TableSR's current row. An employee whose personnel number
    // another live row has is not calculated: his pay rows are the other one's too.
    RunResult RunMainCalc();

    // The same calculation for one employee of a walk over the staff list that calculates
    // before a report (TableSR's current row, inside a MonthRun). The walk refused repeated
    // personnel numbers before it started and keeps one calculation stamp (CalcStamp) for all
    // its employees. An employee not to be calculated (NO_RAS true, or YES_RAS false) is
    // passed over with his rows. The employee is marked on his own row, wherever the program
    // left TableSR, and TableSR is put back there: the walk goes on from it. A mark another
    // station holds is shown and the walk goes on (he stays to be calculated). A run-time
    // error, or a stop the user confirmed inside the program, leaves here for the walk's
    // guard; the rows written before it stay, the employee stays unmarked.
    RunResult CalculateInWalk();

    // Calculating the employees of a month one after another: while one lives, the pay rows of
    // several employees in a row are written in one batch (ZARVX's header and index locked once
    // and its index pages written once for them), and their calculated marks in one batch of
    // the staff list, for at most a few tens of milliseconds, so other stations wait no longer
    // than that. Each employee's rows are on disk before his mark. Results are the same as
    // without.
    class MonthRun
    {
    public:
        explicit MonthRun(MainCalculation &calc);
        ~MonthRun();
        MonthRun(const MonthRun &) = delete;
        MonthRun &operator=(const MonthRun &) = delete;

        // Writes what the current batch holds and lets its locks go now; the next employee
        // starts a fresh batch (and an employee in the middle of his calculation goes on
        // without one). For a caller about to wait on the user, as a question or another
        // window's dialog while events go through: other stations must not wait for that. A
        // failure is left as the run's end leaves it: the index is rebuilt rather than
        // trusted, and the employees whose marks were not written are calculated again.
        void LetGo();
        // LetGo when the batch has been held as long as a batch may be.
        void LetGoWhenDue();

    private:
        MainCalculation &calc_;
    };

    // The compiled program and its compile-time variables, as they stand.
    Program &MainCalcProgram() { return program_; }
    int MainCalcCount() const { return count_; }
    const TVars &MainCalcVars() const { return *vars_; }
    bool HasProgram() const { return compiled_; }
    const QString &StartupError() const { return startupError_; }

private:
    struct RowBatch;
    // The batch the next employee's rows go into: the month run's (a fresh one when it has
    // served long enough) or one of the employee's own.
    xbase::Table::WriteBatch *rowBatch(xbase::Table &zar,
                                       std::unique_ptr<xbase::Table::WriteBatch> &own);
    enum class Caller
    {
        Single, // RunMainCalc
        Walk    // CalculateInWalk
    };
    // Deletes the employee's prior rows, runs the program and marks him; what a table or the
    // program throws leaves here.
    RunResult calculate(Caller caller);
    void resetPeriod();
    int deletePriorRows();
    void runProgram();

    data::TDMform &dm_;
    Program program_;
    int count_ = 0;
    bool compiled_ = false;
    std::unique_ptr<TVars> vars_;
    std::unique_ptr<TVars> runVars_; // the store runs use, reset to vars_ before each
    QString startupError_;
    bool noProgramReported_ = false;
    std::unique_ptr<RowBatch> monthBatch_; // while a MonthRun lives
};

} // namespace lang
