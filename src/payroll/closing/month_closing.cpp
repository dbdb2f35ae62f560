#include "payroll/closing/month_closing.h"

#include "payroll/archive/archive_shape.h"

#include "payroll/closing/closing_commit.h"
#include "payroll/closing/closing_tables.h"
#include "payroll/closing/employee_closing.h"
#include "payroll/closing/next_month_table.h"

#include "common/dates.h"
#include "common/field_types.h"
#include "common/messenger.h"
#include "common/paths.h"
#include "common/progress_sink.h"
#include "data/base_files/base_lock.h"
#include "data/base_files/durable_files.h"
#include "data/base_files/operation_journal.h"
#include "data/base_files/zip_progress.h"
#include "data/data_module.h"
#include "data/field_check.h"
#include "data/record_services.h"
#include "data/run_lock.h"
#include "lang/analyzer.h"
#include "lang/lang_error.h"
#include "lang/payroll/pay_functions.h"
#include "lang/payroll/pay_main_calc.h"
#include "lang/payroll/pay_repeated_numbers.h"
#include "lang/tables/base_work_areas.h"
#include "lang/vars.h"
#include "platform/zip_archive.h"
#include "xbase/error.h"
#include "xbase/table.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace payroll {

namespace {

const QString kClosingId = QStringLiteral("ЗАВЕРШИТЬМЕСЯЦ");

// Stage 3 holds the tables it reads and writes for this many employees at a time.
constexpr int kEmployeesPerHold = 256;

// Stage 1 names this many of the employees still to be recalculated.
constexpr int kNamedNotRecalculated = 5;

QString cannotClose()
{
    return QStringLiteral("Не могу завершить месяц!!!\n");
}

QString exclusiveText()
{
    return cannotClose() +
           QStringLiteral("Завершение месяца возможно только в монопольном режиме.\n"
                          "Убедитесь, что больше никто не работает с программой\n"
                          "и еще раз попробуйте выполнить функцию завершения месяца.");
}

QString cancelledText()
{
    return QStringLiteral("Завершение месяца отменено оператором!");
}

// "Остались не пересчитанные табельные номера!!!" with whom: "Всего 7: 1001, 1003, 1007, 1010,
// 1012 и другие."
QString notRecalculatedText(int count, const QStringList &numbers)
{
    return QStringLiteral("Остались не пересчитанные табельные номера!!!\nВсего %1: %2%3\n"
                          "Необходимо выполнить \"Расчет\" ==> \"Основной расчет зарплаты\".")
        .arg(QString::number(count), numbers.join(QStringLiteral(", ")),
             count > numbers.size() ? QStringLiteral(" и другие.") : QStringLiteral("."));
}

QString textOf(const std::exception &e)
{
    if (const auto *l = dynamic_cast<const lang::Error *>(&e))
        return l->message();
    return QString::fromStdString(e.what());
}

bool flag(const xbase::Table &t, int field)
{
    return field >= 0 && t.logical(field);
}

// The tables of the base and the new month's table, made durable before the commit: the engine
// writes every posted row, but only a file's fsync puts it on the disk.
QString syncTables(const QString &base, const QString &table)
{
    const common::ResolvedPath dbf = common::ResolveStoredPath(base, QStringLiteral("DBF"));
    if (!dbf.ok)
        return dbf.error;
    for (const QFileInfo &f : QDir(dbf.path).entryInfoList(QDir::Files))
        if (QString e = data::SyncFile(f.absoluteFilePath()); !e.isEmpty())
            return e;
    const QString next = BaseFilePath(base, table);
    for (const QString &file :
         {next, QFileInfo(next).path() + QLatin1Char('/') + QFileInfo(next).completeBaseName() +
                    QStringLiteral(".cdx")})
        if (QFileInfo::exists(file))
            if (QString e = data::SyncFile(file); !e.isEmpty())
                return e;
    return data::SyncFolder(dbf.path);
}

} // namespace

// Marks a stage as running for as long as it lives, and puts the state back when it ends.
struct MonthClosing::Running
{
    MonthClosing &c;
    Running(MonthClosing &closing, bool cancellable) : c(closing)
    {
        c.running_ = true;
        c.cancellable_ = cancellable;
    }
    ~Running()
    {
        c.running_ = false;
        c.cancellable_ = false;
    }
};

