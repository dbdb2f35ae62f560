// The main pay calculation: compile once, run per employee.
#include "lang/payroll/pay_main_calc.h"

#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/payroll/pay_archive_snapshot.h"
#include "lang/payroll/pay_tables.h"

#include "common/dates.h"
#include "data/data_module.h"
#include "data/record_services.h"

#include <QDateTime>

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

// Puts CalcNp back to 0 however the run ends.
struct CalcNpReset
{
    data::TDMform &dm;
    ~CalcNpReset() { dm.CalcNp = 0; }
};

} // namespace

MainCalculation::MainCalculation(data::TDMform &dm) : dm_(dm), vars_(std::make_unique<TVars>()) {}

MainCalculation::~MainCalculation() = default;

bool MainCalculation::FindSystemAlgorithm(const QString &identifier)
{
    xbase::Table &t = pay::openTable(dm_, dm_.TableOt, "MASSOT", "");
    const int field = pay::fieldOf(t, "ID_SYSTEM");
    for (t.goTop(); !t.eof(); t.skip())
        if (QString::fromStdString(t.text(field)).trimmed().toUpper() == identifier)
            return true;
    if (identifier == kMainCalcId)
        dm_.messenger().ErrorBox(nullptr, QStringLiteral("Не нахожу основной расчет зарплаты!!!"));
    else if (identifier == kMonthCloseId)
        dm_.messenger().ErrorBox(nullptr,
                                 QStringLiteral("Не нахожу процедуру завершения месяца!!!"));
    return false;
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

bool MainCalculation::runProgram(QString &error)
{
    TVars vars;
    CopyVars(*vars_, vars);
    CurrentVarsScope current(&vars);
    TLexicalAnalyzer analyzer;
    try {
        Value result;
        analyzer.RunProgram(count_, program_, result);
        return true;
    } catch (const Error &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromStdString(e.what());
    }
    return false;
}

MainCalculation::RunResult MainCalculation::RunMainCalc()
{
    // The period is the pay month for every employee, whatever the previous run set.
    resetPeriod();
    if (!dm_.TableSR.isOpen() || dm_.TableSR->eof())
        return RunResult::UpToDate;
    if (employeeFlag(*dm_.TableSR.get(), "NO_RAS"))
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

    CalcNpReset reset{dm_};
    pay::forgetPaymentTypes();
    // The sums of this employee read the archive once; the copy goes when the run ends.
    pay::ArchiveSnapshotScope archive(dm_);
    dm_.CalcNp = kMainCalcNp;
    const QDateTime now = QDateTime::currentDateTime();
    dm_.CalcStamp = now.addMSecs(-now.time().msec());
    QString error;
    try {
        deletePriorRows();
        if (!employeeFlag(*dm_.TableSR.get(), "YES_RAS"))
            return RunResult::NotCounted;
        if (runProgram(error)) {
            pay::markCalculated(dm_, true);
            return RunResult::Calculated;
        }
    } catch (const Error &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromStdString(e.what());
    }
    startupError_ = runErrorText(error);
    dm_.messenger().ErrorBox(nullptr, startupError_);
    return RunResult::Failed;
}

} // namespace lang
