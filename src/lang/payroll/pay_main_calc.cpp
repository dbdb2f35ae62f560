// The main pay calculation: compile once, run per employee.
#include "lang/payroll/pay_main_calc.h"

#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/payroll/cal_calendar.h"
#include "lang/payroll/pay_archive_snapshot.h"
#include "lang/payroll/pay_repeated_numbers.h"
#include "lang/payroll/pay_tables.h"

#include "common/dates.h"
#include "data/data_module.h"
#include "data/record_services.h"

#include <QDateTime>

#include <chrono>

namespace lang {

namespace {

constexpr int kMainCalcNp = 99999;

const QString kMainCalcId = QStringLiteral("ОСНОВНОЙРАСЧЕТЗАРПЛАТЫ");
const QString kMonthCloseId = QStringLiteral("ЗАВЕРШИТЬМЕСЯЦ");

QString compileErrorText(const QString &error)
{
    return QStringLiteral("Основной расчет зарплаты. Ошибка этапа компиляции!!!\n") + error +
           QStringLiteral("\nДля решения проблемы зайдите в \"Редактор расчетов\"\n"
                          "в расчет \"Основной расчет зарплаты\" или обратитесь к "
                          "разработчикам!!!");
}

QString runErrorText(const QString &error)
{
    return QStringLiteral("Основной расчет зарплаты.\nОшибка этапа выполнения!!!\n") + error +
           QStringLiteral("\nДля решения проблемы\nзайдите в Алгоритмы ==> "
                          "\"Основной расчет зарплаты\".");
}

bool employeeFlag(const xbase::Table &sr, const char *field)
{
    const int i = sr.fieldIndex(field);
    return i >= 0 && sr.logical(i);
}

// The calculation stamp of this second. Asking the clock for local time reads the time zone
// file each time; one look per second serves a month of employees.
QDateTime stampNow()
{
    static qint64 second = -1;
    static QDateTime stamp;
    const qint64 utc = QDateTime::currentSecsSinceEpoch();
    if (utc != second) {
        const QDateTime now = QDateTime::currentDateTime();
        stamp = now.addMSecs(-now.time().msec());
        second = utc;
    }
    return stamp;
}

// Puts CalcNp back to 0 however the run ends.
struct CalcNpReset
{
    data::TDMform &dm;
    ~CalcNpReset() { dm.CalcNp = 0; }
};

} // namespace

// A month run's batch serves this many employees, or this long, then a fresh one starts: other
// stations wait for it no longer than that. Each batch costs some thirty system calls of its own
// (locks, checks, the index pages, the marks), shared by its employees; on a shared folder the
// time limit is what ends a batch.
constexpr int kEmployeesPerBatch = 64;
constexpr auto kBatchTime = std::chrono::milliseconds(100);

struct MainCalculation::RowBatch
{
    std::unique_ptr<xbase::Table::WriteBatch> batch;
    // The staff list's batch beside it: the employees' calculated marks are written together
    // when it ends, after their pay rows (see RunMainCalc), so a mark never stands without the
    // rows. Null when the staff list could not be held (the marks are then written one by one).
    std::unique_ptr<xbase::Table::WriteBatch> staff;
    // The archive tables, held while the batch lives rather than for each employee.
    std::unique_ptr<pay::ArchiveBatchHolds> archive;
    const xbase::Table *table = nullptr;
    int employees = 0;
    std::chrono::steady_clock::time_point started;