// Stage 3's state of the data module, put back however the loop ends: the pay-record function
// writes into the new month's table only while the loop runs.
struct MonthClosing::Loop
{
    data::TDMform &dm;
    lang::CurrentVarsScope vars;
    explicit Loop(data::TDMform &module, lang::TVars *store) : dm(module), vars(store)
    {
        dm.PayRowsToWork = true;
        dm.CalcNp = 0;
    }
    ~Loop()
    {
        dm.PayRowsToWork = false;
        dm.CalcNp = 0;
    }
};

MonthClosing::MonthClosing(data::TDMform &dm, common::Messenger &messenger, ClosingHooks hooks)
    : dm_(dm), messenger_(messenger), hooks_(std::move(hooks))
{
}

MonthClosing::~MonthClosing()
{
    dm_.PayRowsToWork = false;
    // A journal still there belongs to a closing the next start finishes: its table stays.
    if (!table_.isEmpty() && journalStep_.isEmpty()) {
        dm_.CloseTable(dm_.TableWork);
        if (stage_ != Stage::Closed)
            RemoveNextMonthFile(dm_.GetCurrentFolder(), table_);
    }
}

QString MonthClosing::NextMonth() const
{
    return common::AddMonthsToKey(openMonth_, 1);
}

QString MonthClosing::Caption() const
{
    const QDate first = common::KeyToDate(openMonth_, QStringLiteral("min"));
    return QStringLiteral("Завершить ") + common::MonthName(first.month()) + QLatin1Char(' ') +
           QString::number(first.year()) + QStringLiteral(" года");
}

QDateTime MonthClosing::now() const
{
    if (hooks_.clock)
        return hooks_.clock();
    const QDateTime t = QDateTime::currentDateTime();
    return t.addMSecs(-t.time().msec());
}

void MonthClosing::setPhase(ClosingPhase phase, bool totals)
{
    phase_ = phase;
    showTotals_ = totals;
    if (hooks_.phaseChanged)
        hooks_.phaseChanged();
}

void MonthClosing::block(const QString &text)
{
    blocks_.push_back(text);
}

void MonthClosing::status(const QString &text)
{
    if (hooks_.status)
        hooks_.status(text);
}

// ---- the pre-check ----

// One check of the pre-check. It blocks through block() and returns false when the checks after
// it cannot run. A check that writes into the base runs only while nothing has blocked, so that
// a blocked pre-check leaves the base as it was; every other check runs whatever blocked before
// it, and the operator learns every reason at once.
struct MonthClosing::PreCheck
{
    bool (MonthClosing::*run)();
    bool writes;
};

bool MonthClosing::PrepareEndOfMonth()
{
    static constexpr PreCheck kChecks[] = {
        {&MonthClosing::takeBase, false},
        {&MonthClosing::checkUnfinishedClosing, false},
        {&MonthClosing::compileClosingAlgorithm, false},
        {&MonthClosing::makeNextMonthTable, true},
        {&MonthClosing::openClosingTables, false},
        {&MonthClosing::checkFields, false},
        {&MonthClosing::checkPersonnelNumbers, false},
    };
    // Every seek of the closing gives its own options: no process-wide switch is touched.
    fileError_.clear();
    blocks_.clear();
    data::SetNowDate(dm_);
    openMonth_ = common::CurrentPayMonth();
    totals_ = {};
    stage_ = Stage::Totals;
    setPhase(ClosingPhase::Ready, false);

    for (const PreCheck &check : kChecks) {
        if (check.writes && !blocks_.isEmpty())
            continue;
        if (!(this->*check.run)())
            break;
    }
    if (blocks_.isEmpty())
        return true;
    stage_ = Stage::Blocked;
    messenger_.ErrorBox(anchor_, blockedText(), true);
    return false;
}

// One message for every block: the common first line once, each reason after it.
QString MonthClosing::blockedText() const
{
    if (blocks_.size() == 1)
        return blocks_.front();
    QStringList reasons;
    for (const QString &text : blocks_)
        reasons << (text.startsWith(cannotClose()) ? text.mid(cannotClose().size()) : text);
    return cannotClose() + reasons.join(QStringLiteral("\n\n"));
}

