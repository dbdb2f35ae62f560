// The roll-back to the previous month (pay_month.h describes its steps).
#include "payroll/paymonth/pay_month.h"

#include "payroll/archive/archive_shape.h"
#include "payroll/archive/base_restore.h"
#include "payroll/closing/closing_commit.h"
#include "payroll/shared/base_paths.h"
#include "payroll/shared/staged_tables.h"
#include "payroll/shared/staging_folder.h"

#include "common/dates.h"
#include "common/messenger.h"
#include "common/progress_sink.h"
#include "data/base_files/base_lock.h"
#include "data/base_files/base_replace.h"
#include "data/base_files/operation_journal.h"
#include "data/base_files/step_hook.h"
#include "data/base_files/zip_progress.h"
#include "data/data_module.h"
#include "data/record_services.h"
#include "data/run_lock.h"
#include "platform/zip_archive.h"
#include "xbase/environment.h"
#include "xbase/table.h"

#include <QDir>
#include <QFileInfo>

namespace payroll {

namespace {

// For text shown to the user only: on Windows "dbf/ZARVX.DBF" is shown as "dbf\ZARVX.DBF". The
// journal and the file calls keep the path as it came.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Unpacking and packing share the roll-back's caption, which fills the first two texts; only the
// action differs between them.
common::ProgressTexts progressTexts(const QString &action)
{
    const QString caption = QStringLiteral("Откат на предыдущий месяц");
    return {caption, caption, action, {}};
}

QString missingDataText()
{
    return QStringLiteral("Не могу выполнить откат, т.к. в архиве отсутствуют необходимые данные!");
}

// The extracted table of the file list, or empty when the archive lacks it.
QString stagedFile(const QString &staging, const QString &name, const QString &extension)
{
    // The path counts only when a file is there, so one call both locates a table and tests that
    // it exists.
    const QString path =
        BaseFilePath(staging, QStringLiteral("dbf\\") + name + QLatin1Char('.') + extension);
    return QFileInfo(path).isFile() ? path : QString();
}

// ZSETUP.DT_C of the tables in `folder` (the base's or the extracted ones), read from the file;
// empty when it cannot be read.
QString payMonthIn(const QString &folder)
{
    const QString path = stagedFile(folder, QStringLiteral("ZSETUP"), QStringLiteral("dbf"));
    if (path.isEmpty())
        return {};
    try {
        // A separate read-only environment keeps this read apart from the data module's own
        // tables. The index is not needed, since only the first row is read.
        xbase::Environment env;
        xbase::OpenOptions o;
        o.path = path.toStdString();
        o.readOnly = true;
        o.openIndex = false;
        auto t = env.open(o);
        t->goTop();
        const int field = t->fieldIndex("DT_C");
        // A table without the field or without rows also gives an empty string, which can never
        // equal a six-digit month, so the comparisons in Run() and checkStaged() take it as a
        // mismatch.
        return field < 0 || t->eof() ? QString() : QString::fromStdString(t->text(field)).trimmed();
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

// One run of the roll-back: the lock, the journal and the staging folder for its length.
class PayMonth::RollBack
{
public:
    RollBack(PayMonth &owner)
        : pm_(owner), dm_(owner.dm_), messenger_(owner.messenger_),
          base_(owner.dm_.GetCurrentFolder()), journal_(base_, kRollBackOperation)
    {
    }

    RollBackOutcome Run();

private:
    void status(const QString &text)
    {
        if (pm_.hooks_.status)
            pm_.hooks_.status(text);
    }
    // The roll-back stops with the base as it was: what it made goes, the tables open again.
    RollBackOutcome giveUp()
    {
        // The folder goes before the journal: a crash between the two still leaves a record from
        // which the finisher can remove the folder.
        RemoveStagingFolder(base_, QDir(base_).relativeFilePath(staging_));
        if (journalWritten_)
            journal_.Finish();
        status(QString());
        dm_.OpenAll();
        return RollBackOutcome::Refused;
    }
    // Records a step and tells whether the run may go on. The failure is shown here, so callers
    // only have to return false.
    bool pass(const QString &step)
    {
        const QString e = journal_.Pass(step);
        if (!e.isEmpty())
            messenger_.ErrorBox(pm_.anchor_, e);
        // Set after a failed write too, so that giveUp() still finishes a journal that may have
        // been begun.
        journalWritten_ = true;
        return e.isEmpty();
    }
    bool extract(const QString &archive);
    bool checkStaged();
    bool writeSafetyArchive();
    RollBackOutcome replaceTables();

    PayMonth &pm_;
    data::TDMform &dm_;
    common::Messenger &messenger_;
    // Must stay declared before journal_, whose constructor takes it: members are initialised in
    // the order of their declaration.
    QString base_;
    data::OperationJournal journal_;
    bool journalWritten_ = false;
    QString staging_;
    QString safety_; // relative to the base
};

PayMonth::RollBackOutcome PayMonth::RollBackMonth()
{
    // Each call makes a new run, so no staging path, safety name or journal flag is carried over
    // from an earlier attempt.
    RollBack run(*this);
    return run.Run();
}

// Refusals before CloseAllFiles() return at once, as no table has been closed yet. Later ones must
// open the tables again: directly with OpenAll() while nothing has been made on disk, and through
// giveUp() once the staging folder or the journal may exist.
PayMonth::RollBackOutcome PayMonth::RollBack::Run()
{
    // The pay month as it is now: another workstation may have closed a month since the window
    // opened, and the roll-back must never go two months back.
    try {
        // When the read fails, the month known so far is kept; the comparison with the ZSETUP file
        // under the lock settles it later.
        pm_.startMonth_ = ReadPayMonth(dm_);
    } catch (const std::exception &) {
    }
    // A pay month of 202601 gives 202512 here, and the latest closing archive of that December is
    // the one sought.
    const QString prev = pm_.PreviousMonth();
    const QString archive = LatestClosingArchive(base_, prev);
    if (archive.isEmpty()) {
        messenger_.InfoBox(pm_.anchor_, QStringLiteral("Не нахожу архив за ") +
                                            common::MonthYearText(
                                                0, common::KeyToDate(prev, QStringLiteral("min"))) +
                                            QStringLiteral("!!!"));
        return RollBackOutcome::Refused;
    }
    // Without the hook no count is available and this check is passed over; the exclusive lock
    // below is still required.
    if (pm_.hooks_.otherWindows && pm_.hooks_.otherWindows() > 0) {
        messenger_.ErrorBox(pm_.anchor_,
                            QStringLiteral("Для выполнения функции отката закройте все окна!"));
        return RollBackOutcome::Refused;
    }
    // A report or algorithm running meanwhile works on the tables the roll-back replaces.
    data::RunLock run(QStringLiteral("откат на предыдущий месяц"));
    if (!run.owned()) {
        messenger_.WarningBox(pm_.anchor_, data::RunLock::BusyMessage());
        return RollBackOutcome::Refused;
    }
    // Every table goes: any of the list may be replaced. The lock is held to the end.
    dm_.CloseAllFiles();
    data::SetCurrentFolder(dm_);
    data::ExclusiveBaseUse alone(dm_.baseLock());
    if (!alone.ok() || dm_.CountExErr() != 0) {
        messenger_.InfoBox(pm_.anchor_, QStringLiteral("Для отката на предыдущий месяц требуется "
                                                       "монопольный режим работы!!!"));
        dm_.CloseAllFiles();
        dm_.OpenAll();
        return RollBackOutcome::Refused;
    }
    // Read from the file again now that nobody else can change it. If the archive was chosen for a
    // pay month of 202603 and the base has since moved to 202604, that archive no longer belongs
    // to the month before.
    if (payMonthIn(base_) != pm_.startMonth_) {
        messenger_.InfoBox(pm_.anchor_, QStringLiteral("Расчетная дата базы изменилась. Откат не "
                                                       "выполнен, повторите его."));
        dm_.CloseAllFiles();
        dm_.OpenAll();
        return RollBackOutcome::Refused;
    }
    pm_.rollBackArchive_ = archive;
    // Emptied until this run has written its own archive, so that SafetyArchive() does not name
    // the one of an earlier attempt.
    pm_.safetyArchive_.clear();
    // The order matters: the staged tables are checked before time is spent on packing the base,
    // and the base is packed before anything in it is replaced. The first step to fail has shown
    // its message and stops the rest.
    if (!extract(archive) || !checkStaged() || !writeSafetyArchive())
        return giveUp();
    return replaceTables();
}

// Makes the staging folder, writes the journal's first step and unpacks the archive. The base's
// own tables are not touched, so a failure here needs only the clean-up of giveUp().
bool PayMonth::RollBack::extract(const QString &archive)
{
    QString error;
    staging_ = MakeStagingFolder(base_, QStringLiteral("RollBack"), error);
    if (staging_.isEmpty()) {
        messenger_.ErrorBox(pm_.anchor_, error);
        return false;
    }
    // The arguments are all set before the first pass(), so the first record on disk already names
    // what a finisher needs.
    journal_.SetArgument(QStringLiteral("Month"), pm_.startMonth_);
    journal_.SetArgument(QStringLiteral("Archive"), archive);
    // Kept relative to the base, so the record still fits when the base is later reached by
    // another drive or path.
    journal_.SetArgument(QStringLiteral("Staging"), QDir(base_).relativeFilePath(staging_));
    // Named now, so that the finisher of a roll-back killed while writing it finds its remains.
    const QDate today = pm_.hooks_.today ? pm_.hooks_.today() : QDate::currentDate();
    safety_ = RollBackSafetyName(base_, today);
    journal_.SetArgument(QStringLiteral("Safety"), safety_);
    if (!pass(RollBackStep::Extracting))
        return false;

    const QString unpacking = QStringLiteral("Распаковка файлов...");
    platform::ZipReader reader;
    const bool opened = reader.open(BaseFilePath(base_, archive));
    // The space check needs the archive's entries, so it is made only for an opened one. An
    // archive that did not open gives an empty refusal here and is reported below with the
    // reader's own error.
    if (const QString refusal = opened ? ExtractSpaceRefusal(reader.entries(), base_) : QString();
        !refusal.isEmpty()) {
        messenger_.ErrorBox(pm_.anchor_, refusal);
        return false;
    }
    // The folders stored in the archive are kept, because checkStaged() and replaceTables() look
    // for the tables in the staging folder's dbf subfolder.
    const bool ok =
        opened &&
        reader.extractAll(staging_, platform::ZipLayout::StoredFolders,
                          data::ZipProgressFor(pm_.hooks_.progress, progressTexts(unpacking),
                                               [this, unpacking](const QString &file) {
                                                   status(unpacking + native(file));
                                               }));
    status(QString());
    if (!ok) {
        messenger_.InfoBox(pm_.anchor_,
                           QStringLiteral("Ошибка при распаковке архива!!!\n") + reader.error());
        return false;
    }
    // The archive is done with once its files are out: the checks and the replacement read only
    // the staging folder.
    reader.close();
    return pass(RollBackStep::Extracted);
}

// Every table of the list must come from the archive, and the archive must be the previous
// month's: a table missing or another month's base would leave a base mixed from two months.
bool PayMonth::RollBack::checkStaged()
{
    // The file list is walked below and again in replaceTables(), in both places only after this
    // call has succeeded.
    if (!dm_.InitFiles()) {
        messenger_.ErrorBox(pm_.anchor_, missingDataText());
        return false;
    }
    // Only the dbf is demanded of each table. A missing fpt is no reason to refuse, since a table
    // without memo fields has no such file.
    for (const data::InfoFiles &f : dm_.FileList())
        if (stagedFile(staging_, f.Name, QStringLiteral("dbf")).isEmpty()) {
            messenger_.ErrorBox(pm_.anchor_, missingDataText());
            return false;
        }
    // With a pay month of 202603 the staged ZSETUP must say 202602. One that cannot be read gives
    // an empty string and is refused as well.
    if (payMonthIn(staging_) != pm_.PreviousMonth()) {
        messenger_.ErrorBox(pm_.anchor_, missingDataText());
        return false;
    }
    // The archive lies in the shared base: a table of it that would not open is refused here,
    // before the base's own is replaced.
    if (const QString fault = CheckStagedTables(staging_); !fault.isEmpty()) {
        messenger_.ErrorBox(pm_.anchor_, fault);
        return false;
    }
    return true;
}

// Packs the base as it stands, the table masks together with the Sablon folder, under the name
// that extract() has already put in the journal.
bool PayMonth::RollBack::writeSafetyArchive()
{
    const QString &name = safety_;
    status(QStringLiteral("Выполняется архивирование файлов..."));
    const QString packing = QStringLiteral("Упаковываем данные...");
    platform::ZipWriteOptions options;
    options.progress = data::ZipProgressFor(
        pm_.hooks_.progress, progressTexts(packing),
        [this, packing](const QString &file) { status(packing + native(file)); });
    const QString path = BaseFilePath(base_, name);
    std::vector<platform::ZipMask> masks = BaseTableMasks();
    masks.push_back({QStringLiteral("Sablon\\*.*")});
    QString error;
    // The folder has to exist before the zip can be written into it, so its failure is reported in
    // place of a writing error.
    if (BaseFolderMade(base_, QStringLiteral("ARC")).isEmpty())
        error = QStringLiteral("Не могу создать папку ") + native(QFileInfo(path).absolutePath());
    else
        error = platform::WriteZipFromMasks(path, base_, masks, options);
    status(QString());
    if (!error.isEmpty()) {
        messenger_.ErrorBox(pm_.anchor_,
                            QStringLiteral("Не могу создать страховой архив базы: ") + error);
        return false;
    }
    pm_.safetyArchive_ = name;
    return pass(RollBackStep::Safety);
}

// Replaces the base's tables with the staged ones and turns the result into an outcome. If nothing
// changed, the run is given up as at any earlier step; an interrupted replace keeps its journals;
// success clears the staging folder and the journal.
PayMonth::RollBackOutcome PayMonth::RollBack::replaceTables()
{
    data::BaseReplace replace(base_);
    // The loops only queue pairs of files; nothing in the base changes until Run(). For a table
    // ZARVX the staged dbf is queued, and its fpt only if the archive held one.
    for (const data::InfoFiles &f : dm_.FileList())
        for (const QString extension : {QStringLiteral("dbf"), QStringLiteral("fpt")}) {
            const QString staged = stagedFile(staging_, f.Name, extension);
            if (!staged.isEmpty())
                replace.Replace(staged,
                                QStringLiteral("DBF\\") + f.Name + QLatin1Char('.') + extension);
        }
    // Must come before Run(): the replace itself then records the step, and
    // FinishInterruptedRollBack() relies on it to tell a finished roll-back from an abandoned one.
    replace.RecordStep(journal_, RollBackStep::Replaced);
    status(QStringLiteral("Копирование файлов..."));
    const data::ReplaceOutcome replaced = replace.Run(pm_.hooks_.progress);
    status(QString());
    const QString failed = QStringLiteral("Не могу выполнить откат - ошибка копирования файлов!\n");
    if (replaced.state == data::ReplaceOutcome::State::NothingChanged) {
        messenger_.ErrorBox(pm_.anchor_,
                            failed + replaced.error +
                                QStringLiteral("\nБаза осталась в прежнем состоянии."));
        return giveUp();
    }
    if (replaced.state == data::ReplaceOutcome::State::Interrupted) {
        // The journals stay: entering the base again finishes the replace.
        messenger_.ErrorBox(pm_.anchor_, failed + replaced.error);
        // giveUp() must not be called here: it would remove the staging folder, finish the journal
        // and open tables that are only partly replaced.
        return RollBackOutcome::Interrupted;
    }
    data::PassStep(kRollBackOperation + QStringLiteral(": ") + RollBackStep::Replaced);
    RemoveStagingFolder(base_, QDir(base_).relativeFilePath(staging_));
    journal_.Finish();
    messenger_.InfoBox(pm_.anchor_, QStringLiteral("Успешное завершение операции!"));
    // OpenAll() is not called on success, unlike in giveUp(): the caller enters the base again and
    // so starts afresh from the replaced tables.
    return RollBackOutcome::Done;
}

// The recorded step alone picks the text: "replaced" means the base is already the previous
// month's, and any other step means its tables were not changed.
data::FinishResult FinishInterruptedRollBack(data::TDMform &dm, const data::OperationRecord &record)
{
    // When the clean-up is refused, its reason is the whole result, and neither of the texts below
    // is given.
    if (const QString refused = ClearInterruptedExtract(dm.GetCurrentFolder(), record);
        !refused.isEmpty())
        return {false, refused};
    const QString month = record.Argument(QStringLiteral("Month"));
    const QString archive = native(record.Argument(QStringLiteral("Archive")));
    data::FinishResult r;
    if (record.step == RollBackStep::Replaced)
        r.text = QStringLiteral("Откат на предыдущий месяц из архива %1 завершен.").arg(archive);
    else
        r.text = QStringLiteral("Откат на предыдущий месяц из архива %1 был прерван. База осталась "
                                "в прежнем состоянии (%2).")
                     .arg(archive, MonthText(month));
    return r;
}

void RegisterRollBackFinisher()
{
    // The name must be the one RollBack gives its journal, or an interrupted run would not be
    // matched with this finisher.
    data::RegisterOperationFinisher(kRollBackOperation, FinishInterruptedRollBack);
}

} // namespace payroll