    // The pay rows first, then the marks. Throws when either could not be written.
    void finish()
    {
        archive.reset();
        auto rows = std::move(batch);
        auto marks = std::move(staff);
        if (rows)
            rows->finish();
        if (marks)
            marks->finish();
    }
};

MainCalculation::MainCalculation(data::TDMform &dm) : dm_(dm), vars_(std::make_unique<TVars>()) {}

MainCalculation::~MainCalculation() = default;

MainCalculation::MonthRun::MonthRun(MainCalculation &calc) : calc_(calc)
{
    calc_.monthBatch_ = std::make_unique<RowBatch>();
}

MainCalculation::MonthRun::~MonthRun()
{
    LetGo();
    calc_.monthBatch_.reset();
}

void MainCalculation::MonthRun::LetGo()
{
    // The last batch writes what it holds; a failure leaves the index marked as damaged and
    // the employees whose marks were not written to be calculated again.
    try {
        calc_.monthBatch_->finish();
    } catch (...) {
    }
}

void MainCalculation::MonthRun::LetGoWhenDue()
{
    const RowBatch &b = *calc_.monthBatch_;
    if (b.batch && std::chrono::steady_clock::now() - b.started >= kBatchTime)
        LetGo();
}

xbase::Table::WriteBatch *MainCalculation::rowBatch(xbase::Table &zar,
                                                    std::unique_ptr<xbase::Table::WriteBatch> &own)
{
    // Whether payment types and parameters changed is asked once per batch: for each employee,
    // or for a month run's batch of employees.
    if (!monthBatch_) {
        pay::revalidatePaymentTypes();
        pay::revalidateParameters();
        RevalidateCalendars();
        own = std::make_unique<xbase::Table::WriteBatch>(zar);
        return own.get();
    }
    RowBatch &b = *monthBatch_;
    const auto now = std::chrono::steady_clock::now();
    if (b.batch &&
        (b.table != &zar || b.employees >= kEmployeesPerBatch || now - b.started >= kBatchTime))
        b.finish();
    if (!b.batch) {
        pay::revalidatePaymentTypes();
        pay::revalidateParameters();
        RevalidateCalendars();
        if (dm_.TableSR.isOpen() && !dm_.TableSR->readOnly()) {
            try {
                b.staff = std::make_unique<xbase::Table::WriteBatch>(
                    *dm_.TableSR.get(), xbase::Table::WriteBatch::Rows::Together);
            } catch (const std::exception &) {
                b.staff.reset(); // held elsewhere: each mark takes its own lock
            }
        }
        b.batch = std::make_unique<xbase::Table::WriteBatch>(
            zar, xbase::Table::WriteBatch::Rows::Together);
        b.archive = std::make_unique<pay::ArchiveBatchHolds>();
        b.table = &zar;
        b.employees = 0;
        b.started = now;
    }
    ++b.employees;
    return b.batch.get();
}

bool FindSystemAlgorithm(data::TDMform &dm, const QString &identifier)
{
    xbase::Table &t = pay::openTable(dm, dm.TableOt, "MASSOT", "");
    const int field = pay::fieldOf(t, "ID_SYSTEM");
    for (t.goTop(); !t.eof(); t.skip())
        if (QString::fromStdString(t.text(field)).trimmed().toUpper() == identifier)
            return true;
    if (identifier == kMainCalcId)
        dm.messenger().ErrorBox(nullptr, QStringLiteral("Не нахожу основной расчет зарплаты!!!"));
    else if (identifier == kMonthCloseId)
        dm.messenger().ErrorBox(nullptr,
                                QStringLiteral("Не нахожу процедуру завершения месяца!!!"));
    return false;
}

bool MainCalculation::FindSystemAlgorithm(const QString &identifier)
{
    return lang::FindSystemAlgorithm(dm_, identifier);
}

bool MainCalculation::CompileMainCalc()
{
    QString text;
    try {
        xbase::Table &t = pay::openTable(dm_, dm_.TableOt, "MASSOT", "");
        text = QString::fromStdString(t.memoText(pay::fieldOf(t, "FORMULA")));
    } catch (const std::exception &e) {
        program_ = Program();
        count_ = 0;
        compiled_ = false;
        noProgramReported_ = false;
        startupError_ = compileErrorText(QString::fromStdString(e.what()));
        return false;
    }
    return CompileText(text);
}

bool MainCalculation::CompileText(const QString &text)
{
    auto vars = std::make_unique<TVars>();
    const QDate first = common::PayMonthBound(QStringLiteral("min"));
    const Value date = Value::date(double(common::DayNumber(first)));
    vars->Add(QStringLiteral("Дата"), date);
    vars->Add(QStringLiteral("ТекДата"), date);

    program_ = Program();
    count_ = 0;
    compiled_ = false;
    noProgramReported_ = false;
    CurrentVarsScope current(vars.get());
    TLexicalAnalyzer analyzer;
    try {
        analyzer.CompileText(text);
        count_ = analyzer.CopyProgram(program_);
    } catch (const std::exception &e) {
        program_ = Program();
        count_ = 0;
        const QString error = analyzer.lastError().isEmpty() ? QString::fromStdString(e.what())
                                                             : analyzer.lastError();
        startupError_ = compileErrorText(error);
        return false;
    }
    vars_ = std::make_unique<TVars>();
    CopyVars(*vars, *vars_);
    runVars_.reset();
    compiled_ = true;
    startupError_.clear();
    return true;
}

void MainCalculation::resetPeriod()
{
    data::SetNowDate(dm_);
}

int MainCalculation::deletePriorRows()
{
    // A second object of ZARVX, so a list's filter, order and row on TableZar stay as they are.
    xbase::Table &t = pay::openTable(dm_, dm_.TableZarRas, "ZARVX", "ZAR_1");
    t.clearFilter();
    const int np = pay::fieldOf(t, "NP");
    const std::string key = pay::employeeKey(dm_);
    int deleted = 0;
    pay::ScopeGuard scope(t, key, key);
    for (t.goTop(); !t.eof(); t.skip())
        if (int(t.number(np)) == kMainCalcNp) {
            t.remove();
            ++deleted;
        }
    return deleted;
}

void MainCalculation::runProgram()
{
    // Every run starts from the compile-time values. The store of the last run serves again
    // when that run added no variable (names and order are then the same): its values are put
    // back, and the program stays bound to it.
    if (!runVars_ || runVars_->Count() != vars_->Count()) {
        runVars_ = std::make_unique<TVars>();
        CopyVars(*vars_, *runVars_);
    } else {
        for (int i = 0; i < vars_->Count(); ++i)
            runVars_->slot(i) = vars_->GetValue(i);
    }
    CurrentVarsScope current(runVars_.get());
    TLexicalAnalyzer analyzer;
    Value result;
    analyzer.RunProgram(count_, program_, result);
}

MainCalculation::RunResult MainCalculation::calculate(Caller caller)
{
    CalcNpReset reset{dm_};
    // The sums of this employee read the archive once; the copy goes when the run ends.
    pay::ArchiveSnapshotScope archive(dm_);
    dm_.CalcNp = kMainCalcNp;
    xbase::Table &sr = *dm_.TableSR.get();
    const uint32_t employeeRow = sr.recno();
    {
        // The employee's rows are deleted and written in one batch: ZARVX's header and index
        // are locked once and its index pages written once for the employee (for several
        // employees in a month run).
        xbase::Table &zar = pay::openTable(dm_, dm_.TableZarRas, "ZARVX", "ZAR_1");
        std::unique_ptr<xbase::Table::WriteBatch> own;
        rowBatch(zar, own);
        deletePriorRows();
        if (!employeeFlag(sr, "YES_RAS")) {
            if (own)
                own->finish();
            return RunResult::NotCounted;
        }
        runProgram();
        if (own)
            own->finish();
        else // on disk before the employee is marked calculated
            zar.writeBatchRows();
    }
    if (caller == Caller::Single) {
        pay::markCalculated(dm_, true);
        return RunResult::Calculated;
    }
    if (sr.recno() != employeeRow)
        sr.goTo(employeeRow);
    // Shown by the mark itself when it cannot be written (another station holds the row).
    return data::CheckPer(dm_, dm_.TableSR, true) ? RunResult::Calculated : RunResult::Failed;
}

MainCalculation::RunResult MainCalculation::RunMainCalc()
{
    // The period is the pay month for every employee, whatever the previous run set.
    resetPeriod();
    if (!dm_.TableSR.isOpen() || dm_.TableSR->eof())
        return RunResult::UpToDate;
    xbase::Table &sr = *dm_.TableSR.get();
    if (const int tnField = sr.fieldIndex("TN"); tnField >= 0) {
        const qint64 tn = qint64(sr.number(tnField));
        if (std::vector<uint32_t> rows = RowsOfPersonnelNumber(sr, tn); rows.size() > 1) {
            dm_.messenger().ErrorBox(nullptr, MainCalculationRefusal({{tn, std::move(rows)}}));
            return RunResult::Repeated;
        }
    }
    if (employeeFlag(sr, "NO_RAS"))
        return RunResult::UpToDate;
    if (!compiled_) {
        if (!noProgramReported_) {
            dm_.messenger().ErrorBox(
                nullptr, startupError_.isEmpty()
                             ? QStringLiteral("Основной расчет зарплаты не откомпилирован. "
                                              "Расчет не выполнен.")
                             : startupError_);
            noProgramReported_ = true;
        }
        return RunResult::NoProgram;
    }

    dm_.CalcStamp = stampNow();
    QString error;
    try {
        return calculate(Caller::Single);
    } catch (const Error &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromStdString(e.what());
    }
    startupError_ = runErrorText(error);
    dm_.messenger().ErrorBox(nullptr, startupError_);
    return RunResult::Failed;
}

MainCalculation::RunResult MainCalculation::CalculateInWalk()
{
    // The period is the pay month for every employee, whatever the previous run set.
    resetPeriod();
    if (!dm_.TableSR.isOpen() || dm_.TableSR->eof())
        return RunResult::UpToDate;
    xbase::Table &sr = *dm_.TableSR.get();
    if (employeeFlag(sr, "NO_RAS"))
        return RunResult::UpToDate;
    if (!employeeFlag(sr, "YES_RAS"))
        return RunResult::NotCounted;
    if (!compiled_)
        return RunResult::NoProgram;
    return calculate(Caller::Walk);
}

} // namespace lang