// Stage 3 archives each employee's month under his personnel number and carries his balance
// by it: two live employees sharing one would take each other's rows.
bool MonthClosing::checkPersonnelNumbers()
{
    const std::vector<lang::RepeatedNumber> repeated = lang::RepeatedPersonnelNumbers(dm_);
    if (!repeated.empty())
        block(cannotClose() + lang::RepeatedNumbersText(repeated));
    return true;
}

bool MonthClosing::takeBase()
{
    exclusive_ = std::make_unique<data::ExclusiveBaseUse>(dm_.baseLock());
    if (!exclusive_->ok()) {
        exclusive_.reset();
        block(exclusiveText());
    }
    return true;
}

bool MonthClosing::checkUnfinishedClosing()
{
    if (QFileInfo::exists(data::OperationJournalPath(dm_.GetCurrentFolder(), kClosingOperation)))
        block(cannotClose() +
              QStringLiteral("Предыдущее завершение месяца не было закончено.\nПерезапустите "
                             "программу: при запуске оно будет закончено или отменено."));
    return true;
}

bool MonthClosing::makeNextMonthTable()
{
    table_ = NextMonthTableName(dm_.TempFileNumber);
    if (!CreateNextMonthFile(dm_, dm_.TableWork, table_, fileError_))
        block(cannotClose() + fileError_);
    return true;
}

bool MonthClosing::compileClosingAlgorithm()
{
    QString source;
    try {
        if (!lang::FindSystemAlgorithm(dm_, kClosingId)) {
            block(cannotClose() + QStringLiteral("Не нахожу алгоритм завершения месяца!!!\n"
                                                 "Для решения данной проблеммы необходимо\n"
                                                 "обратиться к разработчикам"));
            return true;
        }
        xbase::Table &ot = *dm_.TableOt.get();
        source = QString::fromStdString(ot.memoText(RequiredField(ot, "FORMULA")));
    } catch (const std::exception &e) {
        block(cannotClose() + textOf(e));
        return true;
    }
    compileError_.clear();
    vars_ = std::make_unique<lang::TVars>();
    const QDate first = common::KeyToDate(openMonth_, QStringLiteral("min"));
    const lang::Value date = lang::Value::date(double(common::DayNumber(first)));
    vars_->Add(QStringLiteral("Дата"), date);
    vars_->Add(QStringLiteral("ТекДата"), date);
    lang::CurrentVarsScope current(vars_.get());
    analyzer_ = std::make_unique<lang::TLexicalAnalyzer>();
    try {
        analyzer_->CompileText(source);
        count_ = analyzer_->CopyProgram(program_);
        return true;
    } catch (const std::exception &e) {
        const QString why = analyzer_->lastError().isEmpty() ? textOf(e) : analyzer_->lastError();
        compileError_ = QStringLiteral("Алгоритм \"Завершение месяца\".\nОшибка этапа "
                                       "компиляции!!!\n") +
                        why + QStringLiteral("\nДля решения проблемы\nОбратитесь к разработчикам.");
    }
    analyzer_.reset();
    vars_.reset();
    program_ = lang::Program();
    count_ = 0;
    block(compileError_);
    return false;
}

bool MonthClosing::openClosingTables()
{
    try {
        OpenBaseTable(dm_, dm_.TableSR, QStringLiteral("SPRRAB"), QStringLiteral("SR_1"));
        OpenBaseTable(dm_, dm_.TableZar, QStringLiteral("ZARVX"), QStringLiteral("ZAR_1"));
        OpenBaseTable(dm_, dm_.TableZarArc, QStringLiteral("ZARARC"), QStringLiteral("NK_1"));
        OpenBaseTable(dm_, dm_.TableARC, QStringLiteral("ARCHIV"), QStringLiteral("ARC_1"));
        fields_ = ReadFlaggedFields(dm_);
        return true;
    } catch (const std::exception &e) {
        block(cannotClose() + textOf(e));
        return false;
    }
}

