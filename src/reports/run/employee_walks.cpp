// The walks of a run over the employees: the main pay calculation before a report, the employee
// list of the kinds "SR", "SUM" and "SPI", and the copies of the kind "DOC"; and what each step
// of a walk does for the window (stop question, events, gauge, time, status).
#include "reports/run/run_state.h"

#include "reports/engine/read_ahead.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/progress_sink.h"
#include "data/data_module.h"
#include "data/lookups.h"
#include "data/record_services.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/value.h"
#include "xbase/table.h"

#include <QTimer>

#include <chrono>

namespace reports {

namespace {

constexpr int kMainCalcNp = 99999;

QString tnText(xbase::Table &t)
{
    const int i = t.fieldIndex("TN");
    return i < 0 ? QString() : QString::number(qint64(t.number(i)));
}

// Puts the table back on the walked row when a program moved it, so the walk goes on from its
// own row.
struct StayOnRow
{
    xbase::Table &t;
    uint32_t row;
    explicit StayOnRow(xbase::Table &table) : t(table), row(table.recno()) {}
    void restore()
    {
        if (t.recno() != row)
            t.goTo(row);
    }
};

// While events go through (after every employee, and from inside a program about every 50 ms)
// the user may be asked something or open a dialog of another window, and the month run would
// hold its batch, and other stations wait, as long as he takes to answer. A timer of the event
// loop lets the batch go once it has been held its time.
class MonthRunWhileEvents
{
public:
    MonthRunWhileEvents(lang::MainCalculation::MonthRun &month,
                        lang::MainCalculation::MonthRun *&current)
        : current_(current)
    {
        current_ = &month;
        QObject::connect(&timer_, &QTimer::timeout, [&month] { month.LetGoWhenDue(); });
        timer_.start(kLook);
    }
    ~MonthRunWhileEvents() { current_ = nullptr; }
    MonthRunWhileEvents(const MonthRunWhileEvents &) = delete;
    MonthRunWhileEvents &operator=(const MonthRunWhileEvents &) = delete;

private:
    static constexpr std::chrono::milliseconds kLook{20};
    lang::MainCalculation::MonthRun *&current_;
    QTimer timer_;
};

} // namespace

// ---- the main calculation before a report

// Every employee marked for calculation (YES_RAS) and not yet calculated (NO_RAS) is calculated
// again with the program's compiled main calculation, whatever the run's key: in one month run,
// as the month's calculation does it (the pay rows and marks of several employees written in
// one batch, the archive held for the batch), with one calculation stamp for the walk.
void ReportRun::State::RunMainCalculation()
{
    if (!mainCalc->HasProgram())
        return;
    data::SetNowDate(dm);
    dm.CalcNp = kMainCalcNp;
    dm.CalcStamp = QDateTime::currentDateTime();
    struct NpBack
    {
        data::TDMform &dm;
        ~NpBack() { dm.CalcNp = 0; }
    } npBack{dm};

    xbase::Table &sr = *dm.TableSR.get();
    ReadAhead readAhead(sr);
    StartGauge(int(sr.recCount()));
    clock.start();
    // Once the last batch is written the status line no longer says the calculation runs.
    struct StatusCleared
    {
        RunHost &host;
        ~StatusCleared() { host.ShowStatus(QString()); }
    } statusCleared{host};
    lang::MainCalculation::MonthRun month(*mainCalc);
    MonthRunWhileEvents bound(month, monthRun);
    int counted = 0;
    for (sr.goTop(); !sr.eof(); sr.skip()) {
        ++counted;
        host.ShowStatus(QStringLiteral("Выполняется основной расчет зарплаты...ТабНом=") +
                        tnText(sr));
        host.ProcessEvents();
        progress(counted);
        const common::TimeEstimate t =
            common::EstimateTime(clock.elapsed() / 1000, gaugeMaximum, counted);
        host.ShowTimeEstimate(t.elapsed, t.remaining);
        mainCalc->CalculateInWalk();
    }
}

// ---- the employee list ("SR", "SUM", "SPI")

// False when the user stopped the walk: nothing is output.
bool ReportRun::State::RunEmployeeList()
{
    xbase::Table &t = *driving->get();
    const int folderField = hasFolders ? t.fieldIndex("IS_FOLDER") : -1;
    const bool withColumns = engine->columns.ColumnCount() > 0;
    {
        ReadAhead readAhead(t);
        t.goTop();
        StartGauge(int(t.recCount()));
        engine->ctx.RowNumber = 0;
        int counted = 0;
        for (; !t.eof(); t.skip()) {
            if (!NextEmployee(++counted))
                return false;
            if ((folderField >= 0 && t.number(folderField) == 1) || !PassesKeyFilter())
                continue;
            RunEmployeeCode();
            if (withColumns && engine->columns.EmployeeCondition()) {
                vars->SetValue(kVarNpp, lang::Value::number(++engine->ctx.RowNumber));
                engine->StoreWorkRow();
            }
        }
    }
    if (!withColumns)
        return true; // an algorithm without columns: its statistics are the result
    OutputSortedRows(*engine, *doc, *this);
    doc->AddClosingParts();
    return true;
}

// ---- the kind "DOC"

bool ReportRun::State::RunDocumentReport()
{
    if (oneEmployee) {
        const qint64 tn = keys.items.empty() ? 0 : keys.items.front().value;
        if (data::FindSR(dm, tn)) {
            runCode(loop);
            if (engine->columns.ColumnCount() > 0)
                doc->FillTemplateForEmployee();
        }
        return true;
    }
    xbase::Table &sr = *dm.TableSR.get();
    ReadAhead readAhead(sr);
    sr.goTop();
    StartGauge(int(sr.recCount()));
    int counted = 0;
    for (; !sr.eof(); sr.skip()) {
        if (!NextEmployee(++counted))
            return false;
        if (!PassesKeyFilter())
            continue;
        host.ShowStatus(statusPrefix + QStringLiteral("ТабНом=") + tnText(sr));
        StayOnRow stay(sr);
        documentMonths();
        stay.restore();
    }
    return true;
}

// One copy, or one copy a month from the start to the end of the period when the definition
// asks for months: "ДатНач" and "ДатКон" are then both the first day of the month.
void ReportRun::State::documentMonths()
{
    const QString from = periodFrom.left(6), to = periodTo.left(6);
    if (periodFrom == periodTo || !def.MONTH || from >= to) {
        RunDocumentForEmployee();
        return;
    }
    xbase::Table &sr = *dm.TableSR.get();
    StayOnRow stay(sr);
    for (QString m = from; m <= to; m = common::AddMonthsToKey(m, 1)) {
        const lang::Value first =
            lang::Value::date(double(common::DayNumber(common::KeyToDate(m, "min"))));
        vars->SetValue(kVarPeriodFrom, first);
        vars->SetValue(kVarPeriodTo, first);
        data::SetDate(dm, m, m);
        stay.restore();
        RunDocumentForEmployee();
    }
}

void ReportRun::State::RunDocumentForEmployee()
{
    runCode(loop);
    if (engine->columns.EmployeeCondition())
        doc->FillTemplateForEmployee();
}

// ---- the steps of a walk

void ReportRun::State::StartGauge(int maximum)
{
    gaugeMaximum = maximum;
    if (common::ProgressSink *p = host.progress()) {
        p->setMaximum(maximum);
        p->setPosition(0);
    }
}

void ReportRun::State::progress(int position)
{
    if (common::ProgressSink *p = host.progress())
        p->setPosition(position);
}

bool ReportRun::State::NextEmployee(int counted)
{
    if (stopRequested && confirmStop())
        return false;
    host.ProcessEvents();
    progress(counted);
    const common::TimeEstimate t =
        common::EstimateTime(clock.elapsed() / 1000, gaugeMaximum, counted);
    host.ShowTimeEstimate(t.elapsed, t.remaining);
    return true;
}

bool ReportRun::State::PassesKeyFilter()
{
    if (driving != &dm.TableSR)
        return true;
    return reports::PassesKeyFilter(keys, dm);
}

// The employee's code; the main calculation run as a definition deletes the employee's earlier
// rows first and marks him calculated after.
void ReportRun::State::RunEmployeeCode()
{
    xbase::Table &t = *driving->get();
    const bool employees = driving == &dm.TableSR;
    host.ShowStatus(employees ? statusPrefix + QStringLiteral("ТабНом=") + tnText(t)
                              : statusPrefix);
    StayOnRow stay(t);
    const bool mainCalculation = employees && dm.CalcNp == kMainCalcNp;
    if (mainCalculation)
        data::DeletePriorRas(dm);
    runCode(loop);
    stay.restore();
    if (mainCalculation)
        data::CheckPer(dm, dm.TableSR, true);
}

void ReportRun::State::NextOutputRow(int counted)
{
    host.ProcessEvents();
    progress(counted);
}

} // namespace reports