bool MonthClosing::checkFields()
{
    const xbase::Table *arc = dm_.TableARC.get();
    const xbase::Table *sr = dm_.TableSR.get();
    auto fieldText = [](const DictionaryField &f, int code, const QString &where) {
        return QStringLiteral("Поле \"") + f.name + QStringLiteral("\" ") +
               common::StructureErrorText(code) + QLatin1Char('\n') + where;
    };
    for (const DictionaryField &f : fields_.archived) {
        const int code = data::CheckField(arc, f.name, f.type, f.decimals, f.length);
        if (code != 0) {
            compileError_ = fieldText(f, code, QStringLiteral("в архиве"));
            block(cannotClose() + compileError_);
        }
    }
    // A flagged field the employee table lacks would stop stage 3 at its first employee.
    for (const auto *list : {&fields_.archived, &fields_.cleared})
        for (const DictionaryField &f : *list)
            if (const int code = data::CheckField(sr, f.name, QString(), 0, 0); code != 0) {
                compileError_ = fieldText(f, code, QStringLiteral("в справочнике сотрудников"));
                block(cannotClose() + compileError_);
            }
    return true;
}

// ---- "Продолжить" ----

bool MonthClosing::Continue()
{
    // A report or algorithm running meanwhile would read and write the pay tables the closing
    // sums, archives and rewrites.
    data::RunLock run(QStringLiteral("завершение месяца"));
    if (!run.owned()) {
        messenger_.WarningBox(anchor_, data::RunLock::BusyMessage());
        return false;
    }
    switch (stage_) {
    case Stage::Totals:
        return CheckControlTotals();
    case Stage::Archive:
        if (ArchiveMonthFiles())
            CloseMonth();
        return true;
    default:
        return true;
    }
}

// ---- stage 1 ----

bool MonthClosing::CheckControlTotals()
{
    if (!freeOtherWindows())
        return false;
    dm_.CloseTable(dm_.TableZar);
    if (!chooseArchive())
        return false;
    setPhase(ClosingPhase::Totals, false);
    totals_ = {};
    notRecalculated_ = 0;
    notRecalculatedNumbers_.clear();
    bool passed = false;
    {
        Running running(*this, true);
        passed = sumEmployees();
    }
    if (!passed) {
        setPhase(ClosingPhase::Ready, false);
        return false;
    }
    if (notRecalculated_ > 0) {
        setPhase(ClosingPhase::Ready, false);
        messenger_.ErrorBox(anchor_,
                            notRecalculatedText(notRecalculated_, notRecalculatedNumbers_));
        return false;
    }
    stage_ = Stage::Archive;
    setPhase(ClosingPhase::TotalsPassed, true);
    return true;
}

// The closing works on the base's files alone: the program's other windows are closed, after
// saying so, as the archive of the base closes them.
bool MonthClosing::freeOtherWindows()
{
    if (!hooks_.openWindows || hooks_.openWindows() == 0)
        return true;
    if (!hooks_.closeWindows) {
        messenger_.ErrorBox(anchor_, QStringLiteral("Перед завершением месяца закройте все окна!"));
        return false;
    }
    messenger_.InfoBox(anchor_, QStringLiteral("Завершение месяца требует монопольного режима "
                                               "работы: окна программы будут закрыты."));
    return hooks_.closeWindows();
}

bool MonthClosing::chooseArchive()
{
    const QString base = dm_.GetCurrentFolder();
    // An earlier closing's archive is never replaced: the next name after the month's highest.
    archive_ = FreeArchiveName(base, openMonth_);
    if (archive_ != FirstArchiveName(openMonth_)) {
        const QDate first = common::KeyToDate(openMonth_, QStringLiteral("min"));
        const QString question = QStringLiteral("Архив за ") + common::MonthYearText(0, first) +
                                 QStringLiteral(" уже существует!\n"
                                                "Хотите продолжить завершение месяца ?");
        if (!messenger_.ConfirmBox(anchor_, question, 10, -10)) {
            messenger_.ErrorBox(anchor_, cancelledText());
            return false;
        }
    }
    return true;
}

bool MonthClosing::sumEmployees()
{
    try {
        OpenBaseTable(dm_, dm_.TableSR, QStringLiteral("SPRRAB"), QStringLiteral("SR_1"));
        OwnCursor own(dm_, QStringLiteral("ClosingTotals"));
        xbase::Table &sr = own.open(QStringLiteral("SPRRAB"), QStringLiteral("SR_1"));
        const int tn = RequiredField(sr, "TN");
        const int yesRas = sr.fieldIndex("YES_RAS");
        const int noRas = sr.fieldIndex("NO_RAS");
        const int folder = sr.fieldIndex("IS_FOLDER");
        if (progress_) {
            progress_->begin(QStringLiteral("Расчет контрольных цифр"),
                             QStringLiteral("Контрольный расчет..."));
            progress_->setMaximum(int(sr.recCount()));
            progress_->allowCancel();
        }
        const std::unordered_map<qint64, lang::PayMonthSums> sums =
            lang::SumPayMonthByEmployee(dm_);
        bool cancelled = false;
        {
            // The employees are only read: their table's index is checked once for the walk and
            // their rows are read without a system call each.
            xbase::Table::ReadHold hold(sr);
            int ordinal = 0;
            for (sr.goTop(); !sr.eof() && !cancelled; sr.skip()) {
                if (progress_) {
                    progress_->setPosition(++ordinal);
                    cancelled = progress_->cancelRequested();
                    if (cancelled)
                        break;
                }
                status(QStringLiteral("Контрольный расчет...Табельный = ") +
                       QString::fromStdString(sr.text(tn)));
                if (folder >= 0 && sr.number(folder) != 0)
                    continue;
                // Only a calculated employee waits for his calculation; the balance of every
                // employee is carried, so every one is in the totals.
                if (flag(sr, yesRas) && !flag(sr, noRas) &&
                    notRecalculated_++ < kNamedNotRecalculated)
                    notRecalculatedNumbers_ << QString::fromStdString(sr.text(tn)).trimmed();
                const auto employee = sums.find(std::llround(sr.number(tn)));
                if (employee == sums.end())
                    continue;
                totals_.accrued += employee->second.accrued;
                totals_.deducted += employee->second.deducted;
                totals_.toPay += employee->second.netPay;
            }
        }
        if (cancelled) {
            progress_->end();
            messenger_.ErrorBox(anchor_, cancelledText());
            return false;
        }
        if (progress_)
            progress_->end();
        status(QString());
        return true;
    } catch (const std::exception &e) {
        if (progress_)
            progress_->end();
        messenger_.ErrorBox(anchor_, textOf(e));
        return false;
    }
}

// ---- the journal ----

ClosingJournalArgs MonthClosing::journalArgs() const
{
    return {openMonth_, NextMonth(), archive_, table_};
}

bool MonthClosing::passJournal(const QString &step)
{
    const QString error = ClosingJournal(dm_.GetCurrentFolder(), journalArgs()).Pass(step);
    if (!error.isEmpty()) {
        messenger_.ErrorBox(anchor_, error);
        return false;
    }
    journalStep_ = step;
    return true;
}

// Puts the base back as it was and ends the journal; the base's tables are open again after.
void MonthClosing::undo(const QString &why)
{
    stage_ = Stage::Stopped;
    setPhase(ClosingPhase::Ready, showTotals_);
    dm_.CloseAllFiles();
    const data::FinishResult undone = UndoClosing(dm_, journalArgs(), journalStep_, progress_);
    if (!undone.ok) {
        messenger_.ErrorBox(anchor_, why + QStringLiteral("\n\n") + undone.text +
                                         QStringLiteral("\nПерезапустите программу."));
        return;
    }
    const QString error = ClosingJournal(dm_.GetCurrentFolder(), journalArgs()).Finish();
    if (error.isEmpty())
        journalStep_.clear();
    table_.clear(); // removed with the rest
    reopenBase();
    messenger_.ErrorBox(anchor_, why);
}

bool MonthClosing::reopenBase()
{
    if (!dm_.OpenAll() || !lang::OpenWorkAreaTables(dm_))
        return false;
    return table_.isEmpty() || OpenNextMonthFile(dm_, dm_.TableWork, table_);
}

// ---- stage 2 ----

bool MonthClosing::ArchiveMonthFiles()
{
    Running running(*this, true);
    setPhase(ClosingPhase::Archiving, true);
    if (!passJournal(ClosingStep::Archiving)) {
        stage_ = Stage::Stopped;
        return false;
    }
    // The tables are closed, so that everything written is in their files.
    dm_.CloseAllFiles();
    status(QStringLiteral("Выполняется архивирование файлов..."));

    const QString base = dm_.GetCurrentFolder();
    std::vector<platform::ZipMask> masks = BaseTableMasks();
    masks.push_back({QStringLiteral("Sablon\\*.rtf")});
    masks.push_back({QStringLiteral("Sablon\\*.rvf")});
    platform::ZipWriteOptions options;
    auto item = [this, last = std::make_shared<QString>()](const QString &name) {
        status(name);
        if (name != *last) {
            *last = name;
            PassClosingStep(QStringLiteral("packing ") + name);
        }
    };
    options.progress =
        data::ZipProgressFor(progress_,
                             {QStringLiteral("Архивирование данных"), QString(),
                              QStringLiteral("Выполняется архивирование файлов..."), QString()},
                             item, true);
    if (!options.progress.advanced)
        options.progress.advanced = [item](int, const QString &name) { item(name); };
    // The start makes the archive folder; a base made by a tool may not have been started yet.
    QString error =
        BaseFolderMade(base, QStringLiteral("ARC")).isEmpty()
            ? QStringLiteral("Не могу создать папку ") + BaseFilePath(base, QStringLiteral("ARC"))
            : QString();
    if (error.isEmpty())
        error = platform::WriteZipFromMasks(BaseFilePath(base, archive_), base, masks, options);
    status(QString());
    if (!error.isEmpty()) {
        const bool cancelled = progress_ && progress_->cancelRequested();
        if (progress_)
            progress_->clearCancel();
        undo(cancelled ? cancelledText()
                       : QStringLiteral("Архив базы не записан:\n") + error +
                             QStringLiteral("\nЗавершение месяца остановлено, база не "
                                            "изменилась."));
        return false;
    }
    PassClosingStep(QStringLiteral("archive in place"));
    if (!passJournal(ClosingStep::Archived) || !reopenBase()) {
        undo(QStringLiteral("Завершение месяца остановлено, база не изменилась."));
        return false;
    }
    stage_ = Stage::Archive;
    return true;
}

// ---- stage 3 ----

bool MonthClosing::CloseMonth()
{
    Running running(*this, false);
    setPhase(ClosingPhase::Closing, false);
    dm_.CalcStamp = now();
    if (!passJournal(ClosingStep::Closing)) {
        undo(QStringLiteral("Завершение месяца остановлено, база не изменилась."));
        return false;
    }
    QString error;
    try {
        runLoop();
    } catch (const std::exception &e) {
        error = textOf(e);
    }
    if (error.isEmpty() && commit(error))
        return finish();
    undo(error + QStringLiteral("\nЗавершение месяца отменено: база возвращена в состояние до "
                                "его начала."));
    return false;
}

void MonthClosing::runLoop()
{
    OpenBaseTable(dm_, dm_.TableSR, QStringLiteral("SPRRAB"), QStringLiteral("SR_1"));
    OwnCursor own(dm_, QStringLiteral("ClosingEmployees"));
    xbase::Table &sr = own.open(QStringLiteral("SPRRAB"), QStringLiteral("SR_1"));
    const int tn = RequiredField(sr, "TN");
    const int yesRas = sr.fieldIndex("YES_RAS");
    const int folder = sr.fieldIndex("IS_FOLDER");
    // The balances of the employees the algorithm does not run for, from one walk of the
    // month's rows (stage 3 writes none of them).
    const std::unordered_map<qint64, lang::PayMonthSums> sums = lang::SumPayMonthByEmployee(dm_);
    EmployeeClosing employee(dm_, openMonth_, NextMonth(), fields_);
    if (progress_) {
        progress_->begin(QStringLiteral("Завершение месяца"),
                         QStringLiteral("Завершение месяца..."));
        progress_->setMaximum(int(sr.recCount()));
    }
    Loop loop(dm_, vars_.get());
    sr.setReadAhead(true);
    int ordinal = 0;
    int held = 0; // employees closed under the tables' present hold
    // Each step is passed with its rows in the files.
    auto passed = [&](const QString &step) {
        employee.WriteHeldRows();
        PassClosingStep(step);
    };
    try {
        for (sr.goTop(); !sr.eof(); sr.skip()) {
            if (progress_)
                progress_->setPosition(++ordinal);
            const QString number = QString::fromStdString(sr.text(tn));
            status(QStringLiteral("Завершение месяца...Табельный = ") + number);
            // Groups are no employees: nothing of theirs is archived or carried.
            if (folder >= 0 && sr.number(folder) != 0)
                continue;
            // A fresh hold now and then: the rows it has read and keeps in memory stay few.
            if (held == kEmployeesPerHold)
                held = 0;
            if (held++ == 0)
                employee.HoldTables(sr);
            dm_.TableSR->goTo(sr.recno());
            employee.WriteArchivRow();
            passed(QStringLiteral("ARCHIV row ") + number);
            employee.ArchivePayRows();
            passed(QStringLiteral("ZARARC rows ") + number);
            employee.ClearFields();
            passed(QStringLiteral("cleared ") + number);
            if (flag(sr, yesRas)) {
                // Each employee's run starts from the pay month as the period, whatever the
                // run before set.
                data::SetNowDate(dm_);
                try {
                    lang::Value result;
                    analyzer_->RunProgram(count_, program_, result);
                } catch (const std::exception &e) {
                    throw lang::ERunError(
                        QStringLiteral("Алгоритм \"Завершение месяца\".\nОшибка этапа "
                                       "выполнения!!!\nТабельный номер ") +
                        number + QStringLiteral(": ") + textOf(e));
                }
                passed(QStringLiteral("algorithm ") + number);
                // The algorithm may have moved the employees' table: his lines are carried
                // with his own number, department and name.
                dm_.TableSR->goTo(sr.recno());
            } else if (const auto own = sums.find(std::llround(sr.number(tn))); own != sums.end()) {
                employee.CarryBalance(own->second.accrued, own->second.deducted);
                passed(QStringLiteral("balance ") + number);
            }
            employee.CarryDeferredDocs();
            passed(QStringLiteral("carried ") + number);
        }
        employee.Close();
    } catch (...) {
        if (progress_)
            progress_->end();
        throw;
    }
    if (progress_)
        progress_->end();
    status(QStringLiteral("Месяц завершен"));
}

// Everything stage 3 wrote goes to the disk, then the journal says "committed".
bool MonthClosing::commit(QString &error)
{
    // The tables stage 3 wrote through the module's objects; a close the engine fails leaves
    // rows unwritten, so it undoes the closing.
    for (data::TableObject *t : {&dm_.TableWork, &dm_.TableSR})
        if (!dm_.CloseTable(*t)) {
            error = dm_.LastError();
            return false;
        }
    dm_.CloseAllFiles();
    PassClosingStep(QStringLiteral("tables closed"));
    error = syncTables(dm_.GetCurrentFolder(), table_);
    if (!error.isEmpty())
        return false;
    return passJournal(ClosingStep::Committed);
}

bool MonthClosing::finish()
{
    const data::FinishResult done =
        FinishClosing(dm_, journalArgs(), ClosingStep::Committed, progress_);
    if (!done.ok) {
        stage_ = Stage::Stopped;
        setPhase(ClosingPhase::Ready, false);
        messenger_.ErrorBox(anchor_, done.text + QStringLiteral("\nПерезапустите программу: при "
                                                                "запуске завершение месяца будет "
                                                                "закончено."));
        return false;
    }
    if (const QString e = ClosingJournal(dm_.GetCurrentFolder(), journalArgs()).Finish();
        !e.isEmpty()) {
        stage_ = Stage::Stopped;
        messenger_.ErrorBox(anchor_, e);
        return false;
    }
    journalStep_.clear();
    table_.clear();
    afterClosing();
    return true;
}

// The base is in the new month: its tables open again, the main window shows the month and the
// main calculation is compiled for it.
void MonthClosing::afterClosing()
{
    stage_ = Stage::Closed;
    reopenBase();
    if (hooks_.showPayMonth)
        hooks_.showPayMonth();
    CompileMainCalcAgain(dm_, hooks_.mainCalculation, messenger_, anchor_);
    setPhase(ClosingPhase::Closed, true);
}

} // namespace payroll
